#pragma once
// MoverCollider decides what a mover's contacts mean. Touching another mover stops both and pushes
// each along the other's last path segment, plays a crash effect and tells the level (the retry
// button shows). Entering a trigger: a gate changes the number, a wall knocks the mover back, a coin
// is collected. The scene gives every mover a solid collider and a kinematic body; gates, walls and
// coins are triggers.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class DrawManager;

class MoverCollider : public np::Component {
  public:
    np::Handle<DrawManager> drawManager;

    void OnContactEntered(const np::Collision& collision) override;
    void OnTriggerEntered(np::Collider& other) override;

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
