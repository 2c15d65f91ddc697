// The solver and the generator, against their budgets:
//   HardestShippedLevelSolve   the shipped level that costs the solver most (the most search nodes),
//                              solved from its model in memory, against 50 ms
//   GenerateAcceptedLevel      the generator until it keeps a level (solvable, in its band, readable by
//                              its own rule), band 5 with subtraction and multiplication: the time per
//                              kept level, and its rate as a counter
//   GenerateAcceptedProvenLevel the same with the game's layout check at every screen shape and the
//                              replay through the frame loop, as numpaths-generate keeps a level
#include "app/Game.h"
#include "app/LevelReplay.h"
#include "engine/core/Log.h"
#include "game/layout/LayoutCheck.h"
#include "game/solver/Generator.h"
#include "game/solver/LevelWriter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>

namespace {

// Times the solver on one costly level and the generator over a series of seeds. Shipped loads the
// game once, solves the levels listed in build.json and keeps the model that took the most nodes;
// Get shares that one instance, so the search stays outside the timed loops. Both generator
// benchmarks use the same recipe and limits, and the last one adds two callbacks that check a
// candidate's layout and replay its solution using the shared game.
struct Shipped {
    app::Game game;
    np::Runtime runtime;
    game::solver::PuzzleModel hardest;
    std::string hardestName;

    Shipped() {
        np::Log::SetEcho(false);
        game.LoadAssets(runtime, app::Game::DefaultAssetsRoot());
        std::ifstream in(game.assets->Root() + "/build.json");
        const nlohmann::json build = nlohmann::json::parse(in);
        // Below any node count, so even a level solved with 0 nodes is taken if it comes first.
        int64_t most = -1;
        // Entry 0 of the build list is passed over; levels are looked for from entry 1 on.
        for (size_t i = 1; i < build["scenes"].size(); ++i) {
            const std::string file = game.assets->Root() + "/" + build["scenes"][i]["file"].get<std::string>();
            game::solver::PuzzleModel model;
            std::string error;
            // A scene that does not read as a puzzle is left out, and its error text is dropped.
            if (!app::ReadLevelPuzzle(game, app::LevelSource::FromFile(file), model, error)) continue;
            const game::solver::SolveResult r = game::solver::Solve(model);
            // Ranked by nodes alone, and a tie keeps the earlier level: with 120, 300 and 300
            // nodes the second is kept. Whether it is solved is checked in
            // HardestShippedLevelSolve.
            if (r.difficulty.nodes > most) {
                most = r.difficulty.nodes;
                hardest = model;
                hardestName = file;
            }
        }
    }
    static Shipped& Get() {
        static Shipped s;
        return s;
    }
};

// A billion seconds is over 30 years, so in practice the node limit ends a search. That limit does
// not depend on the machine's speed, so a slower one does not give up on different candidates.
game::solver::GenerateOptions Options() {
    game::solver::GenerateOptions o;
    o.limits.seconds = 1e9;
    o.limits.nodes = 3000000;
    return o;
}

game::solver::Recipe BandFive() {
    game::solver::Ideas ideas;
    ideas.subtract = ideas.multiply = true;
    return game::solver::RecipeForBand(5, ideas);
}

void HardestShippedLevelSolve(benchmark::State& state) {
    Shipped& s = Shipped::Get();
    state.SetLabel(s.hardestName);
    for (auto _ : state) {
        game::solver::SolveResult r = game::solver::Solve(s.hardest);
        if (r.status != game::solver::SolveStatus::Solved) state.SkipWithError("not solved");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(HardestShippedLevelSolve)->Unit(benchmark::kMillisecond);

void GenerateAcceptedLevel(benchmark::State& state) {
    const game::solver::Recipe recipe = BandFive();
    // Each call starts again at seed 1 and takes one seed per iteration, so ten iterations average
    // seeds 1 to 10. Kept levels differ in cost, so runs with different iteration counts average
    // different sets.
    uint64_t seed = 1;
    for (auto _ : state) {
        game::solver::Generated g = game::solver::Generate(recipe, seed++, Options());
        if (!g.found) state.SkipWithError("none kept");
        benchmark::DoNotOptimize(g);
    }
    state.counters["levels_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GenerateAcceptedLevel)->Unit(benchmark::kMillisecond);

void GenerateAcceptedProvenLevel(benchmark::State& state) {
    Shipped& s = Shipped::Get();
    app::Game& game = s.game;
    game::solver::GenerateOptions options = Options();
    // The level is written out once and tried at each shape. The first shape with a fault rejects
    // it, and that fault's message becomes the reason. The reference to game stays valid because
    // Shipped is static.
    options.readable = [&game](const game::solver::PuzzleModel& m, std::string& why) {
        const game::LayoutLevel level{"candidate", "candidate.json", game::solver::WriteLevel(m, {"candidate", "Bench"})};
        for (const game::LayoutShape& shape : game::LayoutShapes()) {
            const auto faults = game::CheckLayout(game.registry, game.assets->Root(), level, shape);
            if (!faults.empty()) {
                why = faults.front().Message();
                return false;
            }
        }
        return true;
    };
    // Replays the solver's own script on a freshly written level; only a win accepts it. The
    // problem text is copied out whatever the outcome.
    options.prove = [&game](const game::solver::PuzzleModel& m, const game::solver::SolveResult& r, std::string& why) {
        const app::ReplayOutcome o =
            app::ReplaySolution(game, {"candidate", "candidate.json", game::solver::WriteLevel(m, {"candidate", "Bench"})}, r.script);
        why = o.problem;
        return o.won;
    };
    const game::solver::Recipe recipe = BandFive();
    uint64_t seed = 1;
    for (auto _ : state) {
        // The callbacks run inside Generate, so layout checks and replays, including those of
        // rejected candidates, count in the time per kept level.
        game::solver::Generated g = game::solver::Generate(recipe, seed++, options);
        if (!g.found) state.SkipWithError("none kept");
        benchmark::DoNotOptimize(g);
    }
    state.counters["levels_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GenerateAcceptedProvenLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
