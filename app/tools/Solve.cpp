// numpaths-solve: the puzzle solver (game/solver/Solver.h) from the command line.
//
//   numpaths-solve LEVEL.json            solves the scene file (templates and data come from the assets
//                                        folder) and writes the winning input script on standard output
//   --seconds S / --nodes N              the search's limits (5 s, 5,000,000 nodes)
//   --no-proof                           skip the replay through the frame loop (the answer is then the
//                                        model's only, and says so)
//   --report FILE                        the status, the reason, the difficulty measures and every
//                                        route's drawing, as JSON
//
// A summary goes to standard error. Exits 0 when solved (and proven), 1 when the level has no solution,
// 3 when it could not be decided, 2 on bad input.
#include "app/Game.h"
#include "app/LevelReplay.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: numpaths-solve [--seconds S] [--nodes N] [--no-proof] [--report FILE] LEVEL.json\n");
    return 2;
}

nlohmann::json Report(const game::solver::SolveResult& r) {
    using nlohmann::json;
    json routes = json::array();
    for (const game::solver::RouteMeasures& m : r.difficulty.routes)
        routes.push_back({{"orders", m.orders},
                          {"winningOrders", m.winningOrders},
                          {"orderMatters", m.orderMatters},
                          {"needsRepeat", m.needsRepeat},
                          {"gatesPassed", m.gatesPassed}});
    json drawings = json::array();
    for (const game::solver::RouteDrawing& d : r.drawings) {
        json path = json::array();
        for (const np::Vec2& p : d.path) path.push_back({p.x, p.y});
        drawings.push_back({{"path", path},
                            {"gates", d.gates},
                            {"arrivalFrame", d.arrivalFrame},
                            {"waitLength", d.waitLength}});
    }
    return {{"status", game::solver::StatusName(r.status)},
            {"reason", r.reason},
            {"proven", r.proven},
            {"difficulty",
             {{"score", r.difficulty.score},
              {"decoys", r.difficulty.decoys},
              {"mustCross", r.difficulty.mustCross},
              {"mustWait", r.difficulty.mustWait},
              {"nodes", r.difficulty.nodes},
              {"seconds", r.difficulty.seconds},
              {"routes", routes}}},
            {"drawings", drawings}};
}

} // namespace

int main(int argc, char** argv) {
    game::solver::SolveLimits limits;
    bool prove = true;
    std::string report, file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](double& out) {
            if (++i >= argc) return false;
            char* end = nullptr;
            out = std::strtod(argv[i], &end);
            return *end == '\0' && out > 0;
        };
        double v = 0;
        if (a == "--seconds") {
            if (!number(v)) return Usage();
            limits.seconds = v;
        } else if (a == "--nodes") {
            if (!number(v)) return Usage();
            limits.nodes = int64_t(v);
        } else if (a == "--no-proof") {
            prove = false;
        } else if (a == "--report") {
            if (++i >= argc) return Usage();
            report = argv[i];
        } else if (a.rfind("--", 0) == 0 || !file.empty()) {
            return Usage();
        } else {
            file = a;
        }
    }
    if (file.empty()) return Usage();

    np::Log::SetEcho(false);
    app::Game game;
    np::Runtime runtime; // the sprite list loads through a runtime; the level gets its own
    game::solver::SolveResult result;
    try {
        game.LoadAssets(runtime, app::Game::DefaultAssetsRoot());
        const app::LevelSource level = app::LevelSource::FromFile(file);
        if (prove) {
            result = app::SolveLevel(game, level, limits);
        } else {
            game::solver::PuzzleModel model;
            std::string error;
            if (!app::ReadLevelPuzzle(game, level, model, error)) {
                std::fprintf(stderr, "numpaths-solve: %s: %s\n", file.c_str(), error.c_str());
                return 2;
            }
            result = game::solver::Solve(model, limits);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "numpaths-solve: %s\n", e.what());
        return 2;
    }
    if (!report.empty()) {
        std::ofstream out(report, std::ios::binary | std::ios::trunc);
        out << Report(result).dump(2) << "\n";
        if (!out) {
            std::fprintf(stderr, "numpaths-solve: cannot write %s\n", report.c_str());
            return 2;
        }
    }
    const game::solver::Difficulty& d = result.difficulty;
    std::fprintf(stderr, "%s: %s%s%s%s (difficulty %.1f, %lld nodes, %.0f ms)\n", file.c_str(),
                 game::solver::StatusName(result.status),
                 result.status == game::solver::SolveStatus::Solved
                     ? (result.proven ? ", proven by a replay" : ", not replayed")
                     : "",
                 result.reason.empty() ? "" : ": ", result.reason.c_str(), double(d.score),
                 (long long)d.nodes, d.seconds * 1000);
    switch (result.status) {
    case game::solver::SolveStatus::Solved:
        std::fputs(result.script.c_str(), stdout);
        return 0;
    case game::solver::SolveStatus::NoSolution:
        return 1;
    case game::solver::SolveStatus::Undecided:
        return 3;
    }
    return 3;
}
