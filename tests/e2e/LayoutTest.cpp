// Every level the game ships, generated ones included as they join the build list, passes the layout
// check on every screen it is held to: nothing a player reads runs off the screen or its card, lies
// over another text, a pad or a gate, and every button is the size of a finger.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/layout/LayoutCheck.h"

#include <gtest/gtest.h>

TEST(ShippedLayout, EveryLevelPassesTheLayoutCheckAtEveryScreenShape) {
    game::EventManager::Clear();
    app::Game game;
    np::Runtime runtime;
    game.LoadAssets(runtime, app::Game::DefaultAssetsRoot());
    ASSERT_GE(runtime.SceneCount(), 15) << "twelve puzzle levels, the runner and the joystick level at least";
    const std::vector<game::LayoutFault> faults =
        game::CheckBuildList(game.registry, app::Game::DefaultAssetsRoot(), game::LayoutShapes());
    std::string report;
    for (const game::LayoutFault& f : faults) report += "\n  " + f.Message();
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:" << report;
    game::EventManager::Clear();
}
