#pragma once
// The geometry under the colliders: world-space shapes, their bounds, overlap and penetration tests and
// ray tests. Pure functions on values, so that the tables of cases can test them without a scene.
//
//   WorldShape                    a box (centre, three unit axes, half extents) or a rounded segment
//                                 (capsule: two ends and a radius; a sphere is a segment of length 0)
//   Bounds(shape)                 the axis-aligned box around it
//   Penetrate(a, b, out, hint)    whether they overlap (touching counts) and, if so, the normal from a
//                                 towards b, the depth and a contact point; `hint` (optional) carries
//                                 what settled the last test of the same pair, tried first
//   RayHitShape(shape, ...)       the first hit of a ray from outside; nothing from inside or on the surface
//   Contains(shape, point)        inside or on the surface
#include "engine/math/Math.h"

#include <cstdint>

namespace np::geom {

struct Aabb {
    Vec3 min{0};
    Vec3 max{0};
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center{0};
    // Box.
    Vec3 axes[3] = {axis::Right, axis::Up, axis::Forward};
    Vec3 halfExtents{0};
    // Sphere and capsule: the segment between a and b, grown by radius.
    Vec3 a{0}, b{0};
    float radius = 0;
};

struct Penetration {
    Vec3 normal{0, 1, 0}; // from the first shape towards the second
    float depth = 0;      // how far the second must move along normal to only touch
    Vec3 point{0};
};

WorldShape MakeBox(const Vec3& center, const Quat& rotation, const Vec3& halfExtents);
WorldShape MakeSphere(const Vec3& center, float radius);
WorldShape MakeCapsule(const Vec3& a, const Vec3& b, float radius);

Aabb Bounds(const WorldShape& s);
// All six sides compared, without a branch between them: whether two boxes in a list of pairs meet is
// a toss-up that a processor guesses wrong too often.
inline bool BoundsOverlap(const Aabb& p, const Aabb& q) {
    return (p.min.x <= q.max.x) & (q.min.x <= p.max.x) & (p.min.y <= q.max.y) & (q.min.y <= p.max.y) &
           (p.min.z <= q.max.z) & (q.min.z <= p.max.z);
}

// What a pair tested step after step keeps from one test to the next in `hint`: for two boxes, the axis
// that last kept them apart or a corner of one that lay inside the other. It only saves work: the answer
// is the same whatever the hint holds. A pair starts at NO_HINT.
constexpr uint8_t NO_HINT = 255;
bool Penetrate(const WorldShape& a, const WorldShape& b, Penetration* out = nullptr, uint8_t* hint = nullptr);
inline bool Overlap(const WorldShape& a, const WorldShape& b) {
    return Penetrate(a, b, nullptr);
}

bool Contains(const WorldShape& s, const Vec3& point);
// `direction` must be of unit length. On a hit fills the distance and the outward normal there.
bool RayHitShape(const WorldShape& s, const Vec3& origin, const Vec3& direction, float maxDistance,
                 float& distance, Vec3& normal);

// Closest points between segments p1-q1 and p2-q2 (s and t are the parameters along each).
float ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, float& s,
                            float& t, Vec3& c1, Vec3& c2);

} // namespace np::geom
