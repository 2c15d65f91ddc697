// Drawing one frame of the busiest puzzle level at 540 by 960 with the cairo backend, against a
// quarter of a 60 frames-per-second budget (4.2 ms). The busiest puzzle level is the one of the build
// list with a puzzle coordinator and the most renderers, found when the benchmark starts.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Views.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "engine/storage/PreferenceStore.h"
#include "game/puzzle/DevGameManager.h"

#include <benchmark/benchmark.h>

namespace {

void BusiestLevelFrame(benchmark::State& state) {
    np::Log::SetEcho(false);
    app::Game game;
    np::MemoryStore store;
    np::PreferenceStore::SetActive(&store);
    np::Runtime rt;
    app::Game::AddSystems(rt);
    game.LoadAssets(rt, app::Game::DefaultAssetsRoot());
    int busiest = -1;
    size_t most = 0;
    for (int i = 1; i < rt.SceneCount(); ++i) {
        rt.LoadScene(i);
        rt.Step(1 / 60.f);
        size_t renderers = rt.FindComponents<np::Renderer>().size();
        bool puzzle = rt.FindComponent<game::DevGameManager>() != nullptr;
        if (puzzle && rt.ActiveScene().BuildIndex() == i && renderers > most) {
            most = renderers;
            busiest = i;
        }
    }
    if (busiest < 0) {
        state.SkipWithError("no puzzle level in the build list");
        return;
    }
    rt.LoadScene(busiest);
    for (int i = 0; i < 30; ++i) rt.Step(1 / 60.f); // past the start-up fades
    np::CairoCanvas canvas(540, 960);
    np::RenderSystem& render = np::RenderSystem::Of(rt);
    for (auto _ : state) {
        render.DrawFrame(canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
    state.SetLabel(rt.ActiveScene().Name() + ", " + std::to_string(most) + " renderers");
    np::PreferenceStore::SetActive(nullptr);
}

} // namespace

BENCHMARK(BusiestLevelFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
