#pragma once
// The game with its assets, on a store of its own, and the busiest puzzle level of its build list: the
// level with a puzzle coordinator and the most renderers, found when it is made. The benchmarks that
// play a level through its solution (assets/solutions) start it here.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Views.h"
#include "engine/storage/PreferenceStore.h"
#include "game/puzzle/DevGameManager.h"

#include <memory>
#include <optional>
#include <string>

namespace bench {

struct BusiestLevel {
    app::Game game;
    np::MemoryStore store;
    std::unique_ptr<np::Runtime> rt;
    int index = -1;
    size_t renderers = 0;

    BusiestLevel() {
        np::Log::SetEcho(false);
        np::PreferenceStore::SetActive(&store);
        rt = std::make_unique<np::Runtime>();
        app::Game::AddSystems(*rt);
        game.LoadAssets(*rt, app::Game::DefaultAssetsRoot());
        for (int i = 1; i < rt->SceneCount(); ++i) {
            rt->LoadScene(i);
            rt->Step(1 / 60.f);
            size_t n = rt->FindComponents<np::Renderer>().size();
            bool puzzle = rt->FindComponent<game::DevGameManager>() != nullptr;
            if (puzzle && rt->ActiveScene().BuildIndex() == i && n > renderers) {
                renderers = n;
                index = i;
            }
        }
    }
    ~BusiestLevel() {
        rt.reset();
        np::PreferenceStore::SetActive(nullptr);
    }
    std::string Label() const {
        return rt->ActiveScene().Name() + ", " + std::to_string(renderers) + " renderers";
    }
};

// The solution of the level at a build index.
inline np::InputScript Solution(int index) {
    return np::InputScript::Load(app::Game::DefaultAssetsRoot() + "/solutions/level" + std::to_string(index) +
                                 ".json");
}

// Loads the level (taking effect in the next frame) and plays the script from its first frame, on a
// screen of the given size, through the level's camera.
inline void StartSolution(np::Runtime& rt, int index, const np::InputScript& script, int width, int height) {
    np::Input& input = *rt.GetSystem<np::Input>();
    input.SetScreenSize({float(width), float(height)});
    auto project = [&rt](np::Vec3 world) -> std::optional<np::Vec2> {
        np::Camera* camera = np::Camera::Main(rt);
        if (!camera) return std::nullopt;
        return np::Vec2(camera->WorldToScreen(world));
    };
    rt.LoadScene(index);
    input.SetFeeder(np::ScriptPlayer(script, project));
}

} // namespace bench
