/*
 * Finds routes for a point across a board cut into square cells, keeping given distances from
 * chosen pieces and from the edge. The constructor stores the distances at each cell centre,
 * OpenCells turns them into a mask of usable cells, and Path runs an A* search over a mask and
 * straightens the result. MayReach is a cheaper, looser test. Clear and SegmentClear measure at
 * the points themselves instead of using stored values. The free functions work on finished
 * polylines.
 */
#include "game/solver/BoardPaths.h"

#include "game/solver/Motion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace game::solver {

BoardGrid::BoardGrid(const BoardRect& board, std::vector<Piece> pieces, float cell)
    : board_(board), pieces_(std::move(pieces)), cell_(cell) {
    const np::Vec2 size = board.half * 2.0f;
    // Rounded up so that the grid covers the board, then centred on it. A board 10 wide with cells
    // of 0.3 gets 34 columns spanning 10.2, an overhang of 0.1 on each side. The cell size must be
    // above zero.
    width_ = std::max(1, int(std::ceil(size.x / cell_)));
    height_ = std::max(1, int(std::ceil(size.y / cell_)));
    origin_ = board.center - np::Vec2(float(width_), float(height_)) * (cell_ * 0.5f);
    const size_t cells = size_t(width_) * size_t(height_);
    // One block of cells per piece, so OpenCells can scan a piece's distances in one run.
    distance_.resize(pieces_.size() * cells);
    edgeDistance_.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        const np::Vec2 c = CenterOf(int(i));
        // The sign is turned so that larger means further inside, ready to compare with an edge
        // distance.
        edgeDistance_[i] = -board_.SignedDistance(c);
        for (size_t k = 0; k < pieces_.size(); ++k)
            distance_[k * cells + i] = ShapeDistance(pieces_[k].shape, pieces_[k].round, c);
    }
}

// Points off the grid are pulled to the nearest border cell, so they too get a valid index.
int BoardGrid::CellOf(np::Vec2 p) const {
    const int x = std::clamp(int(std::floor((p.x - origin_.x) / cell_)), 0, width_ - 1);
    const int y = std::clamp(int(std::floor((p.y - origin_.y) / cell_)), 0, height_ - 1);
    return Index(x, y);
}

np::Vec2 BoardGrid::CenterOf(int index) const {
    // Cells are numbered row by row: with 34 columns, index 70 is x 2, y 2.
    const int x = index % width_, y = index / width_;
    return origin_ + np::Vec2((float(x) + 0.5f) * cell_, (float(y) + 0.5f) * cell_);
}

bool BoardGrid::Clear(np::Vec2 p, const std::vector<Keepout>& keep, float edge) const {
    if (-board_.SignedDistance(p) < edge) return false;
    for (const Keepout& k : keep) {
        const Piece& piece = pieces_[size_t(k.piece)];
        if (ShapeDistance(piece.shape, piece.round, p) < k.clearance) return false;
    }
    return true;
}

// Slack loosens both limits. With a clearance of 0.5 and a slack of 0.2, a centre 0.35 from the
// piece is open, though it would be closed without slack.
std::vector<uint8_t> BoardGrid::OpenCells(const std::vector<Keepout>& keep, float edge, float slack) const {
    const size_t cells = size_t(width_) * size_t(height_);
    std::vector<uint8_t> open(cells, 1);
    for (size_t i = 0; i < cells; ++i)
        if (edgeDistance_[i] < edge - slack) open[i] = 0;
    for (const Keepout& k : keep) {
        const float* d = &distance_[size_t(k.piece) * cells];
        const float limit = k.clearance - slack;
        for (size_t i = 0; i < cells; ++i)
            if (d[i] < limit) open[i] = 0;
    }
    return open;
}

bool BoardGrid::SegmentClear(np::Vec2 a, np::Vec2 b, const std::vector<Keepout>& keep, float edge) const {
    const float length = glm::length(b - a);
    // Samples lie at most 0.1 apart, ends included: a length of 0.25 gives 3 steps and 4 points.
    // At least one step avoids dividing by zero when a equals b.
    const int steps = std::max(1, int(std::ceil(length / 0.1f)));
    for (int i = 0; i <= steps; ++i)
        if (!Clear(a + (b - a) * (float(i) / float(steps)), keep, edge)) return false;
    return true;
}

namespace {

// Straight neighbours come first and diagonals last; Path relies on this order when it tests k >=
// 4.
const int DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
const int DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};

} // namespace

