/*
 * Puts the solver's answer into the words, verdict and paths the editor shows.
 * CheckLevelWithSolver hands the level to the one checker kept in g_checker, so SetLevelChecker
 * has to run first for a real verdict. CheckFromSolver builds a result from a finished solve. The
 * results built here carry a copy of the level they judge, which lets a caller compare it with a
 * later model.
 */
#include "game/editor/LevelCheck.h"

#include <cstdio>

namespace game::editor {

namespace {
LevelChecker g_checker;

std::string OneDecimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(v));
    return text;
}
} // namespace

// An empty function is accepted too and brings back the "no solver" answer.
void SetLevelChecker(LevelChecker checker) {
    g_checker = std::move(checker);
}

CheckResult CheckLevelWithSolver(const LevelModel& model) {
    if (g_checker) return g_checker(model);
    CheckResult r;
    r.level = model;
    r.status = CheckResult::Status::Undecided;
    r.summary = "Cannot check: this build has no solver.";
    return r;
}

CheckResult CheckFromSolver(const LevelModel& model, const game::solver::SolveResult& s) {
    CheckResult r;
    r.level = model;
    const game::solver::Difficulty& d = s.difficulty;
    switch (s.status) {
    case game::solver::SolveStatus::Solved: {
        // A drawing counts only once the replay through the frame loop has won with it.
        if (!s.proven) {
            r.status = CheckResult::Status::Undecided;
            r.summary = "Too hard to decide: the solver's drawing did not win when it was played.";
            return r;
        }
        r.status = CheckResult::Status::Solvable;
        // Sums over the routes: 2 of 6 and 1 of 2 read "3 of 8 gate orders win".
        int64_t orders = 0, winning = 0;
        for (const game::solver::RouteMeasures& m : d.routes) {
            orders += m.orders;
            winning += m.winningOrders;
        }
        r.summary = "Solvable. Difficulty " + OneDecimal(d.score) + ": " + std::to_string(winning) + " of " +
                    std::to_string(orders) + " gate orders win";
        if (d.mustCross) r.summary += ", paths must cross";
        if (d.mustWait) r.summary += ", a mover must wait";
        r.summary += ".";
        for (const game::solver::RouteDrawing& drawing : s.drawings) r.paths.push_back(drawing.path);
        return r;
    }
    case game::solver::SolveStatus::NoSolution:
        r.status = CheckResult::Status::Unsolvable;
        r.summary = "Cannot be won: " + s.reason;
        return r;
    case game::solver::SolveStatus::Undecided:
        break;
    }
    r.status = CheckResult::Status::Undecided;
    // The reason brings its own closing punctuation; without one, a full stop ends the line.
    r.summary = "Too hard to decide" + (s.reason.empty() ? std::string(".") : ": " + s.reason);
    return r;
}

} // namespace game::editor
