// A hub raise against the baseline of a plain loop over std::function<void()> calling the same
// handlers. Target: the raise costs at most 1.5 times the loop.
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

struct Counter : np::Component {
    int hits = 0;
    void Hit() { benchmark::DoNotOptimize(++hits); }
};

void HubRaise(benchmark::State& state) {
    np::Runtime rt;
    game::EventManager::Clear();
    std::vector<Counter*> counters;
    for (int i = 0; i < state.range(0); ++i) {
        auto& c = rt.CreateObject("c").AddComponent<Counter>();
        game::EventManager::StarDrawAction.Attach<&Counter::Hit>(&c);
    }
    for (auto _ : state) game::EventManager::StarDrawAction.Raise();
    game::EventManager::Clear();
}

void FunctionLoop(benchmark::State& state) {
    np::Runtime rt;
    std::vector<std::function<void()>> handlers;
    for (int i = 0; i < state.range(0); ++i) {
        auto* c = &rt.CreateObject("c").AddComponent<Counter>();
        handlers.push_back([c] { c->Hit(); });
    }
    for (auto _ : state)
        for (auto& h : handlers) h();
}

} // namespace

BENCHMARK(HubRaise)->Arg(1)->Arg(8);
BENCHMARK(FunctionLoop)->Arg(1)->Arg(8);
BENCHMARK_MAIN();
