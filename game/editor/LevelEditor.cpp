/*
 * Turns presses, drags and button calls into edits of the one level held by the shared
 * EditorSession, then updates the texts and bars from it. OnFrame first counts down to a pending
 * check, then reads the pointer. Most button edits go through Change, and the adding ones end in
 * Selected; both report a refusal in the status line. A drag writes straight to the model and
 * leaves one undo record when it ends. Check, and Share when it has no verdict for the present
 * level, start the countdown; RunCheck then stores the verdict in the session, where Share can
 * reuse it.
 */
#include "game/editor/LevelEditor.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/editor/EditOperations.h"
#include "game/editor/EditorSession.h"
#include "game/editor/LevelCheck.h"
#include "game/editor/NameEntry.h"
#include "game/editor/SharePanel.h"
#include "game/editor/ShelfPanel.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/Gate.h"

#include <cmath>

namespace game::editor {

namespace {

EditorSession& Session() {
    return EditorSession::Get();
}

// A handle that resolves to nothing is skipped, so a scene without this label still works.
void SetText(const np::Handle<np::TextLabel>& label, const std::string& text) {
    if (np::TextLabel* t = label.Get()) t->text = text;
}

// Compares with the object's own flag first, so the frequent calls from Refresh do not switch an
// object to the state it already has.
void Show(const np::Handle<np::SceneObject>& object, bool shown) {
    if (np::SceneObject* o = object.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}

void Enable(const np::Handle<np::Button>& button, bool on) {
    if (np::Button* b = button.Get()) b->interactable = on;
}

// A negative number keeps its minus, but a positive one gets no plus: 5 gives "5" and -5 gives
// "-5".
std::string Signed(int32_t v) {
    return std::to_string(v);
}

} // namespace

void LevelEditor::OnCreated() {
    // A pause in the level played before may have left time stopped.
    Object().GetRuntime().time.timeScale = 1;
    EditorSession& s = Session();
    // The session is not owned by this component, so its selection may name a piece the present
    // model no longer has.
    if (s.selection && !Exists(s.model, *s.selection)) s.selection.reset();
    Refresh();
    // Shown after Refresh, which leaves the status line alone, and then cleared so that it appears
    // once.
    if (!s.notice.empty()) {
        Say(s.notice);
        s.notice.clear();
    }
}

// Follows the ray through the screen point to the plane y = 0.1. From a height of 10.1 straight
// down, t = (0.1 - 10.1) / -1 = 10. The result holds the world's x and z, so its y is the board's
// z.
std::optional<np::Vec2> LevelEditor::BoardPoint(np::Vec2 screen) const {
    const np::Camera* camera = np::Camera::Main(Object().GetRuntime());
    if (!camera) return std::nullopt;
    const np::Ray ray = camera->ScreenPointToRay(screen);
    // A ray almost level with the board would make the division below blow up.
    if (std::fabs(ray.direction.y) < 1e-6f) return std::nullopt;
    const float t = (0.1f - ray.origin.y) / ray.direction.y;
    // Refuses a plane behind the camera; written as a negation so that NaN is refused as well.
    if (!(t >= 0)) return std::nullopt;
    const np::Vec3 p = ray.PointAt(t);
    return np::Vec2(p.x, p.z);
}

void LevelEditor::OnFrame() {
    // Stands before the input test, so a pending check runs even when there is no input. The
    // solver is called from here and the frame waits for it.
    if (checkIn_ > 0 && --checkIn_ == 0) RunCheck();
    np::Input* input = np::Input::Current();
    if (!input) return;
    EditorSession& s = Session();
    // While a panel is over the board, the board takes no presses.
    const bool panelOpen = (shelf.Get() && shelf->panel.Get() && shelf->panel->ActiveInHierarchy()) ||
                           (share.Get() && share->panel.Get() && share->panel->ActiveInHierarchy()) ||
                           (nameEntry.Get() && nameEntry->IsOpen());
    if (input->ButtonWentDown(0) && !input->IsPointerOverUI() && !panelOpen) {
        const std::optional<np::Vec2> at = BoardPoint(input->PointerPosition());
        if (at) {
            const std::optional<PieceRef> hit = PieceAt(s.model, *at);
            // A press on an empty spot stores nullopt, which clears the selection and brings the
            // palette back.
            s.selection = hit;
            if (hit) {
                _dragging = true;
                dragPiece_ = *hit;
                // The whole model is copied at the start because the moves that follow change it
                // in place; this copy becomes the undo step.
                dragBefore_ = s.model;
                const np::Vec3 w = WorldOf(PositionOf(s.model, *hit));
                // Keeps the piece from jumping to the finger: a centre at x = 2.0 pressed at x =
                // 2.3 gives an offset of -0.3, which is added to each later pointer position.
                dragOffset_ = np::Vec2(w.x, w.z) - *at;
            }
            Refresh();
        }
    }
    if (_dragging && input->ButtonHeld(0)) {
        // When the pointer has no point on the board, the drag goes on and the piece stays where
        // it is.
        if (const std::optional<np::Vec2> at = BoardPoint(input->PointerPosition())) {
            const np::Vec2 to = *at + dragOffset_;
            // A move the board cannot take (off its edge) leaves the piece where it last fitted.
            if (MovePiece(s.model, dragPiece_, SnapToGrid(to.x, to.y))) Refresh();
        }
    }
    // Tests that the button is not held instead of waiting for a release event, so a release that
    // went unnoticed still ends the drag.
    if (_dragging && !input->ButtonHeld(0)) {
        _dragging = false;
        // One record covers the whole drag, however many grid points it crossed. A piece put back
        // where it started leaves the model equal to the copy, and nothing is recorded.
        if (!(s.model == dragBefore_)) s.history.Record(dragBefore_);
        Refresh();
    }
}

// Finishes the adding operations: a new piece becomes the selection, so its bar opens at once.
// Without a piece the refusal is shown and the earlier selection stays.
void LevelEditor::Selected(const std::optional<PieceRef>& piece, const char* refusal) {
    EditorSession& s = Session();
    if (!piece) {
        Say(refusal);
        return;
    }
    s.selection = piece;
    Say("");
    Refresh();
}

template <class Edit>
void LevelEditor::Change(Edit&& edit, const char* refusal) {
    // The edit's own result decides the message; a success wipes an older refusal from the status
    // line.
    if (Session().Edit(edit))
        Say("");
    else
        Say(refusal);
    Refresh();
}

void LevelEditor::AddRoute() {
    std::optional<PieceRef> added;
    // The qualified name is needed because the member AddRoute hides the free function. The new
    // piece leaves the lambda through the captured variable, while the returned bool tells Edit
    // whether the add took place.
    Session().Edit([&](LevelModel& m) { return (added = game::editor::AddRoute(m)).has_value(); });
    Selected(added, "Every colour has its route: five routes at most.");
}

void LevelEditor::AddGate() {
    std::optional<PieceRef> added;
    // The new gate is asked for at BOARD_MIDDLE, and Selected then picks it, ready to be dragged
    // to its place.
    Session().Edit(
        [&](LevelModel& m) { return (added = game::editor::AddGate(m, BOARD_MIDDLE)).has_value(); });
    Selected(added, "The board holds no more gates.");
}

void LevelEditor::AddWall() {
    std::optional<PieceRef> added;
    Session().Edit(
        [&](LevelModel& m) { return (added = game::editor::AddWall(m, BOARD_MIDDLE)).has_value(); });
    Selected(added, "The board holds no more walls.");
}

void LevelEditor::AddCoin() {
    std::optional<PieceRef> added;
    Session().Edit(
        [&](LevelModel& m) { return (added = game::editor::AddCoin(m, BOARD_MIDDLE)).has_value(); });
    Selected(added, "The board holds no more coins.");
}

void LevelEditor::Undo() {
    EditorSession& s = Session();
    // The model is passed in to be replaced. When there is no step to take back, the selection and
    // the bars stay as they are.
    if (!s.history.Undo(s.model)) return Say("Nothing to undo.");
    // The piece being changed stays selected while it is there to change.
    if (s.selection && !Exists(s.model, *s.selection)) s.selection.reset();
    Say("");
    Refresh();
}

void LevelEditor::Redo() {
    EditorSession& s = Session();
    if (!s.history.Redo(s.model)) return Say("Nothing to redo.");
    // A selection is a kind and an index, so it has to be tested against the list sizes of the
    // model that has just come back.
    if (s.selection && !Exists(s.model, *s.selection)) s.selection.reset();
    Say("");
    Refresh();
}

void LevelEditor::Turn() {
    EditorSession& s = Session();
    if (!s.selection) return;
    // Copied, so the edit works on this piece whatever happens to the session's selection
    // meanwhile.
    const PieceRef p = *s.selection;
    Change([&](LevelModel& m) { return TurnPiece(m, p); },
           "It cannot turn here: it would reach off the board.");
}

void LevelEditor::Delete() {
    EditorSession& s = Session();
    if (!s.selection) return;
    const PieceRef p = *s.selection;
    // Cleared before the edit so that no index is left pointing into a list that has become
    // shorter. The piece was copied above, since this reset ends the life of the stored one.
    s.selection.reset();
    Change([&](LevelModel& m) { return DeletePiece(m, p); }, "");
}

void LevelEditor::Deselect() {
    Session().selection.reset();
    Say("");
    Refresh();
}

void LevelEditor::NextColor() {
    EditorSession& s = Session();
    // The kind is tested because the index counts within the list of that kind: 2 means the third
    // route here, but the third gate in NextOperation.
    if (!s.selection || s.selection->kind != PieceKind::Route) return;
    const int i = s.selection->index;
    // The refusal covers the case where no unused colour is left, since two routes may not share
    // one.
    Change([&](LevelModel& m) { return NextRouteColor(m, i); }, "Every other colour has its route.");
}

void LevelEditor::NextOperation() {
    EditorSession& s = Session();
    if (!s.selection || s.selection->kind != PieceKind::Gate) return;
    const int i = s.selection->index;
    Change([&](LevelModel& m) { return NextGateOperation(m, i); }, "");
}

void LevelEditor::StepStart(int32_t by) {
    EditorSession& s = Session();
    if (!s.selection || s.selection->kind != PieceKind::Route) return;
    const int i = s.selection->index;
    // The step is signed, so one operation serves both the button that raises the number and the
    // one that lowers it.
    Change([&](LevelModel& m) { return StepStartValue(m, i, by); }, "That is as far as the number goes.");
}

void LevelEditor::StepTarget(int32_t by) {
    EditorSession& s = Session();
    if (!s.selection || s.selection->kind != PieceKind::Route) return;
    const int i = s.selection->index;
    Change([&](LevelModel& m) { return StepTargetValue(m, i, by); }, "That is as far as the number goes.");
}

void LevelEditor::StepOperand(int32_t by) {
    EditorSession& s = Session();
    if (!s.selection || s.selection->kind != PieceKind::Gate) return;
    const int i = s.selection->index;
    // Refused edits keep the operand as it was; CheckLevel's rules for it include a limit on both
    // sides and no 0 for a division.
    Change([&](LevelModel& m) { return StepGateOperand(m, i, by); }, "That is as far as the number goes.");
}

void LevelEditor::StepWidth(int32_t by) {
    EditorSession& s = Session();
    if (!s.selection || s.selection->kind != PieceKind::Gate) return;
    const int i = s.selection->index;
    // The message names both directions because a step may fail either way, and "here" because a
    // wider gate can also reach over the board's edge.
    Change([&](LevelModel& m) { return StepGateWidth(m, i, by); },
           "The gate cannot be made any wider or narrower here.");
}

void LevelEditor::StepLength(int32_t by) {
    EditorSession& s = Session();
    if (!s.selection || s.selection->kind != PieceKind::Wall) return;
    const int i = s.selection->index;
    // Length has the same two kinds of limit as a gate's width: its own range, and the board's
    // edge at the wall's place and turn.
    Change([&](LevelModel& m) { return StepWallLength(m, i, by); },
           "The wall cannot be made any longer or shorter here.");
}

void LevelEditor::NewLevel() {
    EditorSession& s = Session();
    // Unsaved work is dropped only on a second press, with the level as it was at the first.
    if (s.HasUnsavedChanges() && !(newArmed_ && armedModel_ == s.model)) {
        newArmed_ = true;
        armedModel_ = s.model;
        return Say("This level has changes that are not saved: press New again to start a new one anyway.");
    }
    // Disarmed here, so the next unsaved level asks for two presses again.
    newArmed_ = false;
    s.NewLevel();
    Say("A new level: add a route to begin.");
    Refresh();
}

void LevelEditor::Play() {
    EditorSession& s = Session();
    // An empty string means playable. A level without routes gets the friendlier hint whatever
    // problem CheckPlayable named first; other levels get its text.
    if (const std::string e = CheckPlayable(s.model); !e.empty())
        return Say(s.model.routes.empty() ? "Add a route first: a level needs one to be played."
                                          : "Cannot play: " + e + ".");
    PlayLevel(Object().GetRuntime(), s.model, SceneUse::PlayFromEditor);
}

void LevelEditor::Check() {
    EditorSession& s = Session();
    if (const std::string e = CheckPlayable(s.model); !e.empty())
        return Say(s.model.routes.empty() ? "Add a route first: there is nothing to check."
                                          : "Cannot check: " + e + ".");
    // A plain check takes over from a Share still waiting, so the panel will not open when the
    // verdict arrives.
    shareAfterCheck_ = false;
    Say("Checking\xE2\x80\xA6");
    // The countdown reaches 0 on the second OnFrame from now, which leaves a frame in between to
    // draw the text before the solver holds the screen.
    checkIn_ = 2;
}

void LevelEditor::Share() {
    EditorSession& s = Session();
    if (const std::string e = CheckPlayable(s.model); !e.empty())
        return Say(s.model.routes.empty() ? "Add a route first: there is nothing to share."
                                          : "Cannot share: " + e + ".");
    // The verdict is reused while the level it judged equals the present one. Any difference in
    // the model asks the solver anew. The panel gets the verdict along with the level, whether it
    // is good or bad.
    if (s.check && s.check->level == s.model) {
        if (SharePanel* panel = share.Get()) panel->Show(s.model, *s.check);
        return;
    }
    // Only a level that can be won gets a link: ask the solver first.
    shareAfterCheck_ = true;
    Say("Checking\xE2\x80\xA6");
    checkIn_ = 2;
}

void LevelEditor::RunCheck() {
    EditorSession& s = Session();
    // Tested again because the player may have edited the level since the check was asked for.
    if (!CheckPlayable(s.model).empty()) return;
    // Kept in the session together with the level it belongs to, so a Share right afterwards needs
    // no second solve.
    s.check = CheckLevelWithSolver(s.model);
    Say(s.check->summary);
    if (shareAfterCheck_)
        if (SharePanel* panel = share.Get()) panel->Show(s.model, *s.check);
    shareAfterCheck_ = false;
}

void LevelEditor::Rename() {
    NameEntry* entry = nameEntry.Get();
    if (!entry) return;
    // The name may come back long after this call, so the callback holds a handle and looks the
    // editor up again instead of keeping a bare pointer.
    np::Handle<LevelEditor> self(this);
    entry->Begin("Name the level", Session().model.name, [self](const std::string& name) {
        LevelEditor* editor = self.Get();
        if (!editor) return;
        // Passes through Change like the other edits, so a refused name is reported and the name
        // label is brought up to date.
        editor->Change([&](LevelModel& m) { return game::editor::Rename(m, name); },
                       "That name cannot be used.");
    });
}

void LevelEditor::OpenShelf() {
    if (ShelfPanel* panel = shelf.Get()) panel->Show();
}

void LevelEditor::Save() {
    EditorSession& s = Session();
    // This local is the store of levels; within Save it hides the panel handle of the same name.
    LevelShelf* shelf = s.Shelf();
    if (!shelf) return Say("Levels cannot be saved here.");
    // A level saved before keeps its id and is written over its earlier entry; a new id is made
    // just for the first save.
    const std::string id = s.savedId.empty() ? NewId(*shelf, s.model.name) : s.savedId;
    std::string error;
    if (!shelf->Write(id, LevelSceneText(s.model, SceneUse::Shipped), error))
        return Say("Not saved: " + error);
    // Set after the write has succeeded, so a failed save leaves the earlier id and saved copy in
    // force.
    s.savedId = id;
    s.savedModel = s.model;
    Say("Saved to " + shelf->Where(id));
}

void LevelEditor::Leave() {
    np::tween::KillAll(false);
    Object().GetRuntime().LoadScene(0);
}

void LevelEditor::Say(const std::string& text) {
    SetText(statusText, text);
}

// Reads the session and changes nothing in it, so it may be called after any edit or refusal. The
// status line is left to Say.
void LevelEditor::Refresh() {
    const EditorSession& s = Session();
    const LevelModel& m = s.model;
    SetText(nameText, m.name);
    // Tested again because the index is used on the lists below without a further check.
    const std::optional<PieceRef> sel = s.selection && Exists(m, *s.selection) ? s.selection : std::nullopt;
    // Route is just a filler when nothing is selected; the tests that use it ask for a selection
    // first.
    const PieceKind kind = sel ? sel->kind : PieceKind::Route;
    Show(palette, !sel);
    // A coin has nothing to set: the hint tells how to move it instead.
    Show(hint, !sel || kind == PieceKind::Coin);
    Show(routeBar, sel && kind == PieceKind::Route);
    Show(gateBar, sel && kind == PieceKind::Gate);
    Show(wallBar, sel && kind == PieceKind::Wall);
    Show(coinBar, sel && kind == PieceKind::Coin);
    Show(routeSteps, sel && kind == PieceKind::Route);
    Show(gateSteps, sel && kind == PieceKind::Gate);
    Show(wallSteps, sel && kind == PieceKind::Wall);
    Enable(undoButton, s.history.CanUndo());
    Enable(redoButton, s.history.CanRedo());
    // With no selection the piece bars are hidden, so their old texts may stay.
    if (!sel) return;
    const size_t i = size_t(sel->index);
    switch (kind) {
    case PieceKind::Route:
        SetText(startText, Signed(m.routes[i].startValue));
        SetText(targetText, Signed(m.routes[i].targetValue));
        if (np::UIImage* swatch = colorSwatch.Get()) {
            // The colour comes from the coordinator's art; without it the swatch keeps the colour
            // it had.
            if (const DevGameManager* dev = art.Get())
                swatch->color = dev->GetLineRendererColor(m.routes[i].color);
        }
        break;
    case PieceKind::Gate:
        SetText(operationText, Gate::LabelText(m.gates[i].operation, m.gates[i].operand));
        SetText(operandText, Signed(m.gates[i].operand));
        SetText(widthText, Signed(m.gates[i].width));
        break;
    case PieceKind::Wall:
        SetText(lengthText, Signed(m.walls[i].length));
        break;
    case PieceKind::Coin:
        break;
    }
}

void LevelEditor::Register(np::ComponentRegistry& registry) {
    // The strings are the names by which the scene refers to fields and calls. They are separate
    // from the C++ names, so renaming a member leaves the scene working as long as its string
    // stays.
    registry.Component<LevelEditor>("LevelEditor")
        .Field("nameText", &LevelEditor::nameText)
        .Field("statusText", &LevelEditor::statusText)
        .Field("startText", &LevelEditor::startText)
        .Field("targetText", &LevelEditor::targetText)
        .Field("operandText", &LevelEditor::operandText)
        .Field("widthText", &LevelEditor::widthText)
        .Field("lengthText", &LevelEditor::lengthText)
        .Field("operationText", &LevelEditor::operationText)
        .Field("colorSwatch", &LevelEditor::colorSwatch)
        .Field("palette", &LevelEditor::palette)
        .Field("routeBar", &LevelEditor::routeBar)
        .Field("gateBar", &LevelEditor::gateBar)
        .Field("wallBar", &LevelEditor::wallBar)
        .Field("coinBar", &LevelEditor::coinBar)
        .Field("routeSteps", &LevelEditor::routeSteps)
        .Field("gateSteps", &LevelEditor::gateSteps)
        .Field("wallSteps", &LevelEditor::wallSteps)
        .Field("hint", &LevelEditor::hint)
        .Field("undoButton", &LevelEditor::undoButton)
        .Field("redoButton", &LevelEditor::redoButton)
        .Field("turnButton", &LevelEditor::turnButton)
        .Field("shelf", &LevelEditor::shelf)
        .Field("share", &LevelEditor::share)
        .Field("nameEntry", &LevelEditor::nameEntry)
        .Field("art", &LevelEditor::art)
        .Field("_dragging", &LevelEditor::_dragging)
        .Call<&LevelEditor::AddRoute>("AddRoute")
        .Call<&LevelEditor::AddGate>("AddGate")
        .Call<&LevelEditor::AddWall>("AddWall")
        .Call<&LevelEditor::AddCoin>("AddCoin")
        .Call<&LevelEditor::Undo>("Undo")
        .Call<&LevelEditor::Redo>("Redo")
        .Call<&LevelEditor::Turn>("Turn")
        .Call<&LevelEditor::Delete>("Delete")
        .Call<&LevelEditor::Deselect>("Deselect")
        .Call<&LevelEditor::NextColor>("NextColor")
        .Call<&LevelEditor::NextOperation>("NextOperation")
        .Call<&LevelEditor::StepStart>("StepStart")
        .Call<&LevelEditor::StepTarget>("StepTarget")
        .Call<&LevelEditor::StepOperand>("StepOperand")
        .Call<&LevelEditor::StepWidth>("StepWidth")
        .Call<&LevelEditor::StepLength>("StepLength")
        .Call<&LevelEditor::NewLevel>("NewLevel")
        .Call<&LevelEditor::Play>("Play")
        .Call<&LevelEditor::Check>("Check")
        .Call<&LevelEditor::Save>("Save")
        .Call<&LevelEditor::Share>("Share")
        .Call<&LevelEditor::Rename>("Rename")
        .Call<&LevelEditor::OpenShelf>("OpenShelf")
        .Call<&LevelEditor::Leave>("Leave");
}

} // namespace game::editor
