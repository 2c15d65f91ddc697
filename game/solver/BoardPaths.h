#pragma once
// Ways across the board for a mover's centre: a grid of small cells over the drawable area, each cell
// knowing how far it lies from every piece on the board, so that a query ("from here to there, keeping
// this far from these pieces") is an A* search over the cells that keep their distance, straightened
// afterwards wherever a straight line keeps it too.
//
// The same grid answers the question a "no solution" needs: whether any way at all joins two points
// without touching a piece. That flood reads a cell as open when any part of it could be, so a "no" is
// a proof, while a "yes" only says the planner may try.
#include "game/solver/PuzzleModel.h"

#include <cstdint>
#include <vector>

namespace game::solver {

// A piece to keep away from: its shape and how far the centre must stay from its outline.
struct Keepout {
    int piece = -1; // index into the grid's pieces
    float clearance = 0;
};

class BoardGrid {
  public:
    struct Piece {
        BoardRect shape;
        bool round = false;
    };

    BoardGrid(const BoardRect& board, std::vector<Piece> pieces, float cell = 0.25f);

    const std::vector<Piece>& Pieces() const { return pieces_; }
    float Cell() const { return cell_; }
    // Whether a point keeps its clearance from every keepout and `edge` from the board's outline.
    bool Clear(np::Vec2 p, const std::vector<Keepout>& keep, float edge) const;

    // The cells that keep every keepout's clearance and `edge` from the outline: what a query searches.
    // Worth keeping for queries that share their keepouts.
    using Mask = std::vector<uint8_t>;
    Mask OpenMask(const std::vector<Keepout>& keep, float edge) const { return OpenCells(keep, edge, 0); }

    // The shortest way found from a to b (both ends included) over the open cells, straightened; empty
    // when they do not join them. The cells of a and b themselves are always taken, so a way may start
    // or end beside a piece. `nodes` grows by the cells expanded.
    std::vector<np::Vec2> Path(np::Vec2 a, np::Vec2 b, const Mask& open, int64_t& nodes) const;

    // False only when no way of a centre from a to b can keep the clearances: see the top of the file.
    bool MayReach(np::Vec2 a, np::Vec2 b, const std::vector<Keepout>& keep) const;

    // Whether the straight segment keeps the clearances (sampled every tenth of a unit).
    bool SegmentClear(np::Vec2 a, np::Vec2 b, const std::vector<Keepout>& keep, float edge) const;

  private:
    int Index(int x, int y) const { return y * width_ + x; }
    int CellOf(np::Vec2 p) const;
    np::Vec2 CenterOf(int index) const;
    // Cells open for a query: 1 where every keepout's clearance is kept (with `slack` off it).
    std::vector<uint8_t> OpenCells(const std::vector<Keepout>& keep, float edge, float slack) const;

    BoardRect board_;
    std::vector<Piece> pieces_;
    float cell_;
    int width_ = 0, height_ = 0;
    np::Vec2 origin_{0};          // the corner of cell 0
    std::vector<float> distance_; // per piece, per cell: the cell centre's distance to the piece
    std::vector<float> edgeDistance_;
};

// The length of a polyline.
float PolylineLength(const std::vector<np::Vec2>& points);

// Whether two polylines cross or touch within `gap`.
bool PolylinesMeet(const std::vector<np::Vec2>& a, const std::vector<np::Vec2>& b, float gap);

} // namespace game::solver
