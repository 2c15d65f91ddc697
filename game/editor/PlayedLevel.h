#pragma once
// PlayedLevel stands in the scene of a level made by a player, where the LevelManager is switched off:
// it answers the level buttons instead. RestartLevel plays the same level again; OpenNextLevel (the
// win panel's button, and the pause panel's way out) leads back to where the level was opened from:
// the editor, or, for a level opened from a link, the game itself (its start-up scene). One scene
// leaves once, however often the event comes before the next scene replaces it.
#include "engine/core/Component.h"

#include <cstdint>

namespace np {
class ComponentRegistry;
}

namespace game::editor {

enum class PlayedFrom : int32_t { Editor = 0, Link = 1 };

class PlayedLevel : public np::Component {
  public:
    PlayedFrom from = PlayedFrom::Editor;
    bool _isLeaving = false;

    void PlayAgain();
    void Leave();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

// The start panel's way into the editor: a button bound to OpenEditor. In a level opened from a link it
// opens that level in the editor.
class EditorButton : public np::Component {
  public:
    void OpenEditor();
    static void Register(np::ComponentRegistry& registry);
};

} // namespace game::editor
