/*
 * Holds the geometry and the rules of a level apart from the scene: grid to world and back, the
 * area a piece covers, the piece under a point, and whether the level is valid. A PieceRef names a
 * piece by kind and list index; PositionOf and FootprintOf turn it into a place and a shape, on
 * which both picking and the board-edge test rest. The checks return the first problem as text, or
 * an empty string when there is none. The functions keep no state and leave the model unchanged.
 */
#include "game/editor/LevelModel.h"

#include <algorithm>
#include <cmath>

namespace game::editor {

np::Vec3 WorldOf(GridPoint p, float height) {
    return {float(p.x) * GRID_STEP, height, float(p.z) * GRID_STEP};
}

GridPoint SnapToGrid(float x, float z) {
    auto snap = [](float v) {
        if (!std::isfinite(v)) return 0;
        // Halves round away from zero: 2.5 steps become 3, and -2.5 become -3.
        const float steps = std::round(v / GRID_STEP);
        // Bounded before the cast so that a far-off point cannot overflow. This is not the board's
        // edge, which CheckLevel tests.
        return int32_t(std::clamp(steps, -1000.0f, 1000.0f));
    };
    return {snap(x), snap(z)};
}

// Turns count in eighths of a circle: 3 gives 135 degrees.
float TurnDegrees(int32_t turn) {
    return float(turn) * 45.0f;
}

namespace {

// The turned rectangle's axes on the board, (x, z), as the engine turns an object's right and forward.
void Axes(float degrees, np::Vec2& across, np::Vec2& along) {
    const np::Quat q = np::AngleAxis(degrees, np::axis::Up);
    const np::Vec3 r = q * np::axis::Right, f = q * np::axis::Forward;
    across = {r.x, r.z};
    along = {f.x, f.z};
}

} // namespace

// Measures the point along the shape's own turned axes. For an unturned box with halves 1 and
// 0.25, an offset of (0.9, 0.2) is inside; (0.9, 0.3) is outside, but a slack of 0.2 takes it in.
bool Footprint::Contains(np::Vec2 point, float slack) const {
    const np::Vec2 d = point - center;
    // A round shape uses half.x alone as its radius, and its turn does not matter.
    if (round) return glm::length(d) <= half.x + slack;
    np::Vec2 across, along;
    Axes(degrees, across, along);
    return std::fabs(glm::dot(d, across)) <= half.x + slack &&
           std::fabs(glm::dot(d, along)) <= half.y + slack;
}

void Footprint::Bounds(np::Vec2& min, np::Vec2& max) const {
    if (round) {
        min = center - np::Vec2(half.x);
        max = center + np::Vec2(half.x);
        return;
    }
    np::Vec2 across, along;
    Axes(degrees, across, along);
    // Adds what both turned axes contribute to x and to z. At 45 degrees, halves of 1 and 0.2 give
    // 0.707 * 1.2, about 0.85, in each direction.
    const np::Vec2 extent = glm::abs(across) * half.x + glm::abs(along) * half.y;
    min = center - extent;
    max = center + extent;
}

// Tests the upright box around the shape, so a turned piece must fit with its corners; touching
// the edge is allowed.
bool OnBoard(const Footprint& f) {
    np::Vec2 min, max;
    f.Bounds(min, max);
    // A hair of tolerance: a turned box's corners come out of floating point.
    constexpr float E = 1e-4f;
    return min.x >= BoardArea::MIN_X - E && max.x <= BoardArea::MAX_X + E && min.y >= BoardArea::MIN_Z - E &&
           max.y <= BoardArea::MAX_Z + E;
}

bool TargetAbove(const RoutePiece& route) {
    // Where the shipped levels have it, unless the number would stand over the board's top edge.
    constexpr float LABEL_HALF_HEIGHT = 0.4f;
    // The label's half height is included, so the whole number has to fit under the top edge and
    // not just its middle.
    return WorldOf(route.end).z + float(TARGET_OFFSET_TENTHS) / 10 + LABEL_HALF_HEIGHT <= BoardArea::MAX_Z;
}

np::Vec2 TargetLabelPoint(const RoutePiece& route) {
    const np::Vec3 end = WorldOf(route.end);
    const float offset = float(TARGET_OFFSET_TENTHS) / 10;
    // Without room above, the label goes the same distance below the end pad.
    return {end.x, TargetAbove(route) ? end.z + offset : end.z - offset};
}

// The piece must exist: PositionOf tolerates a missing one, but the gate and wall lists are
// indexed here unchecked.
Footprint FootprintOf(const LevelModel& model, const PieceRef& piece) {
    Footprint f;
    const GridPoint at = PositionOf(model, piece);
    const np::Vec3 w = WorldOf(at);
    f.center = {w.x, w.z};
    switch (piece.kind) {
    case PieceKind::Route:
        f.round = true;
        f.half = {PAD_RADIUS, PAD_RADIUS};
        break;
    case PieceKind::Coin:
        f.round = true;
        f.half = {COIN_RADIUS, COIN_RADIUS};
        break;
    case PieceKind::Gate: {
        const GatePiece& g = model.gates[size_t(piece.index)];
        // Width counts grid steps, so a gate of width 3 reaches 1.5 steps to either side of its
        // centre.
        f.half = {float(g.width) * GRID_STEP / 2, GATE_DEPTH / 2};
        f.degrees = TurnDegrees(g.turn);
        break;
    }
    case PieceKind::Wall: {
        const WallPiece& wall = model.walls[size_t(piece.index)];
        // The other way round from a gate: a wall's length runs along its forward axis and its
        // thickness across.
        f.half = {WALL_THICKNESS / 2, float(wall.length) * GRID_STEP / 2};
        f.degrees = TurnDegrees(wall.turn);
        break;
    }
    }
    return f;
}

namespace {

bool InRange(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

std::string PieceName(const PieceRef& p) {
    // Players count from 1, so index 0 reads "route 1".
    const std::string n = std::to_string(p.index + 1);
    switch (p.kind) {
    case PieceKind::Route:
        return std::string("route ") + n + (p.part == RoutePart::Start ? "'s start pad" : "'s end pad");
    case PieceKind::Gate:
        return "gate " + n;
    case PieceKind::Wall:
        return "wall " + n;
    case PieceKind::Coin:
        return "coin " + n;
    }
    return "a piece";
}

// One UTF-8 sequence at `at`; its length, or 0 when it is not a well-formed one.
size_t Utf8Length(const std::string& s, size_t at, uint32_t& code) {
    const unsigned char c = static_cast<unsigned char>(s[at]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so 2 bytes. A continuation byte in
    // this place matches nothing and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (n == 0 || at + n > s.size()) return 0;
    code = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[at + k]);
        if ((d >> 6) != 2) return 0;
        // Each further byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (d & 0x3f);
    }
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses a code written longer than needed, such as C0 AF for 0x2F, which lies below the
    // 2-byte minimum of 0x80. Surrogates and codes past the Unicode range fail too.
    if (code < smallest[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return n;
}

} // namespace

std::string CheckName(const std::string& name) {
    // The limit counts bytes, so accented letters use it up faster than plain ones.
    if (name.size() > size_t(LevelLimits::MAX_NAME_BYTES))
        return "the name is longer than " + std::to_string(LevelLimits::MAX_NAME_BYTES) + " bytes";
    bool blank = true;
    for (size_t at = 0; at < name.size();) {
        uint32_t code = 0;
        const size_t n = Utf8Length(name, at, code);
        if (n == 0) return "the name is not valid UTF-8 text";
        if (code < 0x20 || (code >= 0x7f && code < 0xa0)) return "the name holds a control character";
        // One character other than the plain space is enough for a name. An empty string never
        // enters the loop and stays blank.
        if (code != ' ') blank = false;
        at += n;
    }
    if (blank) return "the name is empty";
    return {};
}

std::string CheckLevel(const LevelModel& model) {
    if (std::string e = CheckName(model.name); !e.empty()) return e;
    if (model.routes.size() > size_t(LevelLimits::MAX_ROUTES))
        return "more than " + std::to_string(LevelLimits::MAX_ROUTES) + " routes";
    if (model.gates.size() > size_t(LevelLimits::MAX_GATES))
        return "more than " + std::to_string(LevelLimits::MAX_GATES) + " gates";
    if (model.walls.size() > size_t(LevelLimits::MAX_WALLS))
        return "more than " + std::to_string(LevelLimits::MAX_WALLS) + " walls";
    if (model.coins.size() > size_t(LevelLimits::MAX_COINS))
        return "more than " + std::to_string(LevelLimits::MAX_COINS) + " coins";
    // One slot per colour, which works because there are as many colours as routes allowed.
    bool used[LevelLimits::MAX_ROUTES] = {};
    for (size_t i = 0; i < model.routes.size(); ++i) {
        const RoutePiece& r = model.routes[i];
        const std::string which = "route " + std::to_string(i + 1);
        const int32_t c = int32_t(r.color);
        // Must come before the lookup in used, which this colour number indexes.
        if (!InRange(c, 0, LevelLimits::MAX_ROUTES - 1)) return which + ": no such colour";
        if (used[c]) return which + ": a second " + ColorName(r.color) + " route";
        used[c] = true;
        if (!InRange(r.startValue, -LevelLimits::MAX_VALUE, LevelLimits::MAX_VALUE) ||
            !InRange(r.targetValue, -LevelLimits::MAX_VALUE, LevelLimits::MAX_VALUE))
            return which + ": its numbers must lie from -" + std::to_string(LevelLimits::MAX_VALUE) + " to " +
                   std::to_string(LevelLimits::MAX_VALUE);
        if (r.start == r.end) return which + ": its start and end pads are on one spot";
    }
    for (size_t i = 0; i < model.gates.size(); ++i) {
        const GatePiece& g = model.gates[i];
        const std::string which = "gate " + std::to_string(i + 1);
        if (!InRange(int32_t(g.operation), 0, 3)) return which + ": no such operation";
        if (!InRange(g.operand, -LevelLimits::MAX_OPERAND, LevelLimits::MAX_OPERAND))
            return which + ": its number must lie from -" + std::to_string(LevelLimits::MAX_OPERAND) +
                   " to " + std::to_string(LevelLimits::MAX_OPERAND);
        // The other operations accept 0 as their number.
        if (g.operation == Transactions::DIV && g.operand == 0) return which + ": it divides by 0";
        if (!InRange(g.width, LevelLimits::MIN_GATE_WIDTH, LevelLimits::MAX_GATE_WIDTH))
            return which + ": its width is out of range";
        if (!InRange(g.turn, 0, LevelLimits::TURNS - 1)) return which + ": its turn is out of range";
    }
    for (size_t i = 0; i < model.walls.size(); ++i) {
        const WallPiece& w = model.walls[i];
        const std::string which = "wall " + std::to_string(i + 1);
        if (!InRange(w.length, LevelLimits::MIN_WALL_LENGTH, LevelLimits::MAX_WALL_LENGTH))
            return which + ": its length is out of range";
        if (!InRange(w.turn, 0, LevelLimits::TURNS - 1)) return which + ": its turn is out of range";
    }
    // Comes last because the footprints are computed from widths, lengths and turns that have
    // passed their range checks by now. A centre on the grid is not enough: the whole shape has to
    // fit.
    for (const PieceRef& p : AllPieces(model)) {
        const GridPoint at = PositionOf(model, p);
        if (!InRange(at.x, LevelLimits::MIN_X, LevelLimits::MAX_X) ||
            !InRange(at.z, LevelLimits::MIN_Z, LevelLimits::MAX_Z) || !OnBoard(FootprintOf(model, p)))
            return PieceName(p) + " is off the board";
    }
    return {};
}

std::string CheckPlayable(const LevelModel& model) {
    if (std::string e = CheckLevel(model); !e.empty()) return e;
    // CheckLevel accepts a level without routes, so one can be edited and saved before it can be
    // played.
    if (model.routes.empty()) return "the level has no route";
    return {};
}

// The order matters to PieceAt, which reads the list from its end: pads of routes first, then
// coins, gates and walls. A route gives two entries, one for each pad.
std::vector<PieceRef> AllPieces(const LevelModel& model) {
    std::vector<PieceRef> out;
    for (size_t i = 0; i < model.walls.size(); ++i) out.push_back({PieceKind::Wall, int32_t(i)});
    for (size_t i = 0; i < model.gates.size(); ++i) out.push_back({PieceKind::Gate, int32_t(i)});
    for (size_t i = 0; i < model.coins.size(); ++i) out.push_back({PieceKind::Coin, int32_t(i)});
    for (size_t i = 0; i < model.routes.size(); ++i) {
        out.push_back({PieceKind::Route, int32_t(i), RoutePart::Start});
        out.push_back({PieceKind::Route, int32_t(i), RoutePart::End});
    }
    return out;
}

bool Exists(const LevelModel& model, const PieceRef& p) {
    // Refused before the cast, which would turn a negative index into a huge one.
    if (p.index < 0) return false;
    const size_t i = size_t(p.index);
    switch (p.kind) {
    case PieceKind::Route:
        return i < model.routes.size();
    case PieceKind::Gate:
        return i < model.gates.size();
    case PieceKind::Wall:
        return i < model.walls.size();
    case PieceKind::Coin:
        return i < model.coins.size();
    }
    return false;
}

GridPoint PositionOf(const LevelModel& model, const PieceRef& p) {
    // A missing piece gives the default point, which a caller cannot tell from a real piece there;
    // ask Exists first where that matters.
    if (!Exists(model, p)) return {};
    const size_t i = size_t(p.index);
    switch (p.kind) {
    case PieceKind::Route:
        return p.part == RoutePart::Start ? model.routes[i].start : model.routes[i].end;
    case PieceKind::Gate:
        return model.gates[i].at;
    case PieceKind::Wall:
        return model.walls[i].at;
    case PieceKind::Coin:
        return model.coins[i].at;
    }
    return {};
}

std::optional<PieceRef> PieceAt(const LevelModel& model, np::Vec2 point, float slack) {
    const std::vector<PieceRef> all = AllPieces(model);
    // The last drawn is on top. A pad is smaller than the gate it may sit on, so it is looked at first;
    // among equals the nearest centre wins.
    std::optional<PieceRef> best;
    float bestDistance = 0;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Footprint f = FootprintOf(model, *it);
        if (!f.Contains(point, slack)) continue;
        const float d = glm::length(point - f.center);
        const bool pad = it->kind == PieceKind::Route || it->kind == PieceKind::Coin;
        const bool bestPad = best && (best->kind == PieceKind::Route || best->kind == PieceKind::Coin);
        // A pad 0.4 from the point beats a gate 0.1 away. Within the same group a piece must be
        // strictly nearer to take over, so on a tie the one met first, later in AllPieces, stays.
        if (!best || (pad && !bestPad) || (pad == bestPad && d < bestDistance)) {
            best = *it;
            bestDistance = d;
        }
    }
    return best;
}

const char* ColorName(LineColor color) {
    switch (color) {
    case LineColor::YELLOW:
        return "yellow";
    case LineColor::GREEN:
        return "green";
    case LineColor::PURPLE:
        return "purple";
    case LineColor::RED:
        return "red";
    case LineColor::BLUE:
        return "blue";
    }
    // Reached for a number outside the enum; CheckLevel refuses such a colour before it asks for a
    // name.
    return "unknown";
}

} // namespace game::editor
