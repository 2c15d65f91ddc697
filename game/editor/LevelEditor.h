#pragma once
// LevelEditor drives the editor scene: presses on the board pick a piece and drag it along the snapping
// grid; the palette adds pieces; the bar of the selected piece changes it (colour, numbers, operation,
// operand, width, length, turn) or deletes it; the top bars undo, redo, play, check, save, share and
// leave. Every change goes through the operations of EditOperations.h on the session's model
// (EditorSession.h), so the scene itself holds nothing that a test could not reach without it.
//
// Its operations are bound to the scene's buttons (assets/scenes/editor.json); those that step a number
// take the step as their argument.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UI.h"
#include "game/editor/LevelModel.h"

#include <optional>
#include <string>
#include <vector>

namespace np {
class ComponentRegistry;
class Camera;
} // namespace np

namespace game {
class DevGameManager;
}

namespace game::editor {

class NameEntry;
class ShelfPanel;
class SharePanel;

class LevelEditor : public np::Component {
  public:
    // The texts the editor writes.
    np::Handle<np::TextLabel> nameText;
    np::Handle<np::TextLabel> statusText;
    np::Handle<np::TextLabel> startText, targetText, operandText, widthText, lengthText, operationText;
    np::Handle<np::UIImage> colorSwatch;
    // What is shown for the selection: the palette when there is none, else the piece's own bars.
    np::Handle<np::SceneObject> palette;
    np::Handle<np::SceneObject> routeBar, gateBar, wallBar, coinBar;
    np::Handle<np::SceneObject> routeSteps, gateSteps, wallSteps;
    np::Handle<np::SceneObject> hint;
    np::Handle<np::Button> undoButton, redoButton, turnButton;
    // The panels it opens, and the art of the level's coordinator (the route colours).
    np::Handle<ShelfPanel> shelf;
    np::Handle<SharePanel> share;
    np::Handle<NameEntry> nameEntry;
    np::Handle<DevGameManager> art;

    // Where a drag began: the piece, the model before it and the offset from the finger to the piece.
    bool _dragging = false;

    void AddRoute();
    void AddGate();
    void AddWall();
    void AddCoin();
    void Undo();
    void Redo();
    void Turn();
    void Delete();
    void Deselect();
    void NextColor();
    void NextOperation();
    void StepStart(int32_t by);
    void StepTarget(int32_t by);
    void StepOperand(int32_t by);
    void StepWidth(int32_t by);
    void StepLength(int32_t by);
    void NewLevel();
    void Play();
    // Check and Share first show "Checking…" and ask the solver in a later frame, so the player sees
    // why the screen is still for a moment.
    void Check();
    void Share();
    void Save();
    void Rename();
    void OpenShelf();
    void Leave();

    // Shows a line for the player (the result of a check, why an edit was refused).
    void Say(const std::string& text);
    // Brings every text and bar up to date with the model and the selection.
    void Refresh();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
    void OnFrame() override;

  private:
    // The board point under a screen point, on the plane the pieces stand on.
    std::optional<np::Vec2> BoardPoint(np::Vec2 screen) const;
    void Selected(const std::optional<PieceRef>& piece, const char* refusal);
    template <class Edit>
    void Change(Edit&& edit, const char* refusal);

    void RunCheck();

    // Frames until the check asked for runs (0: none asked for), and whether Share asked for it.
    int checkIn_ = 0;
    bool shareAfterCheck_ = false;
    // New was pressed once over unsaved work, with the level as it was then.
    bool newArmed_ = false;
    LevelModel armedModel_;
    LevelModel dragBefore_;
    PieceRef dragPiece_;
    np::Vec2 dragOffset_{0};
};

} // namespace game::editor
