// The generator of Generator.h. Sections:
//   [recipes]   what a band and a set of ideas ask for
//   [layout]    pads, the intended gates and their numbers, decoys, walls, coins
//   [rules]     the readability rule
//   [generate]  generate and test
#include "game/solver/Generator.h"

#include "engine/core/Random.h"
#include "game/solver/LevelWriter.h"
#include "game/solver/Motion.h"

#include <algorithm>
#include <cmath>

namespace game::solver {

// ---- [recipes] ----------------------------------------------------------------------------------------

Recipe RecipeForBand(float band, const Ideas& ideas) {
    // Everything below derives from the clamped band. For band 4 with one route: at most two
    // gates, min(5 / 2, 8 - 2) = 2 decoys, 1 + 4 / 4 = 2 walls if walls are asked for, 3 coins,
    // and a score from 3.4 to 4.6.
    band = std::clamp(band, 1.0f, 16.0f);
    Recipe r;
    // LanesFor and COLORS hold four routes at most, so the count is held to that here and again in
    // Lay.
    r.routes = std::clamp(ideas.routes, 1, 4);
    r.maxGates = band < 2.5f ? 1 : band < 5 ? 2 : 3;
    if (r.routes >= 3) r.maxGates = std::min(r.maxGates, 2);
    // One gate fewer than the maximum is allowed, but never none. With two or more routes a single
    // gate each is enough, since the routes together already fill the board.
    r.minGates = std::max(1, r.maxGates - 1);
    if (r.routes >= 2) r.minGates = 1;
    // The board holds about eight gates that a player can still read.
    r.maxDecoys = std::max(0, std::min(int(band + 1) / 2, 8 - r.routes * r.maxGates));
    // ADD must stay first: mustUse below copies everything after it, so addition is always on
    // offer but is never demanded of an answer.
    r.operations = {Transactions::ADD};
    if (ideas.subtract) r.operations.push_back(Transactions::DEC);
    if (ideas.multiply) r.operations.push_back(Transactions::MUL);
    if (ideas.divide) r.operations.push_back(Transactions::DIV);
    r.mustUse.assign(r.operations.begin() + 1, r.operations.end());
    r.walls = ideas.walls ? 1 + int(band) / 4 : 0;
    r.orderMatters = ideas.order;
    // Waiting implies crossing, because a mover is only made to wait where its path meets
    // another's.
    r.crossing = ideas.cross || ideas.wait;
    r.mustWait = ideas.wait;
    r.coins = 2 + int(band) / 4;
    r.minScore = band - BAND_ROOM;
    r.maxScore = band + BAND_ROOM;
    return r;
}

namespace {

// ---- [layout] -----------------------------------------------------------------------------------------

constexpr float START_ROW = -6.5f;
// The target number stands 1.2 beyond its end pad: inside the board's top edge and clear of its rounded
// corners (a fifth of the board's width) on every lane.
constexpr float END_ROW = 5.7f;
// Rows are 2.1 apart and a gate is 0.6 high, so gates in neighbouring rows have 1.5 between them.
constexpr float GATE_ROWS[] = {-4.2f, -2.1f, 0.0f, 2.1f, 4.2f};
constexpr int ROW_COUNT = 5;
// Apply holds every intermediate value to this, and LaidOutClearly holds the start and target
// numbers to it.
constexpr int MAX_NUMBER = 99; // every number a player reads has two digits at most

// Returns one x per route, left to right. The arrays are static, so the pointer stays valid after
// the call. The closest lanes, those of four routes, are 2.2 apart, which just passes the 2.1 that
// LaidOutClearly wants between pads.
const float* LanesFor(int routes) {
    static const float ONE[] = {0};
    static const float TWO[] = {-2.6f, 2.6f};
    static const float THREE[] = {-3.0f, 0, 3.0f};
    static const float FOUR[] = {-3.3f, -1.1f, 1.1f, 3.3f};
    switch (routes) {
    case 1:
        return ONE;
    case 2:
        return TWO;
    case 3:
        return THREE;
    default:
        return FOUR;
    }
}

// The board of the level stage (assets/templates/levelStage.json), where no caller has read it.
const BoardRect STAGE_BOARD = BoardRect::Aligned({0, 0.175f}, {10.4f, 15.75f});

// Indexed by route number, so there must be at least as many colours as the four routes Lay may
// place.
const LineColor COLORS[] = {LineColor::YELLOW, LineColor::GREEN, LineColor::PURPLE, LineColor::RED};

// A mover passes between two pieces this far apart, and a player sees them as two.
constexpr float PIECE_GAP = 0.9f;

// Whether two upright boxes keep `gap` between them along x or along z.
bool BoxesApart(const BoardRect& a, const BoardRect& b, float gap) {
    // The free space along each axis, negative where the boxes overlap on it. One axis with enough
    // space will do. Two gates 1.6 wide in one row with centres 2.6 apart leave 1.0 and pass a gap
    // of 0.9; at 2.4 they leave 0.8 and fail. The sum of half sizes holds only for boxes that are
    // not turned.
    const np::Vec2 d = glm::abs(a.center - b.center) - (a.half + b.half);
    return d.x >= gap || d.y >= gap;
}

// The upper bound of an integer Range is left out, so this gives 1 to 9 for ADD and DEC and 2 to 4
// for MUL and DIV. Multiplying or dividing by 1 would change nothing, and 9 is the largest operand
// LaidOutClearly accepts.
int32_t Operand(np::Random& rng, Transactions t) {
    switch (t) {
    case Transactions::ADD:
    case Transactions::DEC:
        return rng.Range(1, 10);
    case Transactions::MUL:
    case Transactions::DIV:
        return rng.Range(2, 5);
    }
    return 1;
}

// The orders are indices into model.gates, so a gate may be appended later but none before it
// removed or moved. Lay keeps to this by popping only the gate it has just pushed.
struct Candidate {
    PuzzleModel model;
    std::vector<std::vector<int>> intended; // per route, the gate order its target was worked out from
};

// The name is built from the gate's own operation and value, so both must be set before GateText
// is called.
PuzzleGate MakeGate(Transactions t, int32_t value, np::Vec2 at, float width) {
    PuzzleGate g;
    g.transaction = t;
    g.value = value;
    g.box = BoardRect::Aligned(at, {width, 0.6f});
    g.name = "Gate " + GateText(g);
    return g;
}

// Checks a box only against the gates placed so far and the board's edge. Pads are left to
// LaidOutClearly, which sees the finished layout.
bool GateFits(const PuzzleModel& m, const BoardRect& box) {
    for (const PuzzleGate& g : m.gates) {
        if (!BoxesApart(box, g.box, PIECE_GAP)) return false;
        // Gates one above the other leave a way in between that only a careful finger finds: a
        // gate's column keeps a row free above and below it.
        const bool sameColumn =
            std::fabs(box.center.x - g.box.center.x) < box.half.x + g.box.half.x + PIECE_GAP;
        // Two gates 1.6 wide share a column when their centres are less than 0.8 + 0.8 + 0.9 = 2.5
        // apart in x. Neighbouring rows, 2.1 apart, are then refused, while rows 4.2 apart pass.
        if (sameColumn && std::fabs(box.center.y - g.box.center.y) < 3.0f) return false;
    }
    // The board is drawn in by 0.35 a side, a little more than the 0.3 LaidOutClearly asks for, so
    // rounding does not make a gate pass here and fail there. All four corners must lie inside.
    const BoardRect inner{m.board.center, m.board.u, m.board.v, m.board.half - np::Vec2(0.35f)};
    const np::Vec2 corner = box.half;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            if (!inner.Contains(box.center + np::Vec2(sx * corner.x, sy * corner.y))) return false;
    return true;
}

// Numbers along an order: every one readable, no division with a remainder.
bool Apply(const PuzzleModel& m, const std::vector<int>& order, int32_t start, int32_t& out) {
    // The range is checked after each gate, not just at the end: 60 times 2 is refused at 120 even
    // if a later division would bring it back. The zero test comes before the remainder, which
    // would otherwise divide by zero. `out` is written only on success.
    int32_t v = start;
    for (int g : order) {
        const PuzzleGate& gate = m.gates[size_t(g)];
        if (gate.transaction == Transactions::DIV && (gate.value == 0 || v % gate.value != 0)) return false;
        v = ApplyGate(gate.transaction, gate.value, v);
        if (v < 0 || v > MAX_NUMBER) return false;
    }
    out = v;
    return true;
}

// Fills the candidate from scratch, in the order pads, intended gates, decoys, walls, coins. False
// means an intended gate found no place or a route came back to its start value; decoys, walls and
// coins that do not fit are simply left out. The order and number of draws from rng are part of
// the result: one draw more or less changes the level a seed gives.
bool Lay(const Recipe& recipe, const BoardRect& board, np::Random& rng, Candidate& c) {
    PuzzleModel& m = c.model;
    m = PuzzleModel{};
    m.board = board;
    const int routes = std::clamp(recipe.routes, 1, 4);
    const float* lanes = LanesFor(routes);
    std::vector<int> ends(static_cast<size_t>(routes));
    for (int i = 0; i < routes; ++i) ends[size_t(i)] = i;
    if (recipe.crossing && routes >= 2) {
        // Two neighbouring routes trade ends: their paths must cross.
        const int a = rng.Range(0, routes - 1);
        // With three routes `a` is 0 or 1, so a + 1 stays in range. For a = 0 the ends become 1,
        // 0, 2, and the first two routes change sides.
        std::swap(ends[size_t(a)], ends[size_t(a + 1)]);
    }
    // A lone route has its start and end moved separately, each by -2.6 to 2.6 in steps of 1.3, so
    // that it does not always run straight up the middle. Several routes stay on their lanes,
    // which keeps their pads apart.
    const float shift = routes == 1 ? float(rng.Range(-2, 3)) * 1.3f : 0.0f;
    const float endShift = routes == 1 ? float(rng.Range(-2, 3)) * 1.3f : 0.0f;
    for (int i = 0; i < routes; ++i) {
        PuzzleRoute r;
        r.color = COLORS[i];
        r.name = RouteName(r.color);
        r.start = {lanes[i] + shift, START_ROW};
        r.end = {lanes[ends[size_t(i)]] + endShift, END_ROW};
        r.speed = 6;
        r.startValue = rng.Range(1, 10);
        m.routes.push_back(r);
    }

    // Each route's intended gates, one to a row, near its way from start to end.
    c.intended.assign(size_t(routes), {});
    // Works through the routes one after another against one shared list of gates, so a later
    // route has to fit round the gates of the earlier ones.
    for (int i = 0; i < routes; ++i) {
        PuzzleRoute& r = m.routes[size_t(i)];
        std::vector<int> rows;
        for (int k = 0; k < ROW_COUNT; ++k) rows.push_back(k);
        // A Fisher-Yates shuffle: the bound k + 1 lets an entry stay where it is, which keeps
        // every order equally likely.
        for (int k = ROW_COUNT - 1; k > 0; --k) std::swap(rows[size_t(k)], rows[size_t(rng.Range(0, k + 1))]);
        // The + 1 makes the maximum itself possible, and the inner max keeps the range valid for a
        // recipe whose minimum is above its maximum.
        const int gates =
            rng.Range(std::max(1, recipe.minGates), std::max(recipe.minGates, recipe.maxGates) + 1);
        // Keeps the first few shuffled rows. Each is used once, so a route has no more gates than
        // there are rows.
        rows.resize(size_t(std::min(gates, ROW_COUNT)));
        // Up the board in order, unless order is the point: then the rows come as they fell.
        if (!recipe.orderMatters) std::sort(rows.begin(), rows.end());
        int32_t value = r.startValue;
        for (int row : rows) {
            bool placed = false;
            for (int tries = 0; tries < 30 && !placed; ++tries) {
                const float z = GATE_ROWS[row];
                // How far up the way the row lies. Row 0 gives 6.5 / 12.2, about 0.53, so a route
                // from x = -2.6 to 2.6 is near x = 0.17 there, and the gate is scattered round
                // that point.
                const float t = (z - START_ROW) / (END_ROW - START_ROW);
                const float along = r.start.x + (r.end.x - r.start.x) * t;
                const float spread = routes == 1 ? 3.6f : 1.4f;
                const float x = std::round((along + rng.Range(-spread, spread)) / 0.1f) * 0.1f;
                // A lone route gets a wide gate about one time in four. With more routes the test
                // stops early and draws nothing.
                const float width = routes == 1 && rng.Range(0, 4) == 0 ? 2.4f : 1.6f;
                const Transactions op =
                    recipe.operations[size_t(rng.Range(0, int(recipe.operations.size())))];
                const PuzzleGate g = MakeGate(op, Operand(rng, op), {x, z}, width);
                if (!GateFits(m, g.box)) continue;
                int32_t next = 0;
                // Apply looks gates up by index, so the gate must be in the model before it can be
                // tried, and is taken out again if it fails. A gate that leaves the number as it
                // was, such as 0 times 3, is refused too, since passing it would mean nothing.
                m.gates.push_back(g);
                if (!Apply(m, {int(m.gates.size()) - 1}, value, next) || next == value) {
                    m.gates.pop_back();
                    continue;
                }
                value = next;
                c.intended[size_t(i)].push_back(int(m.gates.size()) - 1);
                placed = true;
            }
            // After 30 failed tries the whole candidate is given up: the target is worked out gate
            // by gate, and one gate fewer could fall below the recipe's minimum.
            if (!placed) return false;
        }
        // Gates that cancel out, such as +3 and then -3, would make the target equal the start,
        // and the route could be won without any gate.
        if (value == r.startValue) return false;
        r.targetValue = value;
    }

    // Decoys, with the operations of the recipe, anywhere they fit.
    const int decoys = rng.Range(0, recipe.maxDecoys + 1);
    // Decoys go behind the intended gates in the list, so the indices in `intended` stay good. One
    // that finds no place in 30 tries is dropped. Their effect on the numbers is not looked at
    // here; the solver sees them as gates like any other.
    for (int d = 0; d < decoys; ++d) {
        for (int tries = 0; tries < 30; ++tries) {
            const float z = GATE_ROWS[rng.Range(0, ROW_COUNT)];
            const float x = std::round(rng.Range(-3.8f, 3.8f) / 0.1f) * 0.1f;
            const Transactions op = recipe.operations[size_t(rng.Range(0, int(recipe.operations.size())))];
            const PuzzleGate g = MakeGate(op, Operand(rng, op), {x, z}, 1.6f);
            if (!GateFits(m, g.box)) continue;
            m.gates.push_back(g);
            break;
        }
    }

    // Walls across the straight way between two steps of an intended order, so the path must go round.
    for (int w = 0; w < recipe.walls; ++w) {
        for (int tries = 0; tries < 30; ++tries) {
            const size_t route = size_t(rng.Range(0, routes));
            std::vector<np::Vec2> stops{m.routes[route].start};
            for (int g : c.intended[route]) stops.push_back(m.gates[size_t(g)].box.center);
            stops.push_back(m.routes[route].end);
            // There is one leg fewer than there are stops: two gates give four stops and three
            // legs, and leg + 1 is always a valid stop.
            const size_t leg = size_t(rng.Range(0, int(stops.size()) - 1));
            const np::Vec2 a = stops[leg], b = stops[leg + 1];
            const np::Vec2 mid = a + (b - a) * rng.Range(0.35f, 0.65f);
            // A leg that runs mostly up the board gets a wall lying sideways, and a sideways leg
            // an upright one, so that the wall stands in the way.
            const bool across = std::fabs(b.y - a.y) >= std::fabs(b.x - a.x);
            const float length = rng.Range(2.2f, 4.0f);
            const np::Vec2 size = across ? np::Vec2(length, 0.4f) : np::Vec2(0.4f, length);
            const np::Vec2 at = {std::round(mid.x / 0.1f) * 0.1f, std::round(mid.y / 0.1f) * 0.1f};
            // The wall is added first because LaidOutClearly judges the whole model. If it
            // refuses, the wall comes off again and another route, leg and length are drawn.
            m.walls.push_back({BoardRect::Aligned(at, size), false});
            std::string why;
            if (LaidOutClearly(m, why)) break;
            m.walls.pop_back();
        }
    }

    // Coins along the intended ways, where they fit.
    for (int k = 0; k < recipe.coins; ++k) {
        for (int tries = 0; tries < 20; ++tries) {
            const size_t route = size_t(rng.Range(0, routes));
            std::vector<np::Vec2> stops{m.routes[route].start};
            for (int g : c.intended[route]) stops.push_back(m.gates[size_t(g)].box.center);
            stops.push_back(m.routes[route].end);
            const size_t leg = size_t(rng.Range(0, int(stops.size()) - 1));
            // Always the middle of a leg, so the tries differ only in route and leg. A second coin
            // on the same leg would lie on the first and is refused: one route with two gates has
            // room for three coins at most.
            const np::Vec2 p = stops[leg] + (stops[leg + 1] - stops[leg]) * 0.5f;
            m.coins.push_back({{std::round(p.x / 0.1f) * 0.1f, std::round(p.y / 0.1f) * 0.1f}, 0.4f});
            std::string why;
            if (LaidOutClearly(m, why)) break;
            m.coins.pop_back();
        }
    }
    return true;
}

} // namespace

// ---- [rules] ------------------------------------------------------------------------------------------

bool LaidOutClearly(const PuzzleModel& m, std::string& why) {
    // SignedDistance is negative inside the board, so `inside` asks that a point lie at least r in
    // from the edge. The checks stop at the first fault, and `why` is written only then.
    const BoardRect& board = m.board;
    auto inside = [&](np::Vec2 p, float r) { return board.SignedDistance(p) <= -r; };
    std::vector<np::Vec2> pads;
    for (const PuzzleRoute& r : m.routes) {
        pads.push_back(r.start);
        pads.push_back(r.end);
        if (!inside(r.start, r.padRadius + 0.2f) || !inside(r.end, r.padRadius + 0.2f)) {
            why = RouteName(r.color) + " has a pad off the board";
            return false;
        }
        // Two characters at most: from -9 to 99.
        for (int32_t n : {r.startValue, r.targetValue})
            if (n < -9 || n > MAX_NUMBER) {
                why = RouteName(r.color) + " shows a number too long to read: " + std::to_string(n);
                return false;
            }
    }
    // Starts and ends are in one list, so the two pads of one route are held apart as well as
    // those of different routes.
    for (size_t i = 0; i < pads.size(); ++i)
        for (size_t j = i + 1; j < pads.size(); ++j)
            if (glm::length(pads[i] - pads[j]) < 2.1f) {
                why = "two pads overlap";
                return false;
            }
    // Takes 0.8 for the pad itself and `gap` beyond it. It reads `pads` by reference, so it
    // belongs after the loop that fills them.
    auto clearOfPads = [&](const BoardRect& box, bool round, float gap) {
        for (np::Vec2 p : pads)
            if (ShapeDistance(box, round, p) < 0.8f + gap) return false;
        return true;
    };
    for (const PuzzleGate& g : m.gates) {
        if (!inside(g.box.center, 0) || board.SignedDistance(g.box.center + g.box.half) > -0.3f ||
            board.SignedDistance(g.box.center - g.box.half) > -0.3f) {
            why = g.name + " runs off the board";
            return false;
        }
        // The pad's centre must be 0.8 + 0.6 = 1.4 from the gate's box. A gate in the row at 4.2
        // straight below an end pad at 5.7 has 5.7 - 4.2 - 0.3 = 1.2 and is refused.
        if (!clearOfPads(g.box, false, 0.6f)) {
            why = g.name + " lies on a pad";
            return false;
        }
        if (g.value < -9 || g.value > 9) {
            why = g.name + " has an operand too long for its label";
            return false;
        }
    }
    for (size_t i = 0; i < m.gates.size(); ++i)
        for (size_t j = i + 1; j < m.gates.size(); ++j)
            if (!BoxesApart(m.gates[i].box, m.gates[j].box, PIECE_GAP)) {
                why = m.gates[i].name + " and " + m.gates[j].name + " overlap";
                return false;
            }
    for (const PuzzleWall& w : m.walls) {
        if (board.SignedDistance(w.box.center + w.box.half) > -0.3f ||
            board.SignedDistance(w.box.center - w.box.half) > -0.3f) {
            why = "a wall runs off the board";
            return false;
        }
        if (!clearOfPads(w.box, w.round, 0.6f)) {
            why = "a wall lies on a pad";
            return false;
        }
        for (const PuzzleGate& g : m.gates)
            if (!BoxesApart(w.box, g.box, PIECE_GAP)) {
                why = "a wall lies on " + g.name;
                return false;
            }
    }
    for (size_t i = 0; i < m.walls.size(); ++i)
        for (size_t j = i + 1; j < m.walls.size(); ++j)
            if (!BoxesApart(m.walls[i].box, m.walls[j].box, PIECE_GAP)) {
                why = "two walls overlap";
                return false;
            }
    // A coin of radius 0.4 must be more than 0.8 from a gate or wall, and more than 1.2 from
    // another coin's centre. Comparing only with earlier coins covers each pair once.
    for (size_t i = 0; i < m.coins.size(); ++i) {
        const PuzzleCoin& c = m.coins[i];
        const BoardRect dot = BoardRect::Aligned(c.at, np::Vec2(2 * c.radius));
        bool clear = inside(c.at, c.radius + 0.2f) && clearOfPads(dot, true, 0.2f);
        for (const PuzzleGate& g : m.gates) clear = clear && g.box.SignedDistance(c.at) > c.radius + 0.4f;
        for (const PuzzleWall& w : m.walls)
            clear = clear && ShapeDistance(w.box, w.round, c.at) > c.radius + 0.4f;
        for (size_t j = 0; j < i; ++j)
            clear = clear && glm::length(m.coins[j].at - c.at) > 2 * c.radius + 0.4f;
        if (!clear) {
            why = "a coin lies on another piece";
            return false;
        }
    }
    return true;
}

// ---- [generate] ---------------------------------------------------------------------------------------

Generated Generate(const Recipe& recipe, uint64_t seed, const GenerateOptions& options) {
    Generated out;
    std::string lastWhy = "no candidate could be laid out";
    // Each attempt's seed is the caller's seed times 1000003 plus the attempt number, so with
    // fewer attempts than that, seeds 1 and 2 do not run through the same candidates.
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        out.attempts = attempt + 1;
        // One generator per attempt, so that an attempt depends on the seed and its number alone.
        np::Random rng(seed * 1000003ULL + uint64_t(attempt));
        Candidate c;
        // A failed layout leaves lastWhy alone, so the reason reported comes from the last
        // candidate that got further.
        if (!Lay(recipe, options.board.value_or(STAGE_BOARD), rng, c)) continue;
        std::string why;
        if (!LaidOutClearly(c.model, why)) {
            lastWhy = why;
            continue;
        }
        // The search runs only on layouts that passed the rule. Its limits decide the outcome too:
        // a candidate it cannot settle within them is passed over like an unsolvable one.
        SolveResult r = Solve(c.model, options.limits);
        if (r.status != SolveStatus::Solved) {
            lastWhy = r.reason;
            continue;
        }
        // The solver may find a shorter way than the intended one. Drawing i is compared with
        // intended order i, so both lists must follow the model's routes. A route laid with one
        // gate is only asked for one, even when the recipe's minimum is two.
        bool hardEnough = true;
        for (size_t i = 0; i < r.drawings.size(); ++i)
            if (r.drawings[i].gates.size() <
                std::min(c.intended[i].size(), size_t(std::max(1, recipe.minGates))))
                hardEnough = false;
        if (!hardEnough) {
            lastWhy = "a route wins through fewer gates than its recipe asks";
            continue;
        }
        // The operations are looked for over all routes together: with DEC and MUL to teach, one
        // route may use the first and another the second.
        bool usesAll = true;
        for (Transactions t : recipe.mustUse) {
            bool used = false;
            for (const RouteDrawing& drawing : r.drawings)
                for (int g : drawing.gates) used = used || c.model.gates[size_t(g)].transaction == t;
            usesAll = usesAll && used;
        }
        if (!usesAll) {
            lastWhy = "the answer leaves out an operation the recipe teaches";
            continue;
        }
        // Order, crossing and waiting must show up when the recipe asks for them. Only waiting is
        // also refused when it was not asked for; an unasked crossing or order is let through.
        const Difficulty& d = r.difficulty;
        bool anyOrder = false;
        for (const RouteMeasures& m : d.routes) anyOrder = anyOrder || m.orderMatters;
        if ((recipe.orderMatters && !anyOrder) || (recipe.crossing && !d.mustCross) ||
            (recipe.mustWait && !d.mustWait) || (!recipe.mustWait && d.mustWait)) {
            lastWhy = "the solution does not ask for the recipe's ideas";
            continue;
        }
        if (d.score < recipe.minScore || d.score > recipe.maxScore) {
            lastWhy = "difficulty " + std::to_string(d.score) + " is outside the band";
            continue;
        }
        // The caller's checks come last, so they run only on candidates that meet everything else
        // in the recipe.
        if (options.readable && !options.readable(c.model, why)) {
            lastWhy = "the layout check: " + why;
            continue;
        }
        if (options.prove && !options.prove(c.model, r, why)) {
            lastWhy = "the replay: " + why;
            continue;
        }
        // Marked as proven only when the caller gave a replay, which must have passed to get here.
        r.proven = bool(options.prove);
        out.found = true;
        out.model = c.model;
        out.result = r;
        return out;
    }
    // `found` is still false and the model empty here; `attempts` holds the number tried.
    out.why = lastWhy;
    return out;
}

} // namespace game::solver
