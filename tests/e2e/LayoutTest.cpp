// Every level the game ships, generated ones included as they join the build list, passes the layout
// check on every screen it is held to: nothing a player reads runs off the screen or its card, lies
// over another text, a pad or a gate, and every button is the size of a finger.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UISystem.h"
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

// The layout check reads texts; the win card's star and its light are pictures it does not look at, so
// they are held on the screen here: lying on its side the card moves down and the star shrinks, or the
// star would stand above the screen's top.
TEST(ShippedLayout, TheWinCardAndItsStarStayInsideTheScreenAtEveryShape) {
    game::EventManager::Clear();
    np::MemoryStore store;
    np::PreferenceStore::SetActive(&store);
    app::Game game;
    np::Runtime rt;
    app::Game::AddSystems(rt);
    game.LoadAssets(rt, app::Game::DefaultAssetsRoot());
    for (const char* scene : {"Level 1", "Runner"}) {
        SCOPED_TRACE(scene);
        int index = -1;
        for (int i = 0; i < rt.SceneCount(); ++i)
            if (rt.BuildEntry(i)->name == scene) index = i;
        ASSERT_GE(index, 0);
        rt.LoadScene(index);
        rt.Step(1 / 60.0f);
        auto find = [&](const std::string& tail) -> const np::SceneObject* {
            for (const np::SceneObject* o : rt.Objects()) {
                const std::string p = o->Path();
                if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0)
                    return o;
            }
            return nullptr;
        };
        const np::SceneObject* star = find("Win panel/Card/Star");
        const np::SceneObject* card = find("Win panel/Card");
        ASSERT_NE(star, nullptr);
        ASSERT_NE(card, nullptr);
        for (const game::LayoutShape& shape : game::LayoutShapes()) {
            SCOPED_TRACE(shape.name);
            const np::Rect safe = np::UISystem::SafeRect(shape.size, shape.insets);
            for (const np::SceneObject* o : {card, star}) {
                const np::Rect r = np::UISystem::LayoutOf(*o, shape.size, shape.insets);
                // The star breathes up to 6% larger than its rect.
                const float grow = o == star ? 0.03f * r.height : 0;
                EXPECT_GE(r.y - grow, safe.y) << o->Path();
                EXPECT_LE(r.y + r.height + grow, safe.y + safe.height) << o->Path();
                EXPECT_GE(r.x, safe.x) << o->Path();
                EXPECT_LE(r.x + r.width, safe.x + safe.width) << o->Path();
            }
        }
    }
    np::PreferenceStore::SetActive(nullptr);
    game::EventManager::Clear();
}
