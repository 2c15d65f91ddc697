// Shape geometry.
//
// Assumptions: shapes are finite and have positive sizes (the world drops any that are not before it asks
// anything here). Touching counts as overlapping everywhere, so that a body pushed out of a wall until it
// only touches keeps its contact instead of flickering in and out of it.
//
// Algorithms:
//   rounded against rounded   closest points of two segments (sphere = segment of length 0)
//   box against rounded       the squared distance from a segment to a box is piecewise quadratic along
//                             the segment, with its breaks where the segment crosses a face plane; each
//                             piece is minimised in closed form, so the answer is exact, not iterated
//   box against box           separating axes (3 + 3 face normals, 9 edge crossings), the axis of least
//                             overlap gives the normal
//   rays                      sphere and capsule by the quadratic, box by slabs in the box's own frame
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace np::geom {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

Vec3 ToLocal(const WorldShape& box, const Vec3& p) {
    Vec3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}
Vec3 ToWorldDir(const WorldShape& box, const Vec3& v) {
    return box.axes[0] * v.x + box.axes[1] * v.y + box.axes[2] * v.z;
}
Vec3 ToWorldPoint(const WorldShape& box, const Vec3& p) {
    return box.center + ToWorldDir(box, p);
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 <= 0) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

float ExcessSq(const Vec3& p, const Vec3& h) {
    float s = 0;
    for (int i = 0; i < 3; ++i) {
        float e = std::abs(p[i]) - h[i];
        if (e > 0) s += e * e;
    }
    return s;
}

// Squared distance from the local segment o + t d (t in [0, 1]) to the box of half extents h at the origin.
float SegmentBoxDistSq(const Vec3& o, const Vec3& d, const Vec3& h, float& bestT) {
    float ts[16]; // at most 8 used; the room keeps the compiler's bounds check of std::sort quiet
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (float plane : {-h[i], h[i]}) {
            float t = (plane - o[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    std::sort(ts, ts + n);
    float best = INF;
    bestT = 0;
    auto consider = [&](float t) {
        float v = ExcessSq(o + d * t, h);
        if (v < best) {
            best = v;
            bestT = t;
        }
    };
    consider(0);
    consider(1);
    for (int k = 0; k + 1 < n; ++k) {
        float t0 = ts[k], t1 = ts[k + 1];
        float tm = 0.5f * (t0 + t1);
        float sumAB = 0, sumBB = 0;
        for (int i = 0; i < 3; ++i) {
            float v = o[i] + tm * d[i];
            float alpha, beta;
            if (v > h[i]) {
                alpha = o[i] - h[i];
                beta = d[i];
            } else if (v < -h[i]) {
                alpha = -h[i] - o[i];
                beta = -d[i];
            } else {
                continue;
            }
            sumAB += alpha * beta;
            sumBB += beta * beta;
        }
        consider(sumBB > 0 ? std::clamp(-sumAB / sumBB, t0, t1) : tm);
    }
    return best;
}

bool RoundedRounded(const WorldShape& a, const WorldShape& b, Penetration* out) {
    float s, t;
    Vec3 c1, c2;
    float d2 = ClosestSegmentSegment(a.a, a.b, b.a, b.b, s, t, c1, c2);
    float r = a.radius + b.radius;
    if (d2 > r * r) return false;
    if (!out) return true;
    float d = std::sqrt(d2);
    Vec3 n;
    if (d > 1e-7f) {
        n = (c2 - c1) / d;
    } else {
        n = Normalized(b.center - a.center);
        if (n == Vec3(0)) n = axis::Up;
    }
    out->normal = n;
    out->depth = r - d;
    out->point = c1 + n * (a.radius - out->depth * 0.5f);
    return true;
}

// Normal from the box towards the rounded shape.
bool BoxRounded(const WorldShape& box, const WorldShape& r, Penetration* out) {
    Vec3 o = ToLocal(box, r.a);
    Vec3 d = ToLocal(box, r.b) - o;
    float t;
    float d2 = SegmentBoxDistSq(o, d, box.halfExtents, t);
    if (d2 > r.radius * r.radius) return false;
    if (!out) return true;
    const Vec3& h = box.halfExtents;
    if (d2 > 1e-12f) {
        Vec3 p = o + d * t;
        Vec3 q = glm::clamp(p, -h, h);
        float dist = std::sqrt(d2);
        out->normal = ToWorldDir(box, (p - q) / dist);
        out->depth = r.radius - dist;
        out->point = ToWorldPoint(box, q);
        return true;
    }
    // The segment itself enters the box: push out through the nearest face from the segment point
    // nearest the centre (or, when that one is outside, the point found above).
    Vec3 p = ClosestOnSegment(o, o + d, Vec3(0));
    if (ExcessSq(p, h) > 0) p = o + d * t;
    int k = 0;
    float gap = INF;
    for (int i = 0; i < 3; ++i) {
        float g = h[i] - std::abs(p[i]);
        if (g < gap) {
            gap = g;
            k = i;
        }
    }
    Vec3 n(0);
    n[k] = p[k] < 0 ? -1.0f : 1.0f;
    out->normal = ToWorldDir(box, n);
    out->depth = gap + r.radius;
    out->point = ToWorldPoint(box, p);
    return true;
}

constexpr float AXIS_EPS = 1e-6f;

// Box B seen from box A: R[i][j] = A_i . B_j; AbsR the same made positive and raised a little, so that
// the cross product of two nearly parallel edges (rounding noise) never looks like an axis that keeps
// the boxes apart; B's centre from A's along A's axes (t).
struct BoxFrame {
    float R[3][3], AbsR[3][3];
    Vec3 t;

    BoxFrame(const WorldShape& A, const WorldShape& B, const Vec3& tw) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                R[i][j] = glm::dot(A.axes[i], B.axes[j]);
                AbsR[i][j] = std::abs(R[i][j]) + AXIS_EPS;
            }
        t = {glm::dot(tw, A.axes[0]), glm::dot(tw, A.axes[1]), glm::dot(tw, A.axes[2])};
    }
};

// How far the boxes overlap along one of the fifteen axes, not divided by the axis's length: below zero
// when it keeps them apart. 0-2: A's faces, 3-5: B's, 6-14: A_i x B_j at 6 + 3i + j. Each reads of the
// frame only what its axis needs, worked out as the frame works it out, so that a pair's axis tried
// on its own answers exactly as it does among the others.
float AxisOverlap(int k, const WorldShape& A, const WorldShape& B, const Vec3& tw) {
    const Vec3& ea = A.halfExtents;
    const Vec3& eb = B.halfExtents;
    auto r = [&](int i, int j) { return glm::dot(A.axes[i], B.axes[j]); };
    auto abs = [&](int i, int j) { return std::abs(r(i, j)) + AXIS_EPS; };
    auto t = [&](int i) { return glm::dot(tw, A.axes[i]); };
    if (k < 3) return ea[k] + (eb[0] * abs(k, 0) + eb[1] * abs(k, 1) + eb[2] * abs(k, 2)) - std::abs(t(k));
    if (k < 6) {
        const int j = k - 3;
        const float dist = t(0) * r(0, j) + t(1) * r(1, j) + t(2) * r(2, j);
        return (ea[0] * abs(0, j) + ea[1] * abs(1, j) + ea[2] * abs(2, j)) + eb[j] - std::abs(dist);
    }
    const int i = (k - 6) / 3, j = (k - 6) % 3;
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    const float ra = ea[i1] * abs(i2, j) + ea[i2] * abs(i1, j);
    const float rb = eb[j1] * abs(i, j2) + eb[j2] * abs(i, j1);
    return ra + rb - std::abs(t(i2) * r(i1, j) - t(i1) * r(i2, j));
}

// Whether corner `w` lies inside the other box with room to spare, room enough that rounding cannot make
// it so for boxes that do not overlap: corners 0-7 are B's, inside A; 8-15 are A's, inside B; bits 0, 1
// and 2 of its number pick the plus side of the corner's box's first, second and third axis.
bool CornerInside(int w, const WorldShape& A, const WorldShape& B) {
    const WorldShape& own = w < 8 ? B : A;
    const WorldShape& other = w < 8 ? A : B;
    Vec3 p = own.center - other.center;
    for (int k = 0; k < 3; ++k) p += own.axes[k] * ((w >> k) & 1 ? own.halfExtents[k] : -own.halfExtents[k]);
    const Vec3& ea = A.halfExtents;
    const Vec3& eb = B.halfExtents;
    const float room = 1e-4f * (ea.x + ea.y + ea.z + eb.x + eb.y + eb.z + std::abs(p.x) + std::abs(p.y) +
                                std::abs(p.z));
    for (int k = 0; k < 3; ++k)
        if (!(std::abs(glm::dot(p, other.axes[k])) <= other.halfExtents[k] - room)) return false;
    return true;
}

constexpr uint8_t FIRST_CORNER = 16;   // hints 16-31: a corner inside the other box
constexpr uint8_t NO_CORNER = 32;      // the boxes overlapped last time with no corner inside either
constexpr int AXES = 15, CORNERS = 16;

bool BoxBox(const WorldShape& A, const WorldShape& B, Penetration* out, uint8_t* hint) {
    Vec3 tw = B.center - A.center;
    const Vec3& ea = A.halfExtents;
    const Vec3& eb = B.halfExtents;
    // The spheres around both boxes settle most pairs before any axis: apart when those are apart and,
    // when only a yes or no is wanted, overlapping when the spheres inside them overlap. Each bound
    // keeps a little room for rounding, leaving the near cases to the axes.
    const float gap2 = glm::dot(tw, tw);
    const float outer = glm::length(ea) + glm::length(eb);
    if (gap2 > outer * outer * 1.0001f) return false;
    if (!out) {
        const float inner = std::min({ea.x, ea.y, ea.z}) + std::min({eb.x, eb.y, eb.z});
        if (gap2 < inner * inner * 0.9999f) return true;
    }
    // What held last time most often holds again: the axis that kept them apart, or a corner inside.
    const uint8_t last = hint ? *hint : NO_HINT;
    if (last < AXES && AxisOverlap(last, A, B, tw) < 0) return false;
    if (!out && last >= FIRST_CORNER && last < FIRST_CORNER + CORNERS && CornerInside(last - FIRST_CORNER, A, B))
        return true;
    const BoxFrame f(A, B, tw);
    const auto& R = f.R;
    const auto& AbsR = f.AbsR;
    const Vec3& t = f.t;

    float bestOverlap = INF;
    Vec3 bestAxis = axis::Up;
    // Without `out` only the separation matters: the least overlap and its axis are not kept.
    auto apart = [&](int k, float overlap, const Vec3& axisWorld, float len) {
        if (overlap < 0) {
            if (hint) *hint = uint8_t(k);
            return true;
        }
        if (out && len > 1e-5f) {
            float o = overlap / len;
            if (o < bestOverlap) {
                bestOverlap = o;
                bestAxis = axisWorld / len;
            }
        }
        return false;
    };
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (apart(i, ea[i] + rb - std::abs(t[i]), A.axes[i], 1)) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        const float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (apart(3 + j, ra + eb[j] - std::abs(dist), B.axes[j], 1)) return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            const float overlap = ra + rb - std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (!out) {
                if (apart(6 + 3 * i + j, overlap, {}, 0)) return false;
                continue;
            }
            Vec3 ax = glm::cross(A.axes[i], B.axes[j]);
            if (apart(6 + 3 * i + j, overlap, ax, glm::length(ax))) return false;
        }
    if (!out) {
        // Overlapping: find a corner to try first next time, unless none was found last time either.
        if (hint && last != NO_CORNER) {
            *hint = NO_CORNER;
            for (int w = 0; w < CORNERS; ++w)
                if (CornerInside(w, A, B)) {
                    *hint = uint8_t(FIRST_CORNER + w);
                    break;
                }
        }
        return true;
    }
    if (glm::dot(bestAxis, tw) < 0) bestAxis = -bestAxis;
    out->normal = bestAxis;
    out->depth = bestOverlap == INF ? 0 : bestOverlap;
    // The corner of B deepest in A, half-way back out.
    Vec3 v = B.center;
    for (int j = 0; j < 3; ++j) v -= B.axes[j] * (glm::dot(B.axes[j], bestAxis) >= 0 ? eb[j] : -eb[j]);
    out->point = v + bestAxis * (out->depth * 0.5f);
    return true;
}

bool RaySphere(const Vec3& c, float r, const Vec3& o, const Vec3& d, float& t) {
    Vec3 m = o - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0 || b > 0) return false; // from inside, or outside and pointing away
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

} // namespace

