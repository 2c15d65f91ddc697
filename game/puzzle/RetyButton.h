#pragma once
// RetyButton shows the retry button, pulsing, when two movers collide. Its click (bound in the scene
// to RetyButtonClick) sends every mover home exactly as a new drawing would, without moving any.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class RetyButton : public np::Component {
  public:
    np::Handle<np::SceneObject> retyButton;

    void CollisonMoverFunc();
    void StarDrawActionFunc();
    void RetyButtonClick();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace game
