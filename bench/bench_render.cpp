// Drawing the busiest puzzle level with the cairo backend, against a quarter of a 60 frames-per-second
// budget (4.2 ms). The busiest puzzle level is the one of the build list with a puzzle coordinator and
// the most renderers, found when the benchmark starts.
//
//   BusiestLevelFrame            the level standing still, one whole frame drawn, 540 x 960
//   BusiestLevelPlaying/W/H      the level while its solution (assets/solutions) plays through the frame
//                                loop, each frame painted as the window paints it (FramePainter.h:
//                                only what changed is drawn again); only the painting is timed. When
//                                the script is over, the level starts again.
//                                Counters: the share of the canvas drawn a frame, and of the
//                                canvas's drawing calls that find their picture kept ("hits").
//   BusiestLevelPlayingWhole/W/H the same, every frame drawn whole (the worst case: a panel fading over
//                                everything)
//   LevelStandingStill/N/W/H     build index N standing still (only its idle pulse and a tutorial hand
//                                move) as the window runs it: a frame stepped and painted, both timed
#include "bench/BusiestLevel.h"
#include "engine/render/FramePainter.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using bench::BusiestLevel;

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
    const np::InputScript script = bench::Solution(level.index);
    const int lastFrame = script.events.empty() ? 0 : script.events.back().frame;
    np::Input& input = *rt.GetSystem<np::Input>();
    int frame = 0;
    auto restart = [&] {
        bench::StartSolution(rt, level.index, script, width, height);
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
    const np::RasterCache& kept = canvas.Pictures();
    state.counters["hits"] = double(kept.Hits()) / double(std::max<uint64_t>(kept.Hits() + kept.Misses(), 1));
    state.SetLabel(level.Label());
}

void BusiestLevelPlaying(benchmark::State& state) {
    Playing(state, false);
}
void BusiestLevelPlayingWhole(benchmark::State& state) {
    Playing(state, true);
}

void LevelStandingStill(benchmark::State& state) {
    BusiestLevel level; // the runtime and the designer data; its choice of level is not used here
    np::Runtime& rt = *level.rt;
    const int index = int(state.range(0)), width = int(state.range(1)), height = int(state.range(2));
    if (index >= rt.SceneCount()) return state.SkipWithError("no such build index");
    rt.GetSystem<np::Input>()->SetScreenSize({float(width), float(height)});
    rt.LoadScene(index);
    np::CairoCanvas canvas(width, height);
    np::RenderSystem& render = np::RenderSystem::Of(rt);
    np::FramePainter painter;
    auto draw = [&render](np::Canvas& c) { render.DrawFrame(c); };
    for (int i = 0; i < 240; ++i) { // past the opening fades, as the desktop's idle row waits
        rt.Step(1 / 60.f);
        painter.Paint(canvas, draw);
    }
    int64_t pixels = 0;
    for (auto _ : state) {
        rt.Step(1 / 60.f);
        for (const np::PixelRect& r : painter.Paint(canvas, draw)) pixels += r.Area();
        benchmark::DoNotOptimize(canvas.Pixels());
    }
    state.counters["drawn"] = double(pixels) / double(state.iterations()) / (double(width) * height);
    state.SetLabel(rt.ActiveScene().Name());
}

} // namespace

BENCHMARK(LevelStandingStill)->Args({1, 540, 960})->Unit(benchmark::kMicrosecond);
BENCHMARK(BusiestLevelFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BusiestLevelPlaying)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BusiestLevelPlayingWhole)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
