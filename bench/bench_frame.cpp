// One frame of 1,000 objects that each have an every-frame hook, against the baseline of a plain loop
// of 1,000 virtual calls. Target: the frame costs at most 2 times the loop.
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int OBJECTS = 1000;

struct Spinner : np::Component {
    int frames = 0;
    void OnFrame() override { benchmark::DoNotOptimize(++frames); }
};

void Frame(benchmark::State& state) {
    np::Runtime rt;
    for (int i = 0; i < OBJECTS; ++i) rt.CreateObject("o").AddComponent<Spinner>();
    rt.Step(1.0f / 60.0f); // first frames and the discovery of unused hooks
    for (auto _ : state) rt.Step(1.0f / 60.0f);
}

struct Base {
    virtual ~Base() = default;
    virtual void Tick() = 0;
};
// Out of line, so that the compiler cannot guess the one implementation in this file and inline it:
// the baseline is a real call through the virtual table, as the frame's hooks are.
struct Impl : Base {
    int frames = 0;
    [[gnu::noinline]] void Tick() override { benchmark::DoNotOptimize(++frames); }
};

void VirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Base>> owned;
    std::vector<Base*> items;
    for (int i = 0; i < OBJECTS; ++i) {
        owned.push_back(std::make_unique<Impl>());
        items.push_back(owned.back().get());
    }
    for (auto _ : state)
        for (Base* b : items) b->Tick();
}

} // namespace

BENCHMARK(Frame);
BENCHMARK(VirtualLoop);
BENCHMARK_MAIN();
