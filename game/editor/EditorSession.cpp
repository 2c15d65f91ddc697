/*
 * Holds the one editing state of the process and switches between the editor and a played level by
 * loading scenes. InstallEditorScenes must run first, as it sets the scene indices that OpenEditor
 * and PlayLevel test. PlayLevel stores the level in the session, and the scene's builder reads it
 * back from there.
 */
#include "game/editor/EditorSession.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/editor/ShareCode.h"

namespace game::editor {

namespace {
std::unique_ptr<EditorSession> g_session;
} // namespace

EditorSession& EditorSession::Get() {
    // Made on first use. Reset destroys it, so a reference from an earlier Get must not be used
    // afterwards.
    if (!g_session) g_session = std::make_unique<EditorSession>();
    return *g_session;
}

void EditorSession::Reset() {
    g_session.reset();
}

void EditorSession::NewLevel() {
    model = LevelModel{};
    history.Clear();
    selection.reset();
    savedId.clear();
    savedModel.reset();
    check.reset();
}

void InstallEditorScenes(np::Runtime& runtime, np::AssetLibrary& library) {
    EditorSession& s = EditorSession::Get();
    s.editorScene = -1;
    for (int i = 0; i < runtime.SceneCount(); ++i)
        if (runtime.BuildEntry(i)->name == EDITOR_SCENE_NAME) s.editorScene = i;
    np::AssetLibrary* lib = &library;
    // The builder keeps a pointer to the library, which must therefore live as long as the scene
    // can be loaded.
    s.playScene = runtime.AddScene({"Played level", [lib](np::Runtime& r) {
                                        const EditorSession& session = EditorSession::Get();
                                        lib->BuildScene(r, LevelSceneText(session.played, session.playedUse),
                                                        "the played level \"" + session.played.name + "\"");
                                    }});
}

bool OpenEditor(np::Runtime& runtime) {
    const EditorSession& s = EditorSession::Get();
    if (s.editorScene < 0) {
        np::Log::Error("The build list has no scene named \"" + std::string(EDITOR_SCENE_NAME) +
                       "\": the editor cannot be opened");
        return false;
    }
    np::tween::KillAll(false);
    return runtime.LoadScene(s.editorScene);
}

bool PlayLevel(np::Runtime& runtime, const LevelModel& model, SceneUse use) {
    EditorSession& s = EditorSession::Get();
    if (s.playScene < 0) return false;
    if (const std::string e = CheckPlayable(model); !e.empty()) {
        np::Log::Warning("The level \"" + model.name + "\" cannot be played: " + e);
        return false;
    }
    // Stored apart from `model`, so playing a shared level leaves the one being edited as it was.
    s.played = model;
    s.playedUse = use;
    np::tween::KillAll(false);
    return runtime.LoadScene(s.playScene);
}

std::string OpenSharedLevel(np::Runtime& runtime, std::string_view codeOrLink) {
    DecodedLevel d = DecodeLevel(CodeOfLink(codeOrLink));
    if (!d.level) return d.error;
    if (!PlayLevel(runtime, *d.level, SceneUse::PlayFromLink)) return "The level cannot be played here.";
    return {};
}

} // namespace game::editor
