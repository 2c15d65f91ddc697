#pragma once
// A scene object's place in the world: local position, rotation and scale relative to its parent, the
// parent itself and the ordered children. World values are derived from the chain of parents each time
// they are asked for, so there is no cache to go stale.
//
// Every change to a transform's local values or its parent takes a fresh number from one clock that
// only counts up (ChangedAt). Whatever copies a world pose can note the clock when it reads (Clock()),
// and later find that the pose may differ only if this transform or one of its parents changed since.
#include "engine/math/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace np {

class SceneObject;

namespace detail {
inline uint64_t g_transformClock = 0;
} // namespace detail

class Transform {
  public:
    explicit Transform(SceneObject& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *object_; }

    // Local (relative to the parent).
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return np::EulerAngles(localRotation_); }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        Changed();
    }
    void SetLocalEulerAngles(const Vec3& degrees) {
        localRotation_ = Euler(degrees);
        Changed();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Changed();
    }

    // When this transform's own values or parent last changed, on the clock of all transforms.
    uint64_t ChangedAt() const { return changedAt_; }
    static uint64_t Clock() { return detail::g_transformClock; }
    // Whether this transform or one of its parents changed after `clock` (a reading of Clock()).
    bool ChangedSince(uint64_t clock) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->changedAt_ > clock) return true;
        return false;
    }

    // World.
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return np::EulerAngles(Rotation()); }
    // Product of the scales up the chain; exact unless a parent is both rotated and scaled unevenly.
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
    void Translate(const Vec3& worldOffset) { SetPosition(Position() + worldOffset); }

    Vec3 Forward() const { return Rotation() * axis::Forward; }
    Vec3 Right() const { return Rotation() * axis::Right; }
    Vec3 Up() const { return Rotation() * axis::Up; }

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    Transform& Root();
    // Re-parents this transform (nullptr: to the scene root). With keepWorldPose the world position,
    // rotation and scale stay as they were; otherwise the local values stay. Refuses (returns false) a
    // parent that is this transform or one of its descendants.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    const std::vector<Transform*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Transform* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // The first direct child with this name; nullptr when there is none.
    Transform* FindChild(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;

  private:
    friend class SceneObject;
    friend class Runtime;
    void DetachFromParent();
    void Changed() { changedAt_ = ++detail::g_transformClock; }

    SceneObject* object_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t changedAt_ = 0;
};

} // namespace np