WorldShape MakeBox(const Vec3& center, const Quat& q, const Vec3& halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    // The columns of the rotation's matrix, worked out as glm's mat3_cast does.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xz = q.x * q.z, xy = q.x * q.y, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    s.axes[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    s.axes[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    s.axes[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    s.halfExtents = halfExtents;
    s.a = s.b = center;
    return s;
}

WorldShape MakeSphere(const Vec3& center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = s.a = s.b = center;
    s.radius = radius;
    return s;
}

WorldShape MakeCapsule(const Vec3& a, const Vec3& b, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = 0.5f * (a + b);
    s.radius = radius;
    return s;
}

Aabb Bounds(const WorldShape& s) {
    if (s.kind == ShapeKind::Box) {
        Vec3 e(0);
        for (int i = 0; i < 3; ++i)
            e[i] = std::abs(s.axes[0][i]) * s.halfExtents[0] + std::abs(s.axes[1][i]) * s.halfExtents[1] +
                   std::abs(s.axes[2][i]) * s.halfExtents[2];
        return {s.center - e, s.center + e};
    }
    Vec3 r(s.radius);
    return {glm::min(s.a, s.b) - r, glm::max(s.a, s.b) + r};
}

bool Penetrate(const WorldShape& a, const WorldShape& b, Penetration* out, uint8_t* hint) {
    bool boxA = a.kind == ShapeKind::Box, boxB = b.kind == ShapeKind::Box;
    if (boxA && boxB) return BoxBox(a, b, out, hint);
    if (!boxA && !boxB) return RoundedRounded(a, b, out);
    if (boxA) return BoxRounded(a, b, out);
    if (!BoxRounded(b, a, out)) return false;
    if (out) out->normal = -out->normal;
    return true;
}

