#pragma once
// The level generator: generate and test. From a seed it lays out the routes of a recipe, gives each
// route an intended gate order and works its target out from it, scatters decoy gates, walls and
// coins, and then asks the solver; a candidate is kept only when it is solvable, hard enough for its
// recipe (by the solver's own measures), and readable: every piece and label inside the board,
// nothing overlapping, no gate on a pad, and whatever the caller's layout check adds. The same seed and
// recipe give the same level: every choice comes from one seeded generator, and the solver is held to
// a node limit rather than a time limit.
//
//   RecipeForBand(band, ideas)   a recipe: how many routes, gates and walls, which operations, which
//                                difficulty range, for a band from 1 (first steps) to about 12; a
//                                band is the solver's score give or take BAND_ROOM, so the ideas decide
//                                which bands they can reach (three routes are never as easy as one)
//   Generate(recipe, seed, opts) the first candidate that passes, or why none did
#include "game/solver/Solver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game::solver {

struct Recipe {
    int routes = 1;
    int minGates = 1, maxGates = 1; // gates each route's intended order passes
    int maxDecoys = 0;              // gates besides, to tempt
    std::vector<Transactions> operations = {Transactions::ADD};
    std::vector<Transactions> mustUse; // operations some route's answer must pass: the ideas being taught
    int walls = 0;
    bool crossing = false;     // end pads swapped round, so that two routes' paths must cross
    bool mustWait = false;     // and one mover must wait for the other
    bool orderMatters = false; // some route's gates give another number in another order
    int coins = 2;
    float minScore = 0; // the solver's difficulty score (Difficulty::score) the level must reach
    float maxScore = 1e9f;
};

// A band is a difficulty score with some room either side: a level of band 4 scores from 3.4 to 4.6.
constexpr float BAND_ROOM = 0.6f;

// The ideas a recipe may combine, as the command line and the level sequence name them.
struct Ideas {
    bool subtract = false, multiply = false, divide = false;
    bool order = false, walls = false, cross = false, wait = false;
    int routes = 1;
};
Recipe RecipeForBand(float band, const Ideas& ideas);

struct GenerateOptions {
    int attempts = 600;
    // The board the level stage lays out (ReadPuzzle of any level of it); the stage's own by default.
    std::optional<BoardRect> board;
    SolveLimits limits; // each candidate's search; keep `seconds` out of the way for the same results
    // The layout check of the game, where the caller has one: false with the reason for a level a
    // player would find wrongly laid out.
    std::function<bool(const PuzzleModel&, std::string& why)> readable;
    // A replay, where the caller has one: the kept level's answer is proven by it.
    std::function<bool(const PuzzleModel&, const SolveResult&, std::string& why)> prove;
};

struct Generated {
    bool found = false;
    PuzzleModel model;
    SolveResult result;
    int attempts = 0;
    std::string why; // when none was found: what the last candidates failed on
};

Generated Generate(const Recipe& recipe, uint64_t seed, const GenerateOptions& options = {});

// The rule every generated level keeps before the layout check: pads, gates, walls and coins inside the
// board and apart from each other, every number readable. False with what is wrong.
bool LaidOutClearly(const PuzzleModel& model, std::string& why);

} // namespace game::solver
