#pragma once
// The puzzle solver: given a level, a drawing for every route that wins it in one run, or the reason
// there is none, and how hard the level is, measured by the search itself.
//
// How it reasons (the rules are the game's; Motion.h follows a run frame by frame):
//   1. Numbers. For each route, every order of entering the gates a mover can reach, each gate at most
//      once, up to `maxGatePasses` gates; the ones that turn the start number into the target are its
//      winning orders. If none wins, orders that enter a gate twice are tried too. No winning order, or
//      only ones through a gate that walls shut off, is a proof that the level cannot be won.
//   2. Drawings. A winning order becomes a finger path: straight across each gate in turn, around
//      walls, other gates and the other routes' end pads in between. The finger is walked along it, the
//      line the game would keep is taken from it, and the mover is run along that line; the drawing
//      counts only if the run enters exactly the planned gates, in order, touches no wall, and the
//      physics could not sample it any other way.
//   3. Time. All movers set out together when the last drawing ends. Drawings are chosen so that no two
//      movers ever come within touching distance, first without crossing, then crossing, then with a
//      detour that makes one mover wait for the other.
//   4. Proof. When a prover is given (a replay of the script through the frame loop; app/LevelReplay.h),
//      an answer counts only once the replay has won the level.
//
//   Solve(model, limits, prover)      solve a level held in memory (ReadPuzzle reads one from a scene)
//   SolveStatus / SolveResult         Solved, NoSolution (with the reason) or Undecided (limits, or no
//                                     drawing found; never reported as solvable)
//   SolutionScript(model, drawings)   the headless runner's input script (world points) drawing them
#include "game/solver/PuzzleModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game::solver {

enum class SolveStatus { Solved, NoSolution, Undecided };
const char* StatusName(SolveStatus status);

struct SolveLimits {
    double seconds = 5.0;    // of wall-clock time
    int64_t nodes = 5000000; // orders visited, grid cells expanded, drawings tried, pairings checked
    int maxGatePasses = 6;   // the longest gate order considered
};

// One route's drawing in a solution.
struct RouteDrawing {
    std::vector<np::Vec2> path;   // the finger's way: the corners of the drawn polyline, start pad to end pad
    std::vector<np::Vec2> finger; // where the finger is at each frame, from the press to inside the end pad
    float fingerStep = 0;         // how far it moves along the path a frame
    std::vector<np::Vec3> line;   // what the game keeps of it
    std::vector<int> gates;       // the gates the mover enters, in order (indices into the model's)
    int arrivalFrame = 0;         // frames from the start of the run until the mover rests on its end pad
    float waitLength = 0;         // how much longer the path was drawn to let another mover pass
};

struct RouteMeasures {
    int64_t orders = 0;        // gate orders a player could try: every order of the reachable gates
    int64_t winningOrders = 0; // those that reach the target
    int64_t ordersTried = 0;   // the orders no longer than the answer and one gate more
    bool orderMatters = false; // some winning gates give another number in another order
    bool needsRepeat = false;  // only an order that enters a gate twice wins
    int gatesPassed = 0;       // in the solution
};

struct Difficulty {
    std::vector<RouteMeasures> routes;
    int decoys = 0;         // gates in no winning order of any route
    bool mustCross = false; // no solution was found without two paths crossing
    bool mustWait = false;  // no solution was found without one mover waiting for another
    int64_t nodes = 0;      // the search's effort
    double seconds = 0;
    // One number for the curve of a level sequence: per route, the answer's gates (its multiplications
    // and divisions a little more), how few of the orders tried win (in bits), whether order matters or
    // a gate is entered twice, and how far the way winds; the hardest route whole and the others half;
    // and the timing between routes.
    float score = 0;
};

struct SolveResult {
    SolveStatus status = SolveStatus::Undecided;
    std::string reason;                 // why there is no solution, or why it was not decided
    std::vector<RouteDrawing> drawings; // one per route of the model, when solved
    Difficulty difficulty;
    bool proven = false; // the prover's replay won the level
    std::string script;  // the input script that draws the solution, when solved
};

// Replays a solution; true when the level is won. `why` says what went wrong otherwise.
using Prover = std::function<bool(const SolveResult& result, std::string& why)>;

SolveResult Solve(const PuzzleModel& model, const SolveLimits& limits = {}, const Prover& prover = {});

// The input script (JSON text, world points, one finger position a frame) that draws every route in
// order, each from a press on its start pad until the finger enters its end pad and on to its middle.
std::string SolutionScript(const PuzzleModel& model, const std::vector<RouteDrawing>& drawings);

} // namespace game::solver
