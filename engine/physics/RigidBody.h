#pragma once
// A rigid body makes the colliders on its object (and on descendants without a body of their own) take
// part in contacts, and moves them.
//
//   kinematic            moved only by its transform (tweens, code); it is never pushed
//   moved by velocity    every physics step its position advances by velocity and its rotation turns by
//                        angularVelocity (radians per second about the world axes), gravity added when
//                        useGravity is on; then it is pushed out of the solid colliders it ran into and
//                        loses the part of its velocity that points into them. No friction, bounce or
//                        stacking: just stopped at walls.
//
// A velocity or angular velocity that is not finite is set to zero at the next step (the body stays put).
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace np {

class Collider;
class PhysicsWorld;

class RigidBody : public Component {
  public:
    bool isKinematic = false;
    bool useGravity = false;
    Vec3 velocity{0};
    Vec3 angularVelocity{0};

    bool InWorld() const { return world_ != nullptr; }

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    uint32_t index_ = 0;              // in the world's list of bodies
    std::vector<Collider*> colliders_; // in the world and moved by this body
};

} // namespace np
