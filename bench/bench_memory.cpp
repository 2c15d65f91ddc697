// The peak memory of a level, against 16 MB: the most the process holds on its heap at once (every
// allocation, the drawing libraries' pixels included: HeapCounter.cpp) while the game plays a level
// through its solution (assets/solutions) and on until the win panel has faded in, each frame painted
// as the window paints it (FramePainter.h), with the canvas's kept pictures. The heap held before the
// level starts (the game's assets, the runtime) counts too; the counters are in MB.
//
//   LevelPeakHeap/L/W/H   L 0: the busiest puzzle level (BusiestLevel.h), L 1: level 1; W x H pixels
//
// One iteration each: the figure is a count, not a time.
#include "bench/BusiestLevel.h"
#include "bench/HeapCounter.h"
#include "engine/render/FramePainter.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double MB = 1e6;

void LevelPeakHeap(benchmark::State& state) {
    bench::BusiestLevel levels;
    const int index = state.range(0) == 0 ? levels.index : 1;
    if (index < 0 || index >= levels.rt->SceneCount()) return state.SkipWithError("no such level");
    np::Runtime& rt = *levels.rt;
    const int width = int(state.range(1)), height = int(state.range(2));
    const np::InputScript script = bench::Solution(index);
    const int frames = (script.events.empty() ? 0 : script.events.back().frame) + 240;
    np::RenderSystem& render = np::RenderSystem::Of(rt);
    auto draw = [&render](np::Canvas& c) { render.DrawFrame(c); };
    size_t before = 0, pictures = 0, peakPictures = 0;
    for (auto _ : state) {
        before = heap::Live();
        heap::ResetPeak();
        bench::StartSolution(rt, index, script, width, height);
        np::CairoCanvas canvas(width, height);
        np::FramePainter painter;
        for (int frame = 0; frame < frames; ++frame) {
            rt.Step(1 / 60.f);
            painter.Paint(canvas, draw);
            pictures = canvas.Pictures().Bytes();
            if (pictures > peakPictures) peakPictures = pictures;
        }
        rt.GetSystem<np::Input>()->SetFeeder({});
    }
    state.counters["peakMB"] = double(heap::Peak()) / MB;
    state.counters["beforeMB"] = double(before) / MB;
    state.counters["canvasMB"] = double(width) * height * 4 / MB;
    state.counters["pictureMB"] = double(peakPictures) / MB;
    state.SetLabel(rt.ActiveScene().Name());
}

} // namespace

BENCHMARK(LevelPeakHeap)
    ->Args({0, 540, 960})
    ->Args({0, 1080, 1920})
    ->Args({1, 540, 960})
    ->Args({1, 1080, 1920})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
