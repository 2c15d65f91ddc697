// Colliders and rigid bodies: their world shapes and their joining and leaving the world.
//
// A collider's world shape comes from its object's world pose at the moment it is read: the centre is in
// the object's own space (scaled, rotated and moved with it); sizes scale by the absolute scale, so a
// mirrored object keeps its size. A sphere's radius scales by the largest axis, a capsule's radius by the
// larger of the two axes across it and its height by the axis along it.
#include "engine/physics/Collider.h"

#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {

bool Positive(float v) {
    return v > 0 && std::isfinite(v);
}

bool ReadPose(const Transform& t, Vec3& position, Quat& rotation, Vec3& scale) {
    position = t.Position();
    rotation = t.Rotation();
    scale = t.LossyScale();
    return IsFinite(position) && IsFinite(scale) && std::isfinite(rotation.w) && std::isfinite(rotation.x) &&
           std::isfinite(rotation.y) && std::isfinite(rotation.z);
}

bool CentreOf(const Vec3& position, const Quat& rotation, const Vec3& scale, const Vec3& localCentre,
              Vec3& out) {
    if (!IsFinite(localCentre)) return false;
    if (localCentre == Vec3(0)) { // the usual case, and exactly what the turn below would give
        out = position;
        return true;
    }
    out = position + rotation * (localCentre * scale);
    return IsFinite(out);
}

} // namespace

bool Collider::LastWorldShape(geom::WorldShape& out) const {
    if (!world_) return false;
    return world_->LastShape(proxy_, out);
}

void Collider::OnEnabled() {
    PhysicsWorld::Of(Object().GetRuntime()).Join(*this);
}

void Collider::OnDisabled() {
    if (world_) world_->Leave(*this);
}

bool BoxCollider::ComputeWorldShape(geom::WorldShape& out) const {
    Vec3 p, s, c;
    Quat q;
    if (!ReadPose(GetTransform(), p, q, s)) return false;
    if (!Positive(size.x) || !Positive(size.y) || !Positive(size.z)) return false;
    Vec3 half = size * glm::abs(s) * 0.5f;
    if (!Positive(half.x) || !Positive(half.y) || !Positive(half.z)) return false;
    if (!CentreOf(p, q, s, center, c)) return false;
    out = geom::MakeBox(c, q, half);
    return true;
}

bool SphereCollider::ComputeWorldShape(geom::WorldShape& out) const {
    Vec3 p, s, c;
    Quat q;
    if (!ReadPose(GetTransform(), p, q, s)) return false;
    Vec3 a = glm::abs(s);
    if (!Positive(radius) || !Positive(a.x) || !Positive(a.y) || !Positive(a.z)) return false;
    float r = radius * std::max({a.x, a.y, a.z});
    if (!Positive(r) || !CentreOf(p, q, s, center, c)) return false;
    out = geom::MakeSphere(c, r);
    return true;
}

bool CapsuleCollider::ComputeWorldShape(geom::WorldShape& out) const {
    Vec3 p, s, c;
    Quat q;
    if (!ReadPose(GetTransform(), p, q, s)) return false;
    Vec3 a = glm::abs(s);
    if (!Positive(radius) || !(height >= 0) || !std::isfinite(height)) return false;
    if (!Positive(a.x) || !Positive(a.y) || !Positive(a.z)) return false;
    int k = axis == CapsuleAxis::X ? 0 : axis == CapsuleAxis::Z ? 2 : 1; // anything else reads as Y
    float across = std::max(a[(k + 1) % 3], a[(k + 2) % 3]);
    float r = radius * across;
    float h = height * a[k];
    if (!Positive(r) || !std::isfinite(h) || !CentreOf(p, q, s, center, c)) return false;
    Vec3 dir(0);
    dir[k] = 1;
    dir = q * dir;
    float halfSegment = std::max(0.0f, h * 0.5f - r);
    out = geom::MakeCapsule(c - dir * halfSegment, c + dir * halfSegment, r);
    return true;
}

void RigidBody::OnEnabled() {
    PhysicsWorld::Of(Object().GetRuntime()).Join(*this);
}

void RigidBody::OnDisabled() {
    if (world_) world_->Leave(*this);
}

} // namespace np
