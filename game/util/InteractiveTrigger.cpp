/*
 * Routes the enter, stay and exit callbacks through one tag filter, Relay, each handing it a
 * different event. A change to the filter therefore affects all three.
 */
#include "game/util/InteractiveTrigger.h"

#include "engine/assets/Registry.h"
#include "engine/physics/Collider.h"

namespace game {

namespace {
// The tag is read afresh at every contact callback, so an object retagged while inside can raise
// the enter event without a matching exit.
void Relay(const np::CallList<np::SceneObject*>& event, const std::string& tag, np::Collider& other) {
    np::SceneObject& object = other.Object();
    if (object.CompareTag(tag)) event.Invoke(&object);
}
} // namespace

void InteractiveTrigger::OnTriggerEntered(np::Collider& other) {
    Relay(triggerEnter, targetTag, other);
}

void InteractiveTrigger::OnTriggerStaying(np::Collider& other) {
    Relay(triggerStay, targetTag, other);
}

void InteractiveTrigger::OnTriggerExited(np::Collider& other) {
    Relay(triggerExit, targetTag, other);
}

void InteractiveTrigger::Register(np::ComponentRegistry& r) {
    r.Component<InteractiveTrigger>("InteractiveTrigger")
        .Field("targetTag", &InteractiveTrigger::targetTag)
        .Field("triggerEnter", &InteractiveTrigger::triggerEnter)
        .Field("triggerStay", &InteractiveTrigger::triggerStay)
        .Field("triggerExit", &InteractiveTrigger::triggerExit);
}

} // namespace game
