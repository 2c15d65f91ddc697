#pragma once
// Turns the trigger volumes that the player's collider meets into hub events: the finish line wins the
// level (once: the player's collider is switched off after it), a stable area switches the sway, and
// product and unload areas (on the volume's object or an ancestor) tell the stack what can be taken or
// dropped. A product area wins over an unload area on the same chain.
#include "engine/core/Component.h"

namespace np {
class Collider;
class ComponentRegistry;
class SceneObject;
} // namespace np

namespace game {

class PlayerInteraction : public np::Component {
  public:
    void OnTriggerEntered(np::Collider& other) override;
    void OnTriggerStaying(np::Collider& other) override;
    void OnTriggerExited(np::Collider& other) override;

    // game/idle cannot see this component, so it registers itself; the game's registration calls it
    // beside RegisterIdleComponents.
    static void Register(np::ComponentRegistry& registry);

  private:
    void Staying(np::SceneObject& other, bool inside);
};

} // namespace game
