/*
 * Gives a component registry the names and member pointers of the colliders and the rigid body,
 * with a shared helper adding the common collider fields before each type's own.
 */
#include "engine/assets/Registry.h"
#include "engine/physics/Physics.h"

namespace np {

namespace {
// The fields every collider shares, written once for each collider type.
template <class C>
ComponentBuilder<C>& ColliderFields(ComponentBuilder<C>&& b) {
    // A member named through Collider has type `bool Collider::*`, so the cast turns it into a
    // member of C. The builder may be a temporary: finish the chain within the calling statement.
    return b.Field("isTrigger", static_cast<bool C::*>(&Collider::isTrigger))
        .Field("center", static_cast<Vec3 C::*>(&Collider::center));
}
} // namespace

void RegisterPhysicsComponents(ComponentRegistry& r) {
    r.Enum<CapsuleAxis>({{"X", CapsuleAxis::X}, {"Y", CapsuleAxis::Y}, {"Z", CapsuleAxis::Z}});
    ColliderFields(r.Component<BoxCollider>("BoxCollider")).Field("size", &BoxCollider::size);
    ColliderFields(r.Component<SphereCollider>("SphereCollider")).Field("radius", &SphereCollider::radius);
    ColliderFields(r.Component<CapsuleCollider>("CapsuleCollider"))
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("axis", &CapsuleCollider::axis);
    // Only the public settings are listed; the world pointer, index and collider list are runtime
    // links.
    r.Component<RigidBody>("RigidBody")
        .Field("isKinematic", &RigidBody::isKinematic)
        .Field("useGravity", &RigidBody::useGravity)
        .Field("velocity", &RigidBody::velocity)
        .Field("angularVelocity", &RigidBody::angularVelocity);
}

} // namespace np
