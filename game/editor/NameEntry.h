#pragma once
// NameEntry is the editor's panel for typing a name: it opens the input's text entry (Input.h), shows
// what is being typed with a caret, and hands the text on when the player confirms it (OK, or Enter),
// or drops it (Cancel, or Escape).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UI.h"

#include <functional>
#include <string>

namespace np {
class ComponentRegistry;
}

namespace game::editor {

class NameEntry : public np::Component {
  public:
    np::Handle<np::SceneObject> panel;
    np::Handle<np::TextLabel> titleText;
    np::Handle<np::TextLabel> entryText;

    void Begin(const std::string& title, const std::string& text,
               std::function<void(const std::string&)> done);
    bool IsOpen() const { return open_; }
    void Confirm();
    void Cancel();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFrame() override;
    void OnDisabled() override;

  private:
    void Close();
    bool open_ = false;
    std::function<void(const std::string&)> done_;
};

} // namespace game::editor
