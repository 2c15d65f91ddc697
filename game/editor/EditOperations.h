#pragma once
// The editor's operations: plain functions on a level model, which the editor scene calls from touch
// and mouse and the tests call directly. Each either makes its whole change, leaving a model that
// passes CheckLevel, or refuses and leaves the model exactly as it was; the answer says which.
//
//   AddRoute(model)                     a route of the first unused colour, its pads on free spots
//   AddGate / AddWall / AddCoin(model, near)   a piece on the free spot nearest `near`
//   MovePiece(model, piece, to)         a piece (or one pad of a route) to a grid point
//   TurnPiece(model, piece)             a gate or a wall an eighth of a turn on
//   DeletePiece(model, piece)           a piece, or a whole route
//   NextRouteColor(model, route)        the route's next colour that no other route has
//   StepStartValue / StepTargetValue(model, route, by)
//   NextGateOperation(model, gate)      + then - then x then ÷ (a ÷ never by 0)
//   StepGateOperand / StepGateWidth / StepWallLength(model, index, by)
//   Rename(model, name)                 trimmed; refused when CheckName refuses it
//
// EditHistory keeps what undo and redo need: the model before each edit.
#include "game/editor/LevelModel.h"

#include <optional>
#include <string>
#include <vector>

namespace game::editor {

std::optional<PieceRef> AddRoute(LevelModel& model);
std::optional<PieceRef> AddGate(LevelModel& model, GridPoint near);
std::optional<PieceRef> AddWall(LevelModel& model, GridPoint near);
std::optional<PieceRef> AddCoin(LevelModel& model, GridPoint near);
bool MovePiece(LevelModel& model, const PieceRef& piece, GridPoint to);
bool TurnPiece(LevelModel& model, const PieceRef& piece);
bool DeletePiece(LevelModel& model, const PieceRef& piece);
bool NextRouteColor(LevelModel& model, int route);
bool StepStartValue(LevelModel& model, int route, int32_t by);
bool StepTargetValue(LevelModel& model, int route, int32_t by);
bool NextGateOperation(LevelModel& model, int gate);
bool StepGateOperand(LevelModel& model, int gate, int32_t by);
bool StepGateWidth(LevelModel& model, int gate, int32_t by);
bool StepWallLength(LevelModel& model, int wall, int32_t by);
bool Rename(LevelModel& model, const std::string& name);

// Where new pieces go when nothing else says: the middle of the board, and a route's pads near its
// bottom and top edges.
constexpr GridPoint BOARD_MIDDLE{0, 0};

class EditHistory {
  public:
    static constexpr size_t LIMIT = 200;

    // Call with the model as it was before an edit that changed it. Forgets what redo had.
    void Record(const LevelModel& before);
    // Each puts the model back one step and keeps `model` for the other direction; false when there
    // is nothing to go back (or forward) to.
    bool Undo(LevelModel& model);
    bool Redo(LevelModel& model);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Clear();

  private:
    std::vector<LevelModel> undo_, redo_;
};

} // namespace game::editor
