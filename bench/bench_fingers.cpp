// Fingers beginning and ending together: the input read and the UI's pointer pass over a frame of
// 100,000 fingers, against the same for 10,000. Target: at most 15 times (the work grows with the
// finger count; it grew with its square, 100 times).
#include "engine/input/Input.h"
#include "engine/ui/UI.h"

#include <benchmark/benchmark.h>

namespace {

void Fingers(benchmark::State& state) {
    const int fingers = int(state.range(0));
    np::Runtime rt;
    np::Input& input = rt.AddSystem<np::Input>();
    rt.AddSystem<np::UISystem>(rt);
    input.SetScreenSize({540, 960});
    input.SetTouchPlatform(true);
    for (int i = 0; i < 4; ++i) {
        np::SceneObject& o = rt.CreateObject("button");
        np::ScreenRect& r = o.AddComponent<np::ScreenRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {float(i) * 200, 0};
        r.size = {150, 150};
        o.AddComponent<np::UIImage>();
        o.AddComponent<np::Button>();
    }
    for (auto _ : state) {
        for (int i = 0; i < fingers; ++i)
            input.TouchEvent(i, np::TouchPhase::Began, {float(i % 540), float(i / 540 % 960)});
        rt.Step(1.0f / 60.0f);
        for (int i = 0; i < fingers; ++i)
            input.TouchEvent(i, np::TouchPhase::Ended, {float(i % 540), float(i / 540 % 960)});
        rt.Step(1.0f / 60.0f);
        rt.Step(1.0f / 60.0f); // the lifted fingers are gone
        benchmark::DoNotOptimize(input.TouchCount());
    }
}

} // namespace

BENCHMARK(Fingers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
