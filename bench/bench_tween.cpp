// 10,000 running float tweens with the same out-quad ease, advanced by one frame and their values read,
// against tweeny doing the same work (10,000 tweeny tweens stepped by one frame, values read).
// Target: ours / tweeny at most 1.0 (OursFloat against Tweeny).
//
//   OursFloat        tween::Float on a float: the system writes each value, the loop reads them
//   OursSetter       the same through a std::function setter per tween (the general value tween)
//   OursInRuntime    OursFloat inside a whole runtime frame (an empty scene), as the game runs it
//   Tweeny           tweeny::from(0).to(1).during(...).via(quadraticOut), step(16 ms) returns each value
//
// The durations are long enough that no tween ends while the benchmark runs.
//
// Measured (Release, medians of 15 repetitions, 15-core development machine): OursFloat 67.8 us,
// OursSetter 103.5 us, OursInRuntime 67.4 us, Tweeny 150.0 us: ratio 0.45 (0.69 through setters).
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <vector>

namespace {

constexpr int TWEENS = 10000;
constexpr float FRAME = 1.0f / 60.0f;
constexpr float LONG_SECONDS = 100000.0f;

float Sum(const std::vector<float>& values) {
    float sum = 0;
    for (float v : values) sum += v;
    return sum;
}

void OursFloat(benchmark::State& state) {
    np::TweenSystem system;
    std::vector<float> values(TWEENS, 0.0f);
    for (float& v : values) system.Float(v, 1, LONG_SECONDS).WithEase(np::Ease::OutQuad);
    system.Update(FRAME, FRAME); // the start values are read in the first step
    for (auto _ : state) {
        system.Update(FRAME, FRAME);
        benchmark::DoNotOptimize(Sum(values));
    }
    state.SetItemsProcessed(state.iterations() * TWEENS);
}

void OursSetter(benchmark::State& state) {
    np::TweenSystem system;
    std::vector<float> values(TWEENS, 0.0f);
    for (float& v : values)
        system.Value(0, 1, LONG_SECONDS, [&v](float x) { v = x; }).WithEase(np::Ease::OutQuad);
    system.Update(FRAME, FRAME);
    for (auto _ : state) {
        system.Update(FRAME, FRAME);
        benchmark::DoNotOptimize(Sum(values));
    }
    state.SetItemsProcessed(state.iterations() * TWEENS);
}

void OursInRuntime(benchmark::State& state) {
    np::Runtime rt;
    std::vector<float> values(TWEENS, 0.0f);
    for (float& v : values) np::tween::Float(v, 1, LONG_SECONDS).WithEase(np::Ease::OutQuad);
    rt.Step(FRAME);
    for (auto _ : state) {
        rt.Step(FRAME);
        benchmark::DoNotOptimize(Sum(values));
    }
    state.SetItemsProcessed(state.iterations() * TWEENS);
}

void Tweeny(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(TWEENS);
    for (int i = 0; i < TWEENS; ++i)
        tweens.push_back(tweeny::from(0.0f)
                             .to(1.0f)
                             .during(uint32_t(LONG_SECONDS * 1000))
                             .via(tweeny::easing::quadraticOut));
    for (auto& t : tweens) t.step(16);
    for (auto _ : state) {
        float sum = 0;
        for (auto& t : tweens) sum += t.step(16);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * TWEENS);
}

} // namespace

BENCHMARK(OursFloat);
BENCHMARK(OursSetter);
BENCHMARK(OursInRuntime);
BENCHMARK(Tweeny);
BENCHMARK_MAIN();
