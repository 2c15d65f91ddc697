/*
 * Answers the level events inside a played level and provides the button that opens the editor.
 * Both components work through the shared EditorSession, which holds the scene index to reload and
 * the model that was played, and so carries them across scene changes.
 */
#include "game/editor/PlayedLevel.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "game/editor/EditorSession.h"
#include "game/flow/EventManager.h"

namespace game::editor {

// Each Attach here has its Detach in OnDisabled; without it the events would keep a pointer to a
// component that is gone.
void PlayedLevel::OnEnabled() {
    EventManager::RestartLevel.Attach<&PlayedLevel::PlayAgain>(this);
    EventManager::OpenNextLevel.Attach<&PlayedLevel::Leave>(this);
}

void PlayedLevel::OnDisabled() {
    EventManager::RestartLevel.Detach<&PlayedLevel::PlayAgain>(this);
    EventManager::OpenNextLevel.Detach<&PlayedLevel::Leave>(this);
}

void PlayedLevel::PlayAgain() {
    np::tween::KillAll(false);
    const EditorSession& s = EditorSession::Get();
    // A negative playScene means there is no scene to play again, so nothing is loaded.
    if (s.playScene >= 0) Object().GetRuntime().LoadScene(s.playScene);
}

void PlayedLevel::Leave() {
    // The flag is never set back here; the next scene starts with its own component.
    if (_isLeaving) return;
    _isLeaving = true;
    // A pause panel may have stopped time; the next scene starts with it running.
    Object().GetRuntime().time.timeScale = 1;
    if (from == PlayedFrom::Editor) {
        game::editor::OpenEditor(Object().GetRuntime());
        return;
    }
    np::tween::KillAll(false);
    Object().GetRuntime().LoadScene(0);
}

void PlayedLevel::Register(np::ComponentRegistry& registry) {
    registry.Enum<PlayedFrom>({{"Editor", PlayedFrom::Editor}, {"Link", PlayedFrom::Link}});
    registry.Component<PlayedLevel>("PlayedLevel")
        .Field("from", &PlayedLevel::from)
        .Field("_isLeaving", &PlayedLevel::_isLeaving)
        .Call<&PlayedLevel::PlayAgain>("PlayAgain")
        .Call<&PlayedLevel::Leave>("Leave");
}

void EditorButton::OpenEditor() {
    EditorSession& s = EditorSession::Get();
    s.notice.clear();
    // From a level opened by a link, the editor opens that level: a friend's level to build on.
    if (Object().GetScene().BuildIndex() == s.playScene && s.playedUse == SceneUse::PlayFromLink) {
        // NewLevel comes first, so its reset cannot overwrite the model copied in next.
        s.NewLevel();
        s.model = s.played;
    }
    game::editor::OpenEditor(Object().GetRuntime());
}

void EditorButton::Register(np::ComponentRegistry& registry) {
    registry.Component<EditorButton>("EditorButton").Call<&EditorButton::OpenEditor>("OpenEditor");
}

} // namespace game::editor
