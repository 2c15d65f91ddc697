/*
 * Computes world poses by walking the parent chain on each call, and turns world values back into
 * local ones when they are set. The setters convert through the parent, store local values and
 * then stamp the change clock. Re-parenting keeps the child lists and the parent pointer in step,
 * then notifies the owning scene object. A transform with a parent must be in that parent's list
 * of children, since detaching and sibling moves look it up there.
 */
#include "engine/core/Transform.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace np {

Vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    return Vec3(parent_->LocalToWorld() * Vec4(localPosition_, 1));
}

Quat Transform::Rotation() const {
    Quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& world) {
    localPosition_ = parent_ ? Vec3(parent_->WorldToLocal() * Vec4(world, 1)) : world;
    Changed();
}

void Transform::SetRotation(const Quat& world) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
    Changed();
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

// Translation times rotation times scale: scaling the rotation's columns applies the scale first,
// along the object's own axes, and the fourth column then holds the position.
Mat4 Transform::LocalMatrix() const {
    Mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPosition_, 1);
    return m;
}

Mat4 Transform::LocalToWorld() const {
    Mat4 m = LocalMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
    Changed();
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return true;
    // IsChildOf does not count the transform itself, so self-parenting needs its own test. Either
    // case would close a loop, and the walks up the chain would never end.
    if (parent == this || (parent && parent->IsChildOf(*this))) return false;

    // Read before detaching, while the old chain still gives the world pose.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();

    DetachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
    }
    Changed();
    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        // A world scale of 2 under a parent scale of 4 gives a local 0.5; a zero parent scale
        // leaves the world value as the local one.
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
    }
    object_->OnParentChanged();
    return true;
}

int Transform::SiblingIndex() const {
    if (!parent_) return object_->RootIndex();
    auto& s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // The range is taken after the removal: with three siblings, index 5 becomes 2, the last
    // place.
    index = std::clamp(index, 0, int(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::FindChild(std::string_view name) const {
    for (Transform* c : children_)
        if (c->object_->name == name) return c;
    return nullptr;
}

} // namespace np
