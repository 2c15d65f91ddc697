/*
 * Hands one registry to the Register function of the GameData record and of each flow component,
 * which add their own field and call names to it. A new flow type joins by including its header
 * above and adding its Register call to the list.
 */
#include "game/flow/Registration.h"

#include "game/flow/AppearMotion.h"
#include "game/flow/ButtonController.h"
#include "game/flow/CountUpLabel.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LoopMotion.h"
#include "game/flow/PanelToggle.h"
#include "game/flow/ProgressBarController.h"
#include "game/flow/ScriptableManager.h"
#include "game/flow/UIManager.h"

namespace game {

void RegisterFlowComponents(np::ComponentRegistry& registry) {
    GameData::Register(registry);
    ScriptableManager::Register(registry);
    GameManager::Register(registry);
    LevelManager::Register(registry);
    ButtonController::Register(registry);
    ProgressBarController::Register(registry);
    UIManager::Register(registry);
    AppearMotion::Register(registry);
    LoopMotion::Register(registry);
    CountUpLabel::Register(registry);
    PanelToggle::Register(registry);
}

} // namespace game
