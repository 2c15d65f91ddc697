// numpaths-generate: the level generator (game/solver/Generator.h) from the command line.
//
//   numpaths-generate --seed S --band B [ideas] [--out LEVEL.json] [--solution SCRIPT.json]
//     --band B             the difficulty score to reach, give or take 0.6: 1 (first steps) to 16
//     --routes N           1 to 4 routes
//     --ideas LIST         any of subtract, multiply, divide, order, walls, cross, wait (comma separated)
//     --name TEXT          the scene's name ("Level 14")
//     --caption TEXT       the line under the board at the start
//     --attempts N         candidates tried before giving up (600)
//     --no-layout-check    keep a level without playing its screens through the layout check
//     --range N            the expressive range instead: N levels from seeds S, S+1, ... with any
//                          difficulty, one line each (seed, difficulty and the solver's measures)
//
// The kept level is readable (the generator's own rule, and the game's layout check finds nothing at
// any of the screen shapes the shipped levels are held to), solvable and proven by a replay of its
// solution through the frame loop. The scene goes to LEVEL.json (standard output without --out), its solution
// to SCRIPT.json, and a summary to standard error. The same arguments give the same level. Exits 0 when a
// level was kept, 1 when none was, 2 on bad input.
#include "app/Game.h"
#include "app/LevelReplay.h"
#include "engine/core/Log.h"
#include "game/layout/LayoutCheck.h"
#include "game/solver/Generator.h"
#include "game/solver/LevelWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: numpaths-generate --seed S --band B [--routes N] [--ideas LIST] [--name TEXT]\n"
                 "         [--caption TEXT] [--attempts N] [--no-layout-check] [--range N] [--out FILE] "
                 "[--solution FILE]\n");
    return 2;
}

bool Whole(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *end == '\0' && out >= min && out <= max;
}

bool ReadIdeas(const std::string& list, game::solver::Ideas& ideas) {
    std::stringstream in(list);
    std::string idea;
    while (std::getline(in, idea, ',')) {
        if (idea == "subtract")
            ideas.subtract = true;
        else if (idea == "multiply")
            ideas.multiply = true;
        else if (idea == "divide")
            ideas.divide = true;
        else if (idea == "order")
            ideas.order = true;
        else if (idea == "walls")
            ideas.walls = true;
        else if (idea == "cross")
            ideas.cross = true;
        else if (idea == "wait")
            ideas.wait = true;
        else {
            std::fprintf(stderr,
                         "numpaths-generate: --ideas: \"%s\" is none of subtract, multiply, divide, order, "
                         "walls, cross, wait\n",
                         idea.c_str());
            return false;
        }
    }
    return true;
}

// The layout check at every screen shape the shipped levels are held to: a candidate with any fault
// is not kept.
struct LayoutJudge {
    app::Game& game;
    std::string caption;

