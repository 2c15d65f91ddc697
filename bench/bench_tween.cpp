// 10,000, 100,000 and 1,000,000 running float tweens with the same out-quad ease, advanced by one frame
// and their values read, against tweeny doing the same work (as many tweeny tweens stepped by one frame,
// values read), and against a plain packed loop doing the same arithmetic on arrays (the floor).
// Targets: ours / tweeny at most 0.5; ours / the plain loop at most 3.
//
//   OursFloat        tween::Float on a float: the system writes each value, the loop reads them
//   OursSetter       the same through a std::function setter per tween (the general value tween)
//   OursInRuntime    OursFloat inside a whole runtime frame (an empty scene), as the game runs it
//   Tweeny           tweeny::from(0).to(1).during(...).via(quadraticOut), step(16 ms) returns each value
//   PlainLoop        start, change, elapsed and duration in packed arrays; one loop eases and writes
//
// The durations are long enough that no tween ends while the benchmark runs.
//
// Measured (Release, CPU-time medians of 5 repetitions, three runs on a shared 15-core machine):
// ours / the plain loop 1.7-2.4 at 10,000, 1.7-2.3 at 100,000, 1.5-2.7 at 1,000,000; ours / tweeny
// 0.17-0.27. At 10,000: OursFloat 42-53 us, OursSetter 110-215 us, OursInRuntime 42-44 us, Tweeny
// 166-220 us, PlainLoop 21-31 us.
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float LONG_SECONDS = 100000.0f;

float Sum(const std::vector<float>& values) {
    float sum = 0;
    for (float v : values) sum += v;
    return sum;
}

void OursFloat(benchmark::State& state) {
    const int count = int(state.range(0));
    np::TweenSystem system;
    std::vector<float> values(count, 0.0f);
    for (float& v : values) system.Float(v, 1, LONG_SECONDS).WithEase(np::Ease::OutQuad);
    system.Update(FRAME, FRAME); // the start values are read in the first step
    for (auto _ : state) {
        system.Update(FRAME, FRAME);
        benchmark::DoNotOptimize(Sum(values));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void OursSetter(benchmark::State& state) {
    const int count = int(state.range(0));
    np::TweenSystem system;
    std::vector<float> values(count, 0.0f);
    for (float& v : values)
        system.Value(0, 1, LONG_SECONDS, [&v](float x) { v = x; }).WithEase(np::Ease::OutQuad);
    system.Update(FRAME, FRAME);
    for (auto _ : state) {
        system.Update(FRAME, FRAME);
        benchmark::DoNotOptimize(Sum(values));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void OursInRuntime(benchmark::State& state) {
    const int count = int(state.range(0));
    np::Runtime rt;
    std::vector<float> values(count, 0.0f);
    for (float& v : values) np::tween::Float(v, 1, LONG_SECONDS).WithEase(np::Ease::OutQuad);
    rt.Step(FRAME);
    for (auto _ : state) {
        rt.Step(FRAME);
        benchmark::DoNotOptimize(Sum(values));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Tweeny(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(count);
    for (int i = 0; i < count; ++i)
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
    state.SetItemsProcessed(state.iterations() * count);
}

void PlainLoop(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<float> values(count, 0.0f), start(count, 0.0f), change(count, 1.0f),
        elapsed(count, 0.0f), duration(count, LONG_SECONDS);
    auto step = [&] {
        for (int i = 0; i < count; ++i) {
            elapsed[i] += FRAME;
            const float t = std::min(elapsed[i] / duration[i], 1.0f);
            values[i] = start[i] + change[i] * (t * (2 - t));
        }
    };
    step();
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(Sum(values));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

#define TWEEN_COUNTS(b) b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
TWEEN_COUNTS(BENCHMARK(OursFloat));
TWEEN_COUNTS(BENCHMARK(OursSetter));
TWEEN_COUNTS(BENCHMARK(OursInRuntime));
TWEEN_COUNTS(BENCHMARK(Tweeny));
TWEEN_COUNTS(BENCHMARK(PlainLoop));
BENCHMARK_MAIN();