// The mask needs one entry per cell. An empty result means no route, and nodes is added to, not
// reset, so a caller can total several searches.
std::vector<np::Vec2> BoardGrid::Path(np::Vec2 a, np::Vec2 b, const Mask& mask, int64_t& nodes) const {
    const int from = CellOf(a), to = CellOf(b);
    // The end cells count as open whatever the mask says, so a route can start or finish close to
    // a piece.
    auto isOpen = [&](int i) { return mask[size_t(i)] || i == from || i == to; };
    const size_t cells = mask.size();
    std::vector<float> cost(cells, std::numeric_limits<float>::infinity());
    std::vector<int> came(cells, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> frontier;
    const np::Vec2 goal = CenterOf(to);
    // The straight distance does not exceed the cost of any grid route, so the route is the
    // shortest on the grid when the goal is first taken.
    auto estimate = [&](int i) { return glm::length(CenterOf(i) - goal); };
    cost[size_t(from)] = 0;
    frontier.push({estimate(from), from});
    bool found = false;
    while (!frontier.empty()) {
        const auto [f, i] = frontier.top();
        frontier.pop();
        // A cell is queued again when a cheaper way to it turns up; its older, dearer entry is
        // dropped here. The small margin keeps rounding from dropping a current entry.
        if (f > cost[size_t(i)] + estimate(i) + 1e-4f) continue;
        ++nodes;
        if (i == to) {
            found = true;
            break;
        }
        const int x = i % width_, y = i / width_;
        for (int k = 0; k < 8; ++k) {
            const int nx = x + DX[k], ny = y + DY[k];
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            const int n = Index(nx, ny);
            if (!isOpen(n)) continue;
            // A diagonal step keeps off the corner between two closed cells.
            if (k >= 4 && (!isOpen(Index(nx, y)) || !isOpen(Index(x, ny)))) continue;
            const float c = cost[size_t(i)] + (k >= 4 ? 1.41421356f : 1.0f) * cell_;
            if (c < cost[size_t(n)]) {
                cost[size_t(n)] = c;
                came[size_t(n)] = i;
                frontier.push({c + estimate(n), n});
            }
        }
    }
    if (!found) return {};
    std::vector<np::Vec2> cellsPath;
    // The start cell has no predecessor, so its -1 ends the walk back.
    for (int i = to; i != -1; i = came[size_t(i)]) cellsPath.push_back(CenterOf(i));
    std::reverse(cellsPath.begin(), cellsPath.end());
    // The exact points replace the centres of the end cells. When a and b share a cell the list
    // has one entry, which ends up as b.
    cellsPath.front() = a;
    cellsPath.back() = b;

    // Straighten: from each kept point, the farthest later point that a straight line of open cells
    // reaches.
    auto lineOpen = [&](np::Vec2 p, np::Vec2 q) {
        const float length = glm::length(q - p);
        const int steps = std::max(1, int(std::ceil(length / (cell_ * 0.4f))));
        for (int s = 0; s <= steps; ++s)
            if (!isOpen(CellOf(p + (q - p) * (float(s) / float(steps))))) return false;
        return true;
    };
    std::vector<np::Vec2> out{cellsPath.front()};
    size_t at = 0;
    while (at + 1 < cellsPath.size()) {
        // The next cell is the fallback, so the loop advances even when no longer line is open.
        size_t next = at + 1;
        for (size_t j = cellsPath.size() - 1; j > at + 1; --j)
            if (lineOpen(cellsPath[at], cellsPath[j])) {
                next = j;
                break;
            }
        out.push_back(cellsPath[next]);
        at = next;
    }
    return out;
}

// Errs towards true: cells are opened with slack, and diagonal steps may pass between closed
// corners, which Path forbids. True therefore means only that a search is worthwhile.
bool BoardGrid::MayReach(np::Vec2 a, np::Vec2 b, const std::vector<Keepout>& keep) const {
    // A free point anywhere in a cell lies within half a diagonal of its centre.
    std::vector<uint8_t> open = OpenCells(keep, 0, cell_ * 0.7072f);
    const int from = CellOf(a), to = CellOf(b);
    open[size_t(from)] = open[size_t(to)] = 1;
    std::vector<uint8_t> seen(open.size(), 0);
    std::vector<int> stack{from};
    seen[size_t(from)] = 1;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (i == to) return true;
        const int x = i % width_, y = i / width_;
        for (int k = 0; k < 8; ++k) {
            const int nx = x + DX[k], ny = y + DY[k];
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            const int n = Index(nx, ny);
            if (!open[size_t(n)] || seen[size_t(n)]) continue;
            // Marked when pushed, not when taken, so a cell enters the stack only once.
            seen[size_t(n)] = 1;
            stack.push_back(n);
        }
    }
    return false;
}

// Points (0,0), (3,0), (3,4) give 7; fewer than two points give 0.
float PolylineLength(const std::vector<np::Vec2>& points) {
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    return total;
}

namespace {

float SegmentDistance(np::Vec2 p1, np::Vec2 q1, np::Vec2 p2, np::Vec2 q2) {
    auto cross = [](np::Vec2 a, np::Vec2 b) { return a.x * b.y - a.y * b.x; };
    const np::Vec2 r = q1 - p1, s = q2 - p2;
    const float denom = cross(r, s);
    // The segments cross when both t and u lie from 0 to 1. Parallel ones skip this division by
    // near zero; if they overlap, an end of one lies on the other and the end tests below give 0.
    if (std::fabs(denom) > 1e-9f) {
        const float t = cross(p2 - p1, s) / denom, u = cross(p2 - p1, r) / denom;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) return 0;
    }
    auto pointSeg = [](np::Vec2 p, np::Vec2 a, np::Vec2 b) {
        const np::Vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // A segment of no length is treated as the point a.
        const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        return glm::length(p - (a + ab * t));
    };
    // Segments that do not cross are closest at an end of one of them, so four point tests are
    // enough.
    return std::min(std::min(pointSeg(p1, p2, q2), pointSeg(q1, p2, q2)),
                    std::min(pointSeg(p2, p1, q1), pointSeg(q2, p1, q1)));
}

} // namespace

// A distance equal to the gap counts as meeting. A list of fewer than two points has no segments
// and meets nothing.
bool PolylinesMeet(const std::vector<np::Vec2>& a, const std::vector<np::Vec2>& b, float gap) {
    for (size_t i = 1; i < a.size(); ++i)
        for (size_t j = 1; j < b.size(); ++j)
            if (SegmentDistance(a[i - 1], a[i], b[j - 1], b[j]) <= gap) return true;
    return false;
}

} // namespace game::solver