bool Contains(const WorldShape& s, const Vec3& p) {
    if (s.kind == ShapeKind::Box) {
        Vec3 l = ToLocal(s, p);
        return std::abs(l.x) <= s.halfExtents.x && std::abs(l.y) <= s.halfExtents.y &&
               std::abs(l.z) <= s.halfExtents.z;
    }
    Vec3 c = ClosestOnSegment(s.a, s.b, p);
    return glm::dot(p - c, p - c) <= s.radius * s.radius;
}

bool RayHitShape(const WorldShape& s, const Vec3& o, const Vec3& d, float maxDistance, float& distance,
                 Vec3& normal) {
    if (s.kind == ShapeKind::Box) {
        Vec3 lo = ToLocal(s, o);
        Vec3 ld{glm::dot(d, s.axes[0]), glm::dot(d, s.axes[1]), glm::dot(d, s.axes[2])};
        const Vec3& h = s.halfExtents;
        if (std::abs(lo.x) <= h.x && std::abs(lo.y) <= h.y && std::abs(lo.z) <= h.z) return false;
        float tmin = -INF, tmax = INF;
        int entry = -1;
        float entrySign = 0;
        for (int i = 0; i < 3; ++i) {
            if (ld[i] == 0) {
                if (std::abs(lo[i]) > h[i]) return false;
                continue;
            }
            float inv = 1.0f / ld[i];
            float t1 = (-h[i] - lo[i]) * inv, t2 = (h[i] - lo[i]) * inv;
            float sign = -1; // entering through the face at -h
            if (t1 > t2) {
                std::swap(t1, t2);
                sign = 1;
            }
            if (t1 > tmin) {
                tmin = t1;
                entry = i;
                entrySign = sign;
            }
            tmax = std::min(tmax, t2);
        }
        // The origin is outside, so the entry lies ahead unless the box is behind or missed.
        if (entry < 0 || tmin > tmax || tmin < 0 || !(tmin <= maxDistance)) return false;
        distance = tmin;
        Vec3 n(0);
        n[entry] = entrySign;
        normal = ToWorldDir(s, n);
        return true;
    }
    if (Contains(s, o)) return false;
    float best = INF;
    float t;
    if (RaySphere(s.a, s.radius, o, d, t)) best = std::min(best, t);
    if (s.kind == ShapeKind::Capsule) {
        if (RaySphere(s.b, s.radius, o, d, t)) best = std::min(best, t);
        // The cylinder between the two caps.
        Vec3 ab = s.b - s.a;
        float len2 = glm::dot(ab, ab);
        if (len2 > 0) {
            Vec3 ao = o - s.a;
            Vec3 dPerp = d - ab * (glm::dot(d, ab) / len2);
            Vec3 oPerp = ao - ab * (glm::dot(ao, ab) / len2);
            float qa = glm::dot(dPerp, dPerp);
            float qb = glm::dot(oPerp, dPerp);
            float qc = glm::dot(oPerp, oPerp) - s.radius * s.radius;
            float disc = qb * qb - qa * qc;
            if (qa > 0 && disc >= 0) {
                float tc = (-qb - std::sqrt(disc)) / qa;
                float along = glm::dot(ao + d * tc, ab);
                if (tc >= 0 && along >= 0 && along <= len2) best = std::min(best, tc);
            }
        }
    }
    // Nothing met stays at infinity, which an unlimited ray would otherwise take for a hit out there.
    if (best == INF || !(best <= maxDistance)) return false;
    distance = best;
    Vec3 p = o + d * best;
    normal = Normalized(p - ClosestOnSegment(s.a, s.b, p));
    return true;
}

float ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, float& s,
                            float& t, Vec3& c1, Vec3& c2) {
    constexpr float EPS = 1e-12f;
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    if (a <= EPS && e <= EPS) {
        s = t = 0;
    } else if (a <= EPS) {
        s = 0;
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= EPS) {
            t = 0;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            s = denom > EPS ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

} // namespace np::geom
