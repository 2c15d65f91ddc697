#pragma once
// Turns the trigger contacts of its own object with objects of one tag (compared exactly, case
// included) into three designer-bound events that carry the other object.
#include "engine/assets/References.h"
#include "engine/core/Runtime.h"

#include <string>

namespace np {
class ComponentRegistry;
}

namespace game {

class InteractiveTrigger : public np::Component {
  public:
    std::string targetTag;
    np::CallList<np::SceneObject*> triggerEnter;
    np::CallList<np::SceneObject*> triggerStay;
    np::CallList<np::SceneObject*> triggerExit;

    void OnTriggerEntered(np::Collider& other) override;
    void OnTriggerStaying(np::Collider& other) override;
    void OnTriggerExited(np::Collider& other) override;

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
