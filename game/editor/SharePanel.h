#pragma once
// SharePanel shows a level as its share code and, once the solver has found that it can be won, as a
// link to the browser build with the code after '#' (which the browser never sends to the server).
// Copying puts either on the clipboard where the platform has one.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UI.h"
#include "game/editor/EditorSession.h"

#include <string>

namespace np {
class ComponentRegistry;
}

namespace game::editor {

class SharePanel : public np::Component {
  public:
    np::Handle<np::SceneObject> panel;
    np::Handle<np::TextLabel> codeText;
    np::Handle<np::TextLabel> linkText;
    np::Handle<np::TextLabel> noteText;
    np::Handle<np::Button> linkButton;
    // What is shared (read by tests through the state dump, as a player reads the screen).
    std::string code;
    std::string link;

    // The check must be for this very level; a link is given only when it says Solvable.
    void Show(const LevelModel& level, const CheckResult& check);
    void Close();
    void CopyCode();
    void CopyLink();

    static void Register(np::ComponentRegistry& registry);

  private:
    void Note(const std::string& text);
};

// How a long text shows on one line: its start, and an ellipsis.
std::string Shortened(const std::string& text, size_t characters);

} // namespace game::editor
