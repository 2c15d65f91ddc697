/*
 * Passes changes of enabled state, active state, parent and tag on to the Runtime, which keeps the
 * hooks and the tag index in step. Enabled and active flags are stored before the Runtime is told,
 * so its refresh reads the new state. Active state flows down the tree from parent to child.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Runtime.h"

#include <ostream>

namespace np {

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    object_->GetRuntime().Refresh(*this);
}

SceneObject::SceneObject(Runtime& runtime, Scene& scene, std::string name_)
    : name(std::move(name_)), runtime_(&runtime), scene_(&scene), transform_(*this) {}

// Children are freed by the runtime together with their parent, so nothing to unlink here but the index
// of tags.
SceneObject::~SceneObject() {
    if (creationOrder_ != 0) runtime_->Untag(*this);
}

ObjectTag& ObjectTag::operator=(std::string value) {
    if (value == value_) return *this;
    const bool indexed = owner_->creationOrder_ != 0;
    // The index is keyed by tag, so the object must leave it while value_ still holds the old one.
    if (indexed) owner_->runtime_->Untag(*owner_);
    value_ = std::move(value);
    if (indexed) owner_->runtime_->IndexTag(*owner_);
    return *this;
}

std::ostream& operator<<(std::ostream& os, const ObjectTag& tag) {
    return os << tag.str();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component& c = *component;
    // The object owns the component before Register sees it.
    components_.push_back(std::move(component));
    runtime_->Register(c);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* parent = transform_.Parent();
    RefreshActive(parent ? parent->Object().ActiveInHierarchy() : true);
}

// An unchanged result ends the walk, since the children depend only on it: activating an object
// under an inactive parent gives true && false, so nothing below is visited.
void SceneObject::RefreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    runtime_->RefreshAll(*this);
    // A hook above may have re-parented or re-activated things; read the children afresh.
    for (size_t i = 0; i < transform_.ChildCount(); ++i)
        transform_.Child(i)->Object().RefreshActive(activeInHierarchy_);
}

void SceneObject::OnParentChanged() {
    Transform* parent = transform_.Parent();
    // The scene changes before any hook from the refresh runs. A detached object keeps its scene.
    if (parent && parent->Object().scene_ != scene_) runtime_->MoveToScene(*this, *parent->Object().scene_);
    RefreshActive(parent ? parent->Object().ActiveInHierarchy() : true);
}

std::string SceneObject::Path() const {
    std::string path = name;
    // Gun under Arm under Body grows from "Gun" to "Arm/Gun" to "Body/Arm/Gun".
    for (const Transform* p = transform_.Parent(); p; p = p->Parent()) path = p->Object().name + "/" + path;
    return path;
}

// Builds a new list of roots on each call; an object not in it gives -1.
int SceneObject::RootIndex() const {
    int i = 0;
    for (SceneObject* o : runtime_->RootObjects(*scene_)) {
        if (o == this) return i;
        ++i;
    }
    return -1;
}

} // namespace np
