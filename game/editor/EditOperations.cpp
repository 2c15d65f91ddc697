/*
 * Edits a level model by trying each change on a copy and moving the copy back once CheckLevel
 * answers with nothing to object to; deletion is the exception and works on the model directly.
 * Value and move operations go through Apply, which also refuses a change that alters nothing.
 * Adding goes through Place, which tries grid points outwards until the new piece fits.
 * EditHistory is separate: nothing here records into it, so the caller must hand it the model from
 * before a successful edit.
 */
#include "game/editor/EditOperations.h"

#include <algorithm>
#include <cstdlib>

namespace game::editor {

namespace {

// Makes a change on a copy and keeps it only if it changed something and the level is still sound:
// the one rule that keeps every operation from leaving a piece off the board or a value out of range.
template <class Change>
bool Apply(LevelModel& model, Change&& change) {
    // The change gets the copy, so one that fails halfway needs no undoing.
    LevelModel next = model;
    if (!change(next)) return false;
    // An edit without effect counts as refused, so a false result does not always mean the level
    // would have become invalid.
    if (next == model || !CheckLevel(next).empty()) return false;
    model = std::move(next);
    return true;
}

// Compares the boxes that Bounds gives, not the exact shapes, so a turned piece claims its whole
// box. The comparisons are strict: a box ending at x = 1 and one starting at x = 1 touch but do
// not overlap.
bool Overlaps(const Footprint& a, const Footprint& b) {
    np::Vec2 amin, amax, bmin, bmax;
    a.Bounds(amin, amax);
    b.Bounds(bmin, bmax);
    return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y;
}

// The grid points around `near`, nearest first (ties in a fixed order, so placing is repeatable).
std::vector<GridPoint> Around(GridPoint near) {
    // Holds board points only, even when `near` itself lies outside the limits.
    std::vector<GridPoint> out;
    for (int32_t z = LevelLimits::MIN_Z; z <= LevelLimits::MAX_Z; ++z)
        for (int32_t x = LevelLimits::MIN_X; x <= LevelLimits::MAX_X; ++x) out.push_back({x, z});
    // The squared distance sorts the same way as the real one and stays in whole numbers: from {0,
    // 0}, the point {1, 1} costs 2 and comes before {2, 0}, which costs 4.
    auto cost = [near](GridPoint p) {
        const int32_t dx = p.x - near.x, dz = p.z - near.z;
        return dx * dx + dz * dz;
    };
    // A stable sort keeps the scan order among equal costs, lower z first and then lower x. Around
    // {0, 0} the four points of cost 1 come as {0, -1}, {-1, 0}, {1, 0}, {0, 1}.
    std::stable_sort(out.begin(), out.end(), [&](GridPoint a, GridPoint b) { return cost(a) < cost(b); });
    return out;
}

// Puts the last piece of a kind at the free point nearest `near`: on the board and clear of every other
// piece. A board too full for that takes the nearest point on the board.
std::optional<PieceRef> Place(LevelModel& model, PieceRef piece, GridPoint near) {
    // Each trial writes the point into the model itself, because FootprintOf reads the piece from
    // there. When no point fits, the piece is left at the last one tried, so callers pass a copy
    // they can throw away.
    auto setAt = [&](LevelModel& m, GridPoint p) {
        switch (piece.kind) {
        case PieceKind::Route:
            (piece.part == RoutePart::Start ? m.routes[size_t(piece.index)].start
                                            : m.routes[size_t(piece.index)].end) = p;
            break;
        case PieceKind::Gate:
            m.gates[size_t(piece.index)].at = p;
            break;
        case PieceKind::Wall:
            m.walls[size_t(piece.index)].at = p;
            break;
        case PieceKind::Coin:
            m.coins[size_t(piece.index)].at = p;
            break;
        }
    };
    std::optional<GridPoint> fallback;
    for (GridPoint p : Around(near)) {
        setAt(model, p);
        const Footprint mine = FootprintOf(model, piece);
        if (!OnBoard(mine)) continue;
        // Points come nearest first, so the first one on the board is also the best fallback,
        // whether or not it is clear.
        if (!fallback) fallback = p;
        bool clear = true;
        for (const PieceRef& other : AllPieces(model))
            if (!(other == piece) && Overlaps(mine, FootprintOf(model, other))) {
                clear = false;
                break;
            }
        if (clear) return piece;
    }
    // No grid point holds the piece within the board at all, which is different from a board that
    // is merely crowded.
    if (!fallback) return std::nullopt;
    setAt(model, *fallback);
    return piece;
}

template <class Piece, class Add>
std::optional<PieceRef> AddPiece(LevelModel& model, std::vector<Piece> LevelModel::*list, PieceKind kind,
                                 GridPoint near, Add&& fill) {
    // The new piece lives only in the copy until it is placed and checked, so a refusal leaves no
    // half-added entry in the list.
    LevelModel next = model;
    (next.*list).push_back(Piece{});
    // Filling comes before placing, since size and turn decide where the footprint fits.
    fill((next.*list).back());
    std::optional<PieceRef> placed = Place(next, {kind, int32_t((next.*list).size() - 1)}, near);
    if (!placed || !CheckLevel(next).empty()) return std::nullopt;
    model = std::move(next);
    return placed;
}

// With a size of 3 this accepts 0 to 2; with an empty list it accepts nothing.
bool ValidIndex(size_t size, int index) {
    return index >= 0 && size_t(index) < size;
}

// Adds `by` to a value and holds it to [lo, hi], without overflowing on the way.
int32_t Stepped(int32_t value, int32_t by, int32_t lo, int32_t hi) {
    // With hi = 12, stepping 5 by 10 gives 12. Another step gives 12 again, which Apply then
    // refuses because nothing changed.
    const int64_t v = int64_t(value) + int64_t(by);
    return int32_t(std::clamp<int64_t>(v, lo, hi));
}

} // namespace

std::optional<PieceRef> AddRoute(LevelModel& model) {
    // Marks the colours in use. The range test in the loop keeps a colour outside the array from
    // being used as an index.
    bool used[LevelLimits::MAX_ROUTES] = {};
    for (const RoutePiece& r : model.routes)
        if (int32_t(r.color) >= 0 && int32_t(r.color) < LevelLimits::MAX_ROUTES)
            used[int32_t(r.color)] = true;
    // Finds the lowest free colour: with 0 and 2 in use it stops at 1, so a deleted route's colour
    // is handed out again.
    int color = 0;
    while (color < LevelLimits::MAX_ROUTES && used[color]) ++color;
    // The count is tested as well, because two routes sharing a colour would leave one free even
    // when the list is full.
    if (color == LevelLimits::MAX_ROUTES || int(model.routes.size()) >= LevelLimits::MAX_ROUTES)
        return std::nullopt;
    LevelModel next = model;
    RoutePiece route;
    route.color = LineColor(color);
    next.routes.push_back(route);
    const int32_t index = int32_t(next.routes.size() - 1);
    // Side by side as they come: the first in the middle, the others to the left and right of it.
    static const int32_t lanes[] = {0, -4, 4, -8, 8};
    // The lane follows the route's place in the list, not its colour: index 0 gets x = 0, index 1
    // gets -4, and index 5 would start again at 0.
    const int32_t lane = lanes[index % 5];
    // The lane is only where the search begins; an occupied spot moves the pad to the nearest
    // clear one. The end pad is searched for second, when the start pad already has its place.
    if (!Place(next, {PieceKind::Route, index, RoutePart::Start}, {lane, -12})) return std::nullopt;
    if (!Place(next, {PieceKind::Route, index, RoutePart::End}, {lane, 12})) return std::nullopt;
    if (!CheckLevel(next).empty()) return std::nullopt;
    model = std::move(next);
    // Names the start pad, so a caller that selects the result has one pad in hand and not the
    // whole route.
    return PieceRef{PieceKind::Route, index, RoutePart::Start};
}

std::optional<PieceRef> AddGate(LevelModel& model, GridPoint near) {
    return AddPiece(model, &LevelModel::gates, PieceKind::Gate, near, [](GatePiece&) {});
}

std::optional<PieceRef> AddWall(LevelModel& model, GridPoint near) {
    return AddPiece(model, &LevelModel::walls, PieceKind::Wall, near, [](WallPiece&) {});
}

std::optional<PieceRef> AddCoin(LevelModel& model, GridPoint near) {
    return AddPiece(model, &LevelModel::coins, PieceKind::Coin, near, [](CoinPiece&) {});
}

// Takes the target as given and does not search for a clear spot as adding does. Moving a piece to
// where it already stands returns false.
bool MovePiece(LevelModel& model, const PieceRef& piece, GridPoint to) {
    if (!Exists(model, piece)) return false;
    return Apply(model, [&](LevelModel& m) {
        const size_t i = size_t(piece.index);
        switch (piece.kind) {
        case PieceKind::Route:
            (piece.part == RoutePart::Start ? m.routes[i].start : m.routes[i].end) = to;
            break;
        case PieceKind::Gate:
            m.gates[i].at = to;
            break;
        case PieceKind::Wall:
            m.walls[i].at = to;
            break;
        case PieceKind::Coin:
            m.coins[i].at = to;
            break;
        }
        return true;
    });
}

// The turn count wraps from TURNS - 1 back to 0. A turn that CheckLevel rejects is refused whole,
// with no attempt to shift the piece so that it fits.
bool TurnPiece(LevelModel& model, const PieceRef& piece) {
    if (!Exists(model, piece)) return false;
    return Apply(model, [&](LevelModel& m) {
        const size_t i = size_t(piece.index);
        if (piece.kind == PieceKind::Gate)
            m.gates[i].turn = (m.gates[i].turn + 1) % LevelLimits::TURNS;
        else if (piece.kind == PieceKind::Wall)
            m.walls[i].turn = (m.walls[i].turn + 1) % LevelLimits::TURNS;
        else
            return false; // pads and coins are round
        return true;
    });
}

// Later pieces of the same kind move down by one: after gate 1 of three goes, the former gate 2 is
// gate 1. A PieceRef kept from before may therefore name another piece or none. For a route the
// part is ignored, and both pads go with it.
bool DeletePiece(LevelModel& model, const PieceRef& piece) {
    if (!Exists(model, piece)) return false;
    const auto at = [&](auto& list) { list.erase(list.begin() + piece.index); };
    switch (piece.kind) {
    case PieceKind::Route:
        at(model.routes);
        break;
    case PieceKind::Gate:
        at(model.gates);
        break;
    case PieceKind::Wall:
        at(model.walls);
        break;
    case PieceKind::Coin:
        at(model.coins);
        break;
    }
    return true;
}

bool NextRouteColor(LevelModel& model, int route) {
    if (!ValidIndex(model.routes.size(), route)) return false;
    // Starts at 1 to skip the route's own colour and wraps around the end. A route of colour 0,
    // with 1 and 2 held by others, gets 3 if there are that many colours. When all the others are
    // taken the loop runs out and the answer is false.
    for (int k = 1; k < LevelLimits::MAX_ROUTES; ++k) {
        const LineColor c =
            LineColor((int32_t(model.routes[size_t(route)].color) + k) % LevelLimits::MAX_ROUTES);
        const bool taken = std::any_of(model.routes.begin(), model.routes.end(),
                                       [c](const RoutePiece& r) { return r.color == c; });
        if (taken) continue;
        return Apply(model, [&](LevelModel& m) {
            m.routes[size_t(route)].color = c;
            return true;
        });
    }
    return false;
}

// Returns false at the limit when stepped further outwards, since the clamped value equals the old
// one.
bool StepStartValue(LevelModel& model, int route, int32_t by) {
    if (!ValidIndex(model.routes.size(), route)) return false;
    return Apply(model, [&](LevelModel& m) {
        int32_t& v = m.routes[size_t(route)].startValue;
        v = Stepped(v, by, -LevelLimits::MAX_VALUE, LevelLimits::MAX_VALUE);
        return true;
    });
}

bool StepTargetValue(LevelModel& model, int route, int32_t by) {
    if (!ValidIndex(model.routes.size(), route)) return false;
    return Apply(model, [&](LevelModel& m) {
        int32_t& v = m.routes[size_t(route)].targetValue;
        v = Stepped(v, by, -LevelLimits::MAX_VALUE, LevelLimits::MAX_VALUE);
        return true;
    });
}

bool NextGateOperation(LevelModel& model, int gate) {
    if (!ValidIndex(model.gates.size(), gate)) return false;
    return Apply(model, [&](LevelModel& m) {
        GatePiece& g = m.gates[size_t(gate)];
        // The cycle relies on the operations being numbered 0 to 3. The operand is kept on the way
        // round, except that a 0 becomes 1 on reaching division and stays 1 afterwards.
        g.operation = Transactions((int32_t(g.operation) + 1) % 4);
        if (g.operation == Transactions::DIV && g.operand == 0) g.operand = 1;
        return true;
    });
}

bool StepGateOperand(LevelModel& model, int gate, int32_t by) {
    if (!ValidIndex(model.gates.size(), gate)) return false;
    return Apply(model, [&](LevelModel& m) {
        GatePiece& g = m.gates[size_t(gate)];
        // The old operand is read before it is overwritten, because its sign tells which way to
        // cross 0. Dividing by 1 and stepping by -1 gives -1; from -1 a step of 1 gives 1. Other
        // operations may rest at 0.
        const int32_t was = g.operand;
        g.operand = Stepped(g.operand, by, -LevelLimits::MAX_OPERAND, LevelLimits::MAX_OPERAND);
        // A division steps over 0 to the number on the far side.
        if (g.operation == Transactions::DIV && g.operand == 0) g.operand = was > 0 ? -1 : 1;
        return true;
    });
}

// Two limits act differently here: past the width range the value stops at the end of the range,
// but a width that CheckLevel rejects refuses the whole step.
bool StepGateWidth(LevelModel& model, int gate, int32_t by) {
    if (!ValidIndex(model.gates.size(), gate)) return false;
    return Apply(model, [&](LevelModel& m) {
        int32_t& w = m.gates[size_t(gate)].width;
        w = Stepped(w, by, LevelLimits::MIN_GATE_WIDTH, LevelLimits::MAX_GATE_WIDTH);
        return true;
    });
}

// Lengths are clamped like gate widths, so a large step still reaches the limit when the level
// allows it.
bool StepWallLength(LevelModel& model, int wall, int32_t by) {
    if (!ValidIndex(model.walls.size(), wall)) return false;
    return Apply(model, [&](LevelModel& m) {
        int32_t& l = m.walls[size_t(wall)].length;
        l = Stepped(l, by, LevelLimits::MIN_WALL_LENGTH, LevelLimits::MAX_WALL_LENGTH);
        return true;
    });
}

bool Rename(LevelModel& model, const std::string& name) {
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    // "  My level " becomes "My level", with inner spaces kept. A name of blanks alone finds no
    // first character and must be caught here, since substr would throw on npos; CheckName then
    // judges the empty text.
    const std::string trimmed =
        first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (!CheckName(trimmed).empty()) return false;
    return Apply(model, [&](LevelModel& m) {
        m.name = trimmed;
        return true;
    });
}

void EditHistory::Record(const LevelModel& before) {
    undo_.push_back(before);
    // The 201st entry pushes out the oldest, so the earliest edits can no longer be undone.
    if (undo_.size() > LIMIT) undo_.erase(undo_.begin());
    redo_.clear();
}

bool EditHistory::Undo(LevelModel& model) {
    if (undo_.empty()) return false;
    // The current model is saved before it is overwritten. With A and B in undo_ and C on screen,
    // this leaves B on screen, A in undo_ and C in redo_.
    redo_.push_back(std::move(model));
    model = std::move(undo_.back());
    undo_.pop_back();
    return true;
}

bool EditHistory::Redo(LevelModel& model) {
    if (redo_.empty()) return false;
    // Needs no limit check: each redo entry came out of undo_, so the two together never exceed
    // LIMIT.
    undo_.push_back(std::move(model));
    model = std::move(redo_.back());
    redo_.pop_back();
    return true;
}

void EditHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

} // namespace game::editor
