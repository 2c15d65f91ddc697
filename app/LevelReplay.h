#pragma once
// A puzzle level played in a runtime of its own: its puzzle read from the scene alone, a solution's
// script replayed through the headless runner's frame loop, and the solver run with that replay as its
// proof. The level plays against a memory store, with analytics kept in memory, and the process state
// it touches (the active store, the puzzle's class-wide flag, the event hub) is put back afterwards, so
// it never changes a player's progress and may run inside any tool or test. No other level may run
// meanwhile: the event hub is the process's own.
//
//   LevelSource::FromFile(path) / FromText(...)   a scene file, or a scene's text under a name
//   ReadLevelPuzzle(game, level, model, error)    the solver's model of the level
//   ReplaySolution(game, level, script)           won or not, and when
//   SolveLevel(game, level, limits)               solved and proven by a replay, or why not
//   DrawLevel(game, level, canvas, frames, over, shownLevel)  a picture of the level after some frames
#include "app/Game.h"
#include "game/solver/Solver.h"

#include "engine/render/Canvas.h"

#include <functional>
#include <string>

namespace app {

struct LevelSource {
    std::string name; // in messages
    std::string file; // in load errors
    std::string text; // the scene file's text

    // Throws std::runtime_error when the file cannot be read.
    static LevelSource FromFile(const std::string& path);
};

// `game` must have its assets loaded (Game::LoadAssets). Throws np::AssetError when the scene is refused.
bool ReadLevelPuzzle(Game& game, const LevelSource& level, game::solver::PuzzleModel& out,
                     std::string& error);

struct ReplayOutcome {
    bool won = false;
    int frames = 0;      // frames run
    std::string problem; // why it was not won: the log's errors, or that the movers never all arrived
};

// Plays the script from the level's first frame, through the headless run loop, for long enough after
// its last event for every mover to arrive. Throws np::AssetError when the scene is refused and
// std::runtime_error when the script cannot be read.
ReplayOutcome ReplaySolution(Game& game, const LevelSource& level, const std::string& script);

// Reads the level, solves it, and proves the answer by a replay. Throws as the two above.
game::solver::SolveResult SolveLevel(Game& game, const LevelSource& level,
                                     const game::solver::SolveLimits& limits = {});

// Draws the level as it stands after `frames` frames, laid out for the canvas's size; `over` may draw on
// top while the level still runs (to mark where things are through its camera). With `shownLevel`, the
// level is drawn as a player who has reached it sees it: its panel shows that level number, and the
// tutorial only where the game shows it; otherwise as on a first launch.
void DrawLevel(Game& game, const LevelSource& level, np::Canvas& canvas, int frames,
               const std::function<void(np::Runtime&, np::Canvas&)>& over = {}, int shownLevel = 0);

} // namespace app
