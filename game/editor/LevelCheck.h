#pragma once
// Check: what the solver says of the level being edited. The solver's proof replays the level through
// the frame loop, which only the app can assemble (app/LevelReplay.h), so the app installs the checker
// and the editor asks it; without one (a test's bare runtime) the answer is "undecided" and says why.
//
//   SetLevelChecker(checker)      installed by the app
//   CheckLevelWithSolver(model)   the verdict, the reason, the difficulty and the winning paths
//   CheckFromSolver(model, r)     the solver's answer as the editor shows it
#include "game/editor/EditorSession.h"
#include "game/solver/Solver.h"

#include <functional>

namespace game::editor {

// A check must not hold the screen still for long: a level the solver cannot settle within this is
// "too hard to decide" rather than a wait.
inline game::solver::SolveLimits EditorSolveLimits() {
    game::solver::SolveLimits limits;
    limits.seconds = 4;
    return limits;
}

using LevelChecker = std::function<CheckResult(const LevelModel& model)>;
void SetLevelChecker(LevelChecker checker);
CheckResult CheckLevelWithSolver(const LevelModel& model);
CheckResult CheckFromSolver(const LevelModel& model, const game::solver::SolveResult& result);

} // namespace game::editor
