#pragma once
// The drawing puzzle as the solver sees it: what the board holds and the numbers of the rules, all in
// board coordinates (x, z). It is read from a loaded scene (ReadPuzzle), built in memory by a test or
// the generator, and written back to a scene file by the generator (LevelWriter.h).
//
// The constants are the game's own (Line, Mover, DrawManager): the solver agrees with the game only as
// long as they are the same numbers, so they are taken from there rather than repeated.
#include "engine/math/Math.h"
#include "game/puzzle/PuzzleTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace np {
class Runtime;
}

namespace game::solver {

// A rectangle on the board, turned about the vertical axis: a centre, the unit directions of its two
// sides and half their lengths. `u` runs along the first half-extent, `v` along the second.
struct BoardRect {
    np::Vec2 center{0};
    np::Vec2 u{1, 0};
    np::Vec2 v{0, 1};
    np::Vec2 half{0};

    static BoardRect Aligned(np::Vec2 center, np::Vec2 size) { return {center, {1, 0}, {0, 1}, size * 0.5f}; }
    // Distance from a point to the rectangle's outline: negative inside (the depth), 0 on it.
    float SignedDistance(np::Vec2 p) const;
    bool Contains(np::Vec2 p, float grow = 0) const { return SignedDistance(p) <= grow; }
};

struct PuzzleRoute {
    std::string name;
    LineColor color = LineColor::YELLOW;
    int32_t startValue = 0;
    int32_t targetValue = 10;
    np::Vec2 start{0};        // the start pad's centre: where the mover waits and the finger presses
    np::Vec2 end{0};          // the end pad's centre: where the mover glides to
    float padRadius = 0.8f;   // the end pad, as the finger meets it
    float moverRadius = 0.4f; // as the other movers and the gates meet it
    float speed = 1.0f;       // world units per second
};

struct PuzzleGate {
    std::string name;
    Transactions transaction = Transactions::ADD;
    int32_t value = 0;
    BoardRect box;
};

// A wall knocks back any mover that touches it; a circle stands for a round one (radius in half.x).
struct PuzzleWall {
    BoardRect box;
    bool round = false;
};

struct PuzzleCoin {
    np::Vec2 at{0};
    float radius = 0.4f;
};

struct PuzzleModel {
    std::string name;
    // Where the finger can draw: on the board's top and inside the view of the script's screen.
    BoardRect board = BoardRect::Aligned({0, 0}, {10, 15});
    std::vector<PuzzleRoute> routes;
    std::vector<PuzzleGate> gates;
    std::vector<PuzzleWall> walls;
    std::vector<PuzzleCoin> coins;

    // The rules' numbers.
    float frameTime = 1.0f / 60.0f; // the headless runner's fixed frame
    float lineSpacing = 1.0f;       // a drawn point is kept only farther than this from the last
    float reach = 1.2f;             // a mover counts a point as reached this close
    float glideSeconds = 0.2f;      // the glide from the path's end into the end pad
    float boardHeight = 0.1f;       // where paths and movers lie
    np::Vec2 screen{540, 960};      // the screen the solution's script is written for
};

// The value after a gate, as a mover's collider applies it: 32-bit wrapping, quotients truncated.
int32_t ApplyGate(Transactions transaction, int32_t gateValue, int32_t value);
// "+5", "-3", "x2", "÷2", as the gate's label reads.
std::string GateText(const PuzzleGate& gate);

// Reads the puzzle of the active scene of a runtime that has loaded it (its components built, the first
// frame not needed). Returns false with the reason when the scene is not a puzzle the solver can read
// (no route, a route without its pads or mover, a shape it does not know).
bool ReadPuzzle(const np::Runtime& runtime, PuzzleModel& out, std::string& error);

} // namespace game::solver
