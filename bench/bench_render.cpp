// Drawing the busiest puzzle level with the cairo backend, against a quarter of a 60 frames-per-second
// budget (4.2 ms). The busiest puzzle level is the one of the build list with a puzzle coordinator and
// the most renderers, found when the benchmark starts.
//
//   BusiestLevelFrame            the level standing still, one whole frame drawn, 540 x 960
//   BusiestLevelPlaying/W/H      the level while its solution (assets/solutions) plays through the frame
//                                loop, each frame painted as the window paints it (FramePainter.h:
//                                only what changed is drawn again); only the painting is timed. When
//                                the script is over, the level starts again.
//   BusiestLevelPlayingWhole/W/H the same, every frame drawn whole (the worst case: a panel fading over
//                                everything)
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/FramePainter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Views.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "engine/storage/PreferenceStore.h"
#include "game/puzzle/DevGameManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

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

void BusiestLevelFrame(benchmark::State& state) {
    BusiestLevel level;
    if (level.index < 0) return state.SkipWithError("no puzzle level in the build list");
    np::Runtime& rt = *level.rt;
    rt.LoadScene(level.index);
    for (int i = 0; i < 30; ++i) rt.Step(1 / 60.f); // past the start-up fades
    np::CairoCanvas canvas(int(state.range(0)), int(state.range(1)));
    np::RenderSystem& render = np::RenderSystem::Of(rt);
    for (auto _ : state) {
        render.DrawFrame(canvas);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
    state.counters["pictures"] = double(canvas.Pictures().Count());
    state.counters["pictureMB"] = double(canvas.Pictures().Bytes()) / 1e6;
    state.SetLabel(level.Label());
}

void Playing(benchmark::State& state, bool whole) {
    BusiestLevel level;
    if (level.index < 0) return state.SkipWithError("no puzzle level in the build list");
    np::Runtime& rt = *level.rt;
    const int width = int(state.range(0)), height = int(state.range(1));
    np::InputScript script = np::InputScript::Load(app::Game::DefaultAssetsRoot() + "/solutions/level" +
                                                   std::to_string(level.index) + ".json");
    const int lastFrame = script.events.empty() ? 0 : script.events.back().frame;
    np::Input& input = *rt.GetSystem<np::Input>();
    input.SetScreenSize({float(width), float(height)});
    auto project = [&rt](np::Vec3 world) -> std::optional<np::Vec2> {
        np::Camera* camera = np::Camera::Main(rt);
        if (!camera) return std::nullopt;
        return np::Vec2(camera->WorldToScreen(world));
    };
    int frame = 0;
    auto restart = [&] {
        rt.LoadScene(level.index);
        input.SetFeeder(np::ScriptPlayer(script, project));
        frame = 0;
    };
    restart();
    np::CairoCanvas canvas(width, height);
    np::RenderSystem& render = np::RenderSystem::Of(rt);
    np::FramePainter painter;
    auto draw = [&render](np::Canvas& c) { render.DrawFrame(c); };
    int64_t pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rt.Step(1 / 60.f);
        if (++frame > lastFrame + 240) restart(); // the win panel has faded in by then
        if (whole) painter.Invalidate();
        state.ResumeTiming();
        for (const np::PixelRect& r : painter.Paint(canvas, draw)) pixels += r.Area();
        benchmark::DoNotOptimize(canvas.Pixels());
    }
    input.SetFeeder({});
    state.counters["drawn"] = double(pixels) / double(state.iterations()) / (double(width) * height);
    state.counters["pictures"] = double(canvas.Pictures().Count());
    state.counters["pictureMB"] = double(canvas.Pictures().Bytes()) / 1e6;
    state.SetLabel(level.Label());
}

void BusiestLevelPlaying(benchmark::State& state) {
    Playing(state, false);
}
void BusiestLevelPlayingWhole(benchmark::State& state) {
    Playing(state, true);
}

} // namespace

BENCHMARK(BusiestLevelFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BusiestLevelPlaying)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BusiestLevelPlayingWhole)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
