/*
 * Registers the puzzle's two enumerations and then its components with the registry, so that
 * designer data can name them. Each component describes its own fields and calls in its Register;
 * this code decides only which ones take part and in what order.
 */
#include "game/puzzle/Registration.h"

#include "engine/assets/Registry.h"
#include "game/puzzle/Coin.h"
#include "game/puzzle/CoinManager.h"
#include "game/puzzle/CoinPanelUI.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawEndPos.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/DrawStartPos.h"
#include "game/puzzle/DrawStopPos.h"
#include "game/puzzle/Gate.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/MoverCollider.h"
#include "game/puzzle/RetyButton.h"
#include "game/puzzle/TutorialDrawer.h"
#include "game/puzzle/TutorialManager.h"
#include "game/puzzle/Wall.h"

namespace game {

void RegisterPuzzleComponents(np::ComponentRegistry& registry) {
    // Designer data refers to these values by the quoted names, so renaming one breaks data that
    // uses it.
    registry.Enum<LineColor>({{"YELLOW", LineColor::YELLOW},
                              {"GREEN", LineColor::GREEN},
                              {"PURPLE", LineColor::PURPLE},
                              {"RED", LineColor::RED},
                              {"BLUE", LineColor::BLUE}});
    registry.Enum<Transactions>({{"ADD", Transactions::ADD},
                                 {"DEC", Transactions::DEC},
                                 {"MUL", Transactions::MUL},
                                 {"DIV", Transactions::DIV}});
    // Referenced types first, so that references to them can be checked as the others are read.
    Line::Register(registry);
    DevGameManager::Register(registry);
    Mover::Register(registry);
    DrawManager::Register(registry);
    // The three pads and MoverCollider each hold a handle to a DrawManager, so they come after it.
    DrawStartPos::Register(registry);
    DrawEndPos::Register(registry);
    DrawStopPos::Register(registry);
    MoverCollider::Register(registry);
    Gate::Register(registry);
    Wall::Register(registry);
    Coin::Register(registry);
    CoinManager::Register(registry);
    CoinPanelUI::Register(registry);
    RetyButton::Register(registry);
    // TutorialDrawer refers to Line and DevGameManager, registered at the top, and TutorialManager
    // refers to TutorialDrawer, so these two keep this order.
    TutorialDrawer::Register(registry);
    TutorialManager::Register(registry);
}

} // namespace game
