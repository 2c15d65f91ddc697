#pragma once
// Colliders: the shapes physics sees on a scene object. A collider follows its object's world position,
// rotation and scale; it is in the physics world while it is active and enabled and leaves it when it is
// disabled, deactivated or destroyed (its trigger contacts end then, see PhysicsWorld.h). Its values may
// change at any time: the world reads them again at every physics step.
//
//   BoxCollider        center, size (edge lengths), in the object's own space
//   SphereCollider     center, radius (scaled by the largest axis of the object's scale)
//   CapsuleCollider    center, radius, height (end to end, caps included), axis
//
// Every collider is solid or a trigger (isTrigger) and takes its layer from its object.
//
// Bad values: a size, radius or scale of zero or less on any axis, or a position, rotation or size that is
// not finite, makes the collider "unusable": it stays in the world but touches nothing and no ray hits it
// (contacts it had end with their exits). A negative scale mirrors, so its size counts. A capsule whose
// height is below twice its radius is a sphere; a negative height is unusable.
#include "engine/core/Runtime.h"
#include "engine/physics/Shapes.h"

#include <cstdint>

namespace np {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center{0};

    virtual geom::ShapeKind Kind() const = 0;
    // The rigid body that moves this collider: one on its object or the nearest ancestor, or null.
    RigidBody* AttachedBody() const { return body_; }
    // Whether it is in the world now (active and enabled).
    bool InWorld() const { return world_ != nullptr; }
    // The world shape as the last physics step (or query) read it; false when unusable or not in the world.
    bool LastWorldShape(geom::WorldShape& out) const;

    // Reads the shape at its object's present pose; false when the values are unusable.
    virtual bool ComputeWorldShape(geom::WorldShape& out) const = 0;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    uint32_t proxy_ = 0;     // index into the world's proxy arrays while in the world
    uint64_t joinOrder_ = 0; // when it joined: the order of contact pairs and of their delivery
    RigidBody* body_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1};
    geom::ShapeKind Kind() const override { return geom::ShapeKind::Box; }
    bool ComputeWorldShape(geom::WorldShape& out) const override;
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    geom::ShapeKind Kind() const override { return geom::ShapeKind::Sphere; }
    bool ComputeWorldShape(geom::WorldShape& out) const override;
};

enum class CapsuleAxis : int32_t { X = 0, Y = 1, Z = 2 };

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    CapsuleAxis axis = CapsuleAxis::Y;
    geom::ShapeKind Kind() const override { return geom::ShapeKind::Capsule; }
    bool ComputeWorldShape(geom::WorldShape& out) const override;
};

} // namespace np
