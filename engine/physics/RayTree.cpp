// The flattened ray tree: the tests that take the careful way.
#include "engine/physics/RayTree.h"

#include <algorithm>
#include <utility>

namespace np {

bool RayTree::RayBox(const geom::Aabb& b, const Vec3& o, const Vec3& inv, float tmax, float& enter) {
    if (b.min.x > b.max.x) return false; // nothing beneath
    float t0 = 0, t1 = tmax;
    for (int i = 0; i < 3; ++i) {
        if (std::isinf(inv[i])) {
            if (o[i] < b.min[i] || o[i] > b.max[i]) return false;
            continue;
        }
        float ta = (b.min[i] - o[i]) * inv[i], tb = (b.max[i] - o[i]) * inv[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    enter = t0;
    return true;
}

// A ray along an axis: the slab test would cross 0 with infinity there, so each child takes the
// careful test of its own.
void RayTree::Careful(const Node& n, const Vec3& origin, const Vec3& inv, float tmax, F4& enter, I4& hit) {
    for (int k = 0; k < 4; ++k) {
        const geom::Aabb b{{n.lo[0][k], n.lo[1][k], n.lo[2][k]}, {n.hi[0][k], n.hi[1][k], n.hi[2][k]}};
        float t = 0;
        hit[k] = RayBox(b, origin, inv, tmax, t) ? -1 : 0;
        enter[k] = t;
    }
}

} // namespace np
