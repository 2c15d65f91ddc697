#pragma once
// The level the editor works on: its name and its pieces, each on the editor's snapping grid. This is
// the one form every other part of the editor goes through: the operations change it, the share code
// and the scene file are written from it and read back into it, and the played scene is built from it.
//
// Positions are grid points: whole steps of GRID_STEP world units on the board (x across, z up the
// screen). Sizes are whole steps too. Turns are eighths of a full turn, of which a box has four
// different ones (0, 45, 90 and 135 degrees).
//
//   CheckLevel(model)        what is wrong with a model, or empty: every value in its range, every piece
//                            whole on the board, no more pieces than the limits, no colour used twice
//   CheckPlayable(model)     CheckLevel, and at least one route
//   Footprint(model, piece)  the board rectangle a piece covers (for the board check and for picking)
//   PieceAt(model, point)    the piece under a board point, topmost first
#include "engine/math/Math.h"
#include "game/puzzle/PuzzleTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game::editor {

constexpr float GRID_STEP = 0.5f;

struct GridPoint {
    int32_t x = 0, z = 0;
    bool operator==(const GridPoint&) const = default;
};

struct RoutePiece {
    LineColor color = LineColor::YELLOW;
    GridPoint start, end;
    int32_t startValue = 1, targetValue = 2;
    bool operator==(const RoutePiece&) const = default;
};

struct GatePiece {
    GridPoint at;
    Transactions operation = Transactions::ADD;
    int32_t operand = 1;
    int32_t width = 3; // grid steps
    int32_t turn = 0;  // eighths of a turn, 0 to 3
    bool operator==(const GatePiece&) const = default;
};

struct WallPiece {
    GridPoint at;
    int32_t length = 9; // grid steps
    int32_t turn = 0;   // 0: along the board's length (z), 2: across it
    bool operator==(const WallPiece&) const = default;
};

struct CoinPiece {
    GridPoint at;
    bool operator==(const CoinPiece&) const = default;
};

struct LevelModel {
    std::string name = "My level";
    std::vector<RoutePiece> routes;
    std::vector<GatePiece> gates;
    std::vector<WallPiece> walls;
    std::vector<CoinPiece> coins;
    bool operator==(const LevelModel&) const = default;

    int PieceCount() const { return int(routes.size() + gates.size() + walls.size() + coins.size()); }
};

// What one piece of a model is: its kind and index, and for a route which of its pads.
enum class PieceKind : int32_t { Route = 0, Gate = 1, Wall = 2, Coin = 3 };
enum class RoutePart : int32_t { Start = 0, End = 1 };
struct PieceRef {
    PieceKind kind = PieceKind::Route;
    int32_t index = 0;
    RoutePart part = RoutePart::Start;
    bool operator==(const PieceRef&) const = default;
};

// Everything a level may hold, in one place: the editor's buttons, the share code's reader and the
// scene file's reader all keep to these.
struct LevelLimits {
    static constexpr int MAX_ROUTES = 5; // one per colour
    static constexpr int MAX_GATES = 24;
    static constexpr int MAX_WALLS = 24;
    static constexpr int MAX_COINS = 24;
    static constexpr int MAX_NAME_BYTES = 48;
    static constexpr int32_t MAX_VALUE = 9999;  // start and target numbers, from -MAX_VALUE
    static constexpr int32_t MAX_OPERAND = 999; // from -MAX_OPERAND; a division never by 0
    static constexpr int32_t MIN_GATE_WIDTH = 2, MAX_GATE_WIDTH = 12;
    static constexpr int32_t MIN_WALL_LENGTH = 2, MAX_WALL_LENGTH = 24;
    static constexpr int32_t TURNS = 4;
    // Grid points a piece's centre may take (the footprint must still lie on the board).
    static constexpr int32_t MIN_X = -10, MAX_X = 10, MIN_Z = -16, MAX_Z = 16;
};

// The board of the puzzle levels (the board sprite of the levelStage template, 10.4 x 15.75 about
// (0, 0.175)), in world units. A test holds the template to it.
struct BoardArea {
    static constexpr float MIN_X = -5.2f, MAX_X = 5.2f, MIN_Z = -7.7f, MAX_Z = 8.05f;
};

// Sizes of what stands on the board, in world units, as the route, gate, wall and coin templates draw
// them.
constexpr float PAD_RADIUS = 0.8f;
constexpr float COIN_RADIUS = 0.4f;
constexpr float GATE_DEPTH = 0.75f;
constexpr float WALL_THICKNESS = 0.4f;
// Where a route's target number stands: this far beyond its end pad (in tenths of a unit), or before it
// near the top edge.
constexpr int TARGET_OFFSET_TENTHS = 12;

np::Vec3 WorldOf(GridPoint p, float height = 0.1f);
GridPoint SnapToGrid(float x, float z);
float TurnDegrees(int32_t turn);

// A rectangle on the board, turned about its centre by `degrees` (counter-clockwise seen from above,
// as a rotation about y).
struct Footprint {
    np::Vec2 center{0}; // x, z
    np::Vec2 half{0};   // half width across (x) and half length along (z) before the turn
    float degrees = 0;
    bool round = false; // a circle of radius half.x
    bool Contains(np::Vec2 point, float slack = 0) const;
    // The axis-aligned box around it.
    void Bounds(np::Vec2& min, np::Vec2& max) const;
};

Footprint FootprintOf(const LevelModel& model, const PieceRef& piece);
// Where the target number of a route stands: above the end pad, unless the board ends there.
bool TargetAbove(const RoutePiece& route);
np::Vec2 TargetLabelPoint(const RoutePiece& route);
bool OnBoard(const Footprint& f);

std::string CheckLevel(const LevelModel& model);
std::string CheckPlayable(const LevelModel& model);
// A level's name as a player may give it: valid UTF-8, no control characters, not blank, short.
std::string CheckName(const std::string& name);

// Every piece of a model in drawing order (routes' pads last, so they are picked first).
std::vector<PieceRef> AllPieces(const LevelModel& model);
bool Exists(const LevelModel& model, const PieceRef& piece);
GridPoint PositionOf(const LevelModel& model, const PieceRef& piece);
std::optional<PieceRef> PieceAt(const LevelModel& model, np::Vec2 point, float slack = 0.2f);

const char* ColorName(LineColor color); // "yellow"

} // namespace game::editor