    bool operator()(const game::solver::PuzzleModel& model, std::string& why) const {
        const game::LayoutLevel level{"candidate", "candidate.json",
                                      game::solver::WriteLevel(model, {"candidate", caption})};
        for (const game::LayoutShape& s : game::LayoutShapes()) {
            const std::vector<game::LayoutFault> f =
                game::CheckLayout(game.registry, game.assets->Root(), level, s);
            if (!f.empty()) {
                why = f.front().Message();
                return false;
            }
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    long seed = -1, routes = 1, attempts = 600;
    double band = -1;
    game::solver::Ideas ideas;
    std::string name = "Generated level", caption, out, solution;
    bool layoutCheck = true;
    long range = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto take = [&]() {
            ++i;
            return value != nullptr;
        };
        if (a == "--seed") {
            if (!take() || !Whole(value, 0, 2147483647, seed)) return Usage();
        } else if (a == "--band") {
            char* end = nullptr;
            if (!take() || (band = std::strtod(value, &end), *end != '\0') || !(band >= 1 && band <= 16))
                return Usage();
        } else if (a == "--routes") {
            if (!take() || !Whole(value, 1, 4, routes)) return Usage();
        } else if (a == "--attempts") {
            if (!take() || !Whole(value, 1, 1000000, attempts)) return Usage();
        } else if (a == "--ideas") {
            if (!take() || !ReadIdeas(value, ideas)) return Usage();
        } else if (a == "--name") {
            if (!take()) return Usage();
            name = value;
        } else if (a == "--caption") {
            if (!take()) return Usage();
            caption = value;
        } else if (a == "--out") {
            if (!take()) return Usage();
            out = value;
        } else if (a == "--solution") {
            if (!take()) return Usage();
            solution = value;
        } else if (a == "--range") {
            if (!take() || !Whole(value, 1, 100000, range)) return Usage();
        } else if (a == "--no-layout-check") {
            layoutCheck = false;
        } else {
            return Usage();
        }
    }
    if (seed < 0 || band < 0) return Usage();
    ideas.routes = int(routes);

    np::Log::SetEcho(false);
    app::Game game;
    np::Runtime runtime; // the sprite list loads through a runtime; every candidate gets its own
    game::solver::Generated made;
    std::string text;
    try {
        game.LoadAssets(runtime, app::Game::DefaultAssetsRoot());
        game::solver::GenerateOptions options;
        options.attempts = int(attempts);
        options.limits.seconds = 1e9; // the node limit alone decides, so a seed gives one level everywhere
        options.limits.nodes = 3000000;
        LayoutJudge judge{game, caption};
        if (layoutCheck)
            options.readable = [&judge](const game::solver::PuzzleModel& m, std::string& why) {
                return judge(m, why);
            };
        // The board as the level stage lays it out, read from a level of it.
        {
            game::solver::PuzzleModel probe;
            probe.routes.resize(1);
            probe.routes[0].start = {0, -6};
            probe.routes[0].end = {0, 6};
            game::solver::PuzzleModel read;
            std::string error;
            if (!app::ReadLevelPuzzle(game,
                                      {"stage", "stage.json", game::solver::WriteLevel(probe, {"stage", ""})},
                                      read, error))
                throw std::runtime_error("the level stage cannot be read: " + error);
            options.board = read.board;
        }
        // The replay plays the scene as it will be written, so the file itself is what is proven.
        options.prove = [&](const game::solver::PuzzleModel& m, const game::solver::SolveResult& r,
                            std::string& why) {
            const app::LevelSource level{name, name + ".json", game::solver::WriteLevel(m, {name, caption})};
            const app::ReplayOutcome o = app::ReplaySolution(game, level, r.script);
            why = o.problem;
            return o.won;
        };
        game::solver::Recipe recipe = game::solver::RecipeForBand(float(band), ideas);
        if (range > 0) {
            recipe.minScore = 0;
            recipe.maxScore = 1e9f;
            options.readable = {};
            options.prove = {};
            for (long s = seed; s < seed + range; ++s) {
                const game::solver::Generated g = game::solver::Generate(recipe, uint64_t(s), options);
                if (!g.found) continue;
                const game::solver::Difficulty& d = g.result.difficulty;
                std::printf("seed %ld score %.2f nodes %lld cross %d wait %d", s, double(d.score),
                            (long long)d.nodes, int(d.mustCross), int(d.mustWait));
                for (const game::solver::RouteMeasures& m : d.routes)
                    std::printf(" | orders %lld win %lld order %d gates %d", (long long)m.orders,
                                (long long)m.winningOrders, int(m.orderMatters), m.gatesPassed);
                std::printf("\n");
            }
            return 0;
        }
        made = game::solver::Generate(recipe, uint64_t(seed), options);
        if (made.found) text = game::solver::WriteLevel(made.model, {name, caption});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "numpaths-generate: %s\n", e.what());
        return 2;
    }
    if (!made.found) {
        std::fprintf(stderr, "numpaths-generate: no level kept after %d candidates; the last failed on: %s\n",
                     made.attempts, made.why.c_str());
        return 1;
    }
    auto write = [](const std::string& file, const std::string& content) {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << content;
        if (!f) std::fprintf(stderr, "numpaths-generate: cannot write %s\n", file.c_str());
        return bool(f);
    };
    if (out.empty())
        std::fputs(text.c_str(), stdout);
    else if (!write(out, text))
        return 2;
    if (!solution.empty() && !write(solution, made.result.script)) return 2;
    const game::solver::Difficulty& d = made.result.difficulty;
    std::fprintf(stderr, "%s: kept candidate %d: %zu routes, %zu gates, %zu walls, difficulty %.1f%s%s\n",
                 name.c_str(), made.attempts, made.model.routes.size(), made.model.gates.size(),
                 made.model.walls.size(), double(d.score), d.mustCross ? ", paths cross" : "",
                 d.mustWait ? ", a mover waits" : "");
    return 0;
}
