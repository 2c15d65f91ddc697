#pragma once
// What the editor keeps while its scene comes and goes: the level being edited with its undo history
// and selection, where it is saved, the level being played and where playing it leads back to. The
// editor scene is unloaded whenever a level is played, so all of this lives for the whole process,
// like the event hub; tests start each case with Reset().
//
//   InstallEditorScenes(runtime, library)   adds the scene that plays a level to the build list and
//                                           finds the editor's own scene (named "Editor") in it
//   OpenEditor(runtime)                     loads the editor scene
//   PlayLevel(runtime, model, use)          loads a scene built from the model (LevelScene.h)
//   OpenSharedLevel(runtime, codeOrLink)    a shared level played at once; the reason when it cannot be
//   SetShelf(shelf) / Shelf()               where "My levels" are kept (none: saving says so)
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Runtime.h"
#include "game/editor/EditOperations.h"
#include "game/editor/LevelScene.h"
#include "game/editor/LevelShelf.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace game::editor {

// What the solver said about the level as it was when it was asked.
struct CheckResult {
    enum class Status { Solvable, Unsolvable, Undecided };
    Status status = Status::Undecided;
    std::string summary; // one line for the player: the verdict, the reason, the difficulty
    LevelModel level;    // the level it speaks of; a later edit makes it stale
    // The winning path of each route, as board points (x, z), for the ghost line.
    std::vector<std::vector<np::Vec2>> paths;
};

class EditorSession {
  public:
    static EditorSession& Get();
    // Forgets everything (tests): a new level, no history, no scenes, no shelf.
    static void Reset();

    LevelModel model;
    EditHistory history;
    std::optional<PieceRef> selection;
    std::string savedId;                  // the shelf entry this level was opened from or last saved to
    std::optional<LevelModel> savedModel; // the level as it was then
    std::optional<CheckResult> check;

    // The level being played and how; the played scene builds from these.
    LevelModel played;
    SceneUse playedUse = SceneUse::PlayFromEditor;

    int editorScene = -1; // build indices; -1 until InstallEditorScenes found or made them
    int playScene = -1;
    // The address of the browser build, which links are made from (the page's own, in the browser).
    std::string linkBase = "http://127.0.0.1:8000/";
    // A message for the editor to show when it opens (why a shared level could not be opened).
    std::string notice;
    // Puts a text on the platform's clipboard; true when it is there (none: the platform has none).
    std::function<bool(const std::string&)> copyText;

    void SetShelf(std::unique_ptr<LevelShelf> shelf) { shelf_ = std::move(shelf); }
    LevelShelf* Shelf() const { return shelf_.get(); }

    // Starts a new, empty level (its history too).
    void NewLevel();
    // Whether the level holds work that is on no shelf: changed since it was saved or opened, or, never
    // saved, anything at all.
    bool HasUnsavedChanges() const { return savedModel ? !(model == *savedModel) : !(model == LevelModel{}); }
    // Makes an edit through one of the operations and keeps the model before it for undo; the
    // selection follows what the edit returns. False when the operation refused.
    template <class Change>
    bool Edit(Change&& edit) {
        const LevelModel before = model;
        if (!edit(model) || model == before) {
            model = before;
            return false;
        }
        history.Record(before);
        return true;
    }

  private:
    std::unique_ptr<LevelShelf> shelf_;
};

void InstallEditorScenes(np::Runtime& runtime, np::AssetLibrary& library);
bool OpenEditor(np::Runtime& runtime);
bool PlayLevel(np::Runtime& runtime, const LevelModel& model, SceneUse use);
std::string OpenSharedLevel(np::Runtime& runtime, std::string_view codeOrLink);

// The name of the editor's scene in the build list.
constexpr const char* EDITOR_SCENE_NAME = "Editor";

} // namespace game::editor
