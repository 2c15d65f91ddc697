#pragma once
// Small puzzle boards with answers known by hand, for the solver's tests: held in memory by the unit
// tests, written as scene files and played through the game by the end-to-end tests.
#include "game/solver/Solver.h"

#include <string>
#include <vector>

namespace solver_fixtures {

using namespace game;
using namespace game::solver;

// The search bounded by its node count alone: a busy machine must not turn an answer into "undecided".
inline SolveLimits NodeLimitsOnly() {
    SolveLimits limits;
    limits.seconds = 1e9;
    return limits;
}

inline PuzzleModel Board(const char* name) {
    PuzzleModel m;
    m.name = name;
    m.board = BoardRect::Aligned({0, -0.2f}, {10.4f, 15.6f}); // the levels' board
    return m;
}

inline PuzzleRoute Route(LineColor color, np::Vec2 start, np::Vec2 end, int32_t from, int32_t to) {
    PuzzleRoute r;
    r.color = color;
    r.name = color == LineColor::YELLOW  ? "Yellow route"
             : color == LineColor::GREEN ? "Green route"
                                         : "Route";
    r.start = start;
    r.end = end;
    r.startValue = from;
    r.targetValue = to;
    r.speed = 6; // the route template's
    return r;
}

inline PuzzleGate Gate(Transactions t, int32_t value, np::Vec2 at, np::Vec2 size = {1.6f, 0.6f}) {
    PuzzleGate g;
    g.transaction = t;
    g.value = value;
    g.box = BoardRect::Aligned(at, size);
    g.name = "Gate " + GateText(g);
    return g;
}

inline PuzzleWall Wall(np::Vec2 at, np::Vec2 size) {
    return {BoardRect::Aligned(at, size), false};
}

struct Unsolvable {
    const char* what;
    PuzzleModel model;
    const char* reason; // the reason must contain this
};

inline std::vector<Unsolvable> UnsolvableLevels() {
    std::vector<Unsolvable> out;
    {
        PuzzleModel m = Board("no order");
        m.routes.push_back(Route(LineColor::YELLOW, {0, -6}, {0, 6}, 2, 7));
        m.gates.push_back(Gate(Transactions::ADD, 2, {-2, 0}));
        m.gates.push_back(Gate(Transactions::MUL, 2, {2, 0}));
        out.push_back(
            {"no gate order reaches the target", m,
             "route \"Yellow route\": no order of up to 6 gates takes 2 to 7, not even entering a gate "
             "twice"});
    }
    {
        PuzzleModel m = Board("walled gate");
        m.routes.push_back(Route(LineColor::YELLOW, {0, -6}, {0, 6}, 2, 6));
        m.gates.push_back(Gate(Transactions::MUL, 3, {2, 0}));
        m.gates.push_back(Gate(Transactions::ADD, 1, {-2, 0}));
        // Four walls around the x3 gate.
        m.walls.push_back(Wall({2, 1.2f}, {3, 0.4f}));
        m.walls.push_back(Wall({2, -1.2f}, {3, 0.4f}));
        m.walls.push_back(Wall({0.7f, 0}, {0.4f, 2.8f}));
        m.walls.push_back(Wall({3.3f, 0}, {0.4f, 2.8f}));
        out.push_back({"the gate it needs is walled in", m,
                       "passes a gate that no path reaches without touching a wall (\"Gate x3\")"});
    }
    {
        PuzzleModel m = Board("walled end");
        m.routes.push_back(Route(LineColor::YELLOW, {0, -6}, {0, 5}, 4, 4));
        m.walls.push_back(Wall({0, 6.6f}, {3, 0.4f}));
        m.walls.push_back(Wall({0, 3.4f}, {3, 0.4f}));
        m.walls.push_back(Wall({-1.3f, 5}, {0.4f, 3.6f}));
        m.walls.push_back(Wall({1.3f, 5}, {0.4f, 3.6f}));
        out.push_back({"the end pad is walled in", m, "no path leads from its start pad to its end pad"});
    }
    return out;
}

// A board whose one winning order is known.
struct Ordered {
    const char* what;
    PuzzleModel model;
    std::vector<int> gates; // the winning order
    bool orderMatters;
};

inline std::vector<Ordered> OrderedLevels() {
    std::vector<Ordered> out;
    {
        PuzzleModel m = Board("add then multiply");
        m.routes.push_back(Route(LineColor::YELLOW, {0, -6}, {0, 6}, 2, 10));
        m.gates.push_back(Gate(Transactions::MUL, 2, {1.8f, 2.5f}));
        m.gates.push_back(Gate(Transactions::ADD, 3, {-1.8f, -2}));
        out.push_back({"add 3 then multiply by 2, not the other way", m, {1, 0}, true});
    }
    {
        // Both orders are in reach of the path: the higher gate first, coming back down to the lower.
        PuzzleModel m = Board("multiply then subtract");
        m.routes.push_back(Route(LineColor::YELLOW, {0, -6.5f}, {0, 6.3f}, 4, 5));
        m.gates.push_back(Gate(Transactions::DEC, 3, {-2.2f, -1}));
        m.gates.push_back(Gate(Transactions::MUL, 2, {2.2f, 2}));
        m.gates.push_back(Gate(Transactions::DIV, 2, {0, 3.8f})); // a decoy: 4/2 = 2, 2*2 = 4, 4-3 = 1
        out.push_back({"multiply by 2 then subtract 3, around a wall", m, {1, 0}, true});
        out.back().model.walls.push_back(Wall({0, 0.5f}, {0.4f, 4}));
    }
    return out;
}

// Two routes whose paths must cross; whether one mover must wait for the other.
struct Crossing {
    const char* what;
    PuzzleModel model;
    bool mustWait;
};

inline std::vector<Crossing> CrossingLevels() {
    std::vector<Crossing> out;
    auto two = [](const char* name, np::Vec2 yellowEnd) {
        PuzzleModel m = Board(name);
        m.routes.push_back(Route(LineColor::YELLOW, {-4, -7}, yellowEnd, 1, 1));
        m.routes.push_back(Route(LineColor::GREEN, {4, -7}, {-4, 7}, 1, 1));
        return m;
    };
    // The same length: they would reach the middle together; one mover goes out of its way.
    out.push_back({"they would meet, so a longer path makes one pass later", two("meet", {4, 7}), true});
    // Green reaches the crossing early in its way, yellow late in its own: green is through first.
    out.push_back({"the crossing cannot be avoided, but one passes first", two("pass", {4, -3}), false});
    return out;
}

inline std::string TestName(const char* what) {
    std::string name = what;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

} // namespace solver_fixtures
