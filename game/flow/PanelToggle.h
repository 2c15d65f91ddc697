#pragma once
// PanelToggle shows and hides a panel from buttons: its Toggle, Show and Hide are bound to button clicks
// in the scene, so a shop can open over the level and close again instead of covering it for good.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class PanelToggle : public np::Component {
  public:
    np::Handle<np::SceneObject> panel;

    void Toggle();
    void Show();
    void Hide();

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
