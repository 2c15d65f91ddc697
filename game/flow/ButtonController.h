#pragma once
// ButtonController sits on a game-flow button and turns its press (bound in the scene to
// ButtonClicked) into one of the hub's level events. A start button also fires once on the first
// touch that the input system tracks, wherever it lands.
#include "engine/core/Component.h"
#include "game/flow/ButtonTypes.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class ButtonController : public np::Component {
  public:
    ButtonTypes buttonTypes = ButtonTypes::StartLevel;
    bool once = false; // the touch-to-start has fired

    void ButtonClicked();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFrame() override;
};

} // namespace game
