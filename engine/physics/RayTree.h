#pragma once
// What a ray searches: a bounds tree (BoundsTree.h) flattened into nodes of up to four children, each
// node holding its children's bounds side by side by coordinate, so that one pass of four-wide
// arithmetic tests all four and a ray goes half as many levels deep as in the tree it came from.
//
//   Build(tree, boxOf)              the tree's shape, each leaf searched by the box boxOf(item) (its
//                                   own bounds, not necessarily the tree's grown ones)
//   Refit(boxOf)                    the same shape with every box read again: right for any boxes, as
//                                   long as the items are the same (a few times cheaper than building,
//                                   but the shape wears as the items move away from where it was made)
//   Follow(tree, moved, boxOf)      brought up to date with the tree it is always made from: built again
//                                   when its items changed or many of its leaves went elsewhere since the
//                                   last build, refit when any did or the boxes moved (`moved`)
//   Ray(origin, inv, tmax, visit)   visit(item) for every leaf whose box the ray enters within tmax,
//                                   nearer first; the visitor may shorten tmax, which prunes what is left
//   RayBox(box, origin, inv, tmax, enter)  whether a ray meets one box within [0, tmax]; where it enters
//   Loosened(bounds)                a shape's bounds grown past their rounding, for leaves that no ray
//                                   may pass over by a last bit
//
// `inv` holds 1 / direction per axis (infinite across an axis the ray runs along).
#include "engine/physics/BoundsTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace np {

class RayTree {
  public:
    template <class BoxOf>
    void Build(const BoundsTree& tree, BoxOf&& boxOf) {
        nodes_.clear();
        if (!tree.Empty()) BuildNode(tree, tree.Root(), boxOf);
        builtItems_ = tree.ItemChanges();
        builtChanges_ = seenChanges_ = tree.Changes();
    }

    template <class BoxOf>
    void Follow(const BoundsTree& tree, bool moved, BoxOf&& boxOf) {
        // A leaf that went elsewhere in the tree stays where it was here, which a refit keeps right but
        // makes searching it slower: past a quarter of the leaves, a build pays.
        if (tree.ItemChanges() != builtItems_ || tree.Changes() - builtChanges_ > tree.LeafCount() / 4) {
            Build(tree, boxOf);
        } else if (moved || tree.Changes() != seenChanges_) {
            Refit(boxOf);
            seenChanges_ = tree.Changes();
        }
    }

    // Children after their parents: each node's bounds are gathered before its parent reads them.
    template <class BoxOf>
    void Refit(BoxOf&& boxOf) {
        for (size_t i = nodes_.size(); i-- > 0;) {
            Node& n = nodes_[i];
            for (int k = 0; k < 4; ++k) {
                const int32_t kid = n.kid[k];
                if (kid == 0) continue; // none there (the root is no one's child)
                const geom::Aabb box = kid < 0 ? boxOf(uint32_t(~kid)) : Union(nodes_[size_t(kid)]);
                for (int a = 0; a < 3; ++a) {
                    n.lo[a][k] = box.min[a];
                    n.hi[a][k] = box.max[a];
                }
            }
        }
    }

    bool Empty() const { return nodes_.empty(); }
    size_t NodeCount() const { return nodes_.size(); }

    template <class Visit>
    void Ray(const Vec3& origin, const Vec3& inv, const float& tmax, Visit&& visit) const {
        if (nodes_.empty()) return;
        const bool parallel = !std::isfinite(inv.x) || !std::isfinite(inv.y) || !std::isfinite(inv.z);
        const F4 o[3] = {Splat(origin.x), Splat(origin.y), Splat(origin.z)};
        const F4 v[3] = {Splat(inv.x), Splat(inv.y), Splat(inv.z)};
        struct Entry {
            int32_t kid; // as in Node::kid
            float enter; // where the ray enters its box
        };
        Entry stack[STACK];
        int top = 0;
        stack[top++] = {0, 0};
        while (top > 0) {
            const Entry e = stack[--top];
            if (e.enter > tmax) continue; // the visitor found something nearer since
            if (e.kid < 0) {
                visit(uint32_t(~e.kid));
                continue;
            }
            const Node& n = nodes_[size_t(e.kid)];
            F4 enter;
            I4 hit;
            if (parallel) {
                Careful(n, origin, inv, tmax, enter, hit);
            } else {
                Slabs(n, o, v, tmax, enter, hit);
            }
            // Pushed farthest first, so the nearest is searched first and shortens the ray for the rest.
            const int base = top;
            for (int k = 0; k < 4; ++k) {
                if (!hit[k]) continue;
                const Entry in{n.kid[k], enter[k]};
                int at = top++;
                for (; at > base && stack[at - 1].enter < in.enter; --at) stack[at] = stack[at - 1];
                stack[at] = in;
            }
        }
    }

    static bool RayBox(const geom::Aabb& b, const Vec3& origin, const Vec3& inv, float tmax, float& enter);

    // A shape's bounds made larger by far more than the rounding of those bounds and of the slab test,
    // so that a ray that hits the shape at distance t enters the box at t or before: searched by these,
    // a shape is never passed over for a hit as near as the best so far.
    static geom::Aabb Loosened(const geom::Aabb& b) {
        if (!(b.min.x <= b.max.x)) return b; // nothing to grow
        float m = 0;
        for (int a = 0; a < 3; ++a) m = std::max(m, std::max(std::fabs(b.min[a]), std::fabs(b.max[a])));
        const float slack = m * 0x1p-17f + 0x1p-100f;
        return {b.min - Vec3(slack), b.max + Vec3(slack)};
    }

  private:
    using F4 = float __attribute__((vector_size(16)));
    using I4 = int32_t __attribute__((vector_size(16)));
    static F4 Splat(float x) { return F4{x, x, x, x}; }

    // Children's bounds by axis and child; a child not there has min above max, which no ray meets.
    struct Node {
        F4 lo[3], hi[3];
        int32_t kid[4]; // the child's node, ~item for a leaf, or 0 where there is none
    };
    // A balanced tree of height h holds at least fib(h) leaves, so no tree in memory is 128 deep; a
    // node leaves at most three more entries than it takes.
    static constexpr int STACK = 3 * 128 + 4;

    // The slab test of every child at once, for a ray that runs along no axis: the nearer and farther
    // face of each slab are the smaller and larger of the two crossings, as the careful test has them.
    static void Slabs(const Node& n, const F4* o, const F4* v, float tmax, F4& enter, I4& hit) {
        const F4 zero{}, far = Splat(tmax);
        F4 t0 = zero, t1 = far;
        for (int a = 0; a < 3; ++a) {
            const F4 ta = (n.lo[a] - o[a]) * v[a], tb = (n.hi[a] - o[a]) * v[a];
            const F4 in = ta < tb ? ta : tb, out = ta < tb ? tb : ta;
            t0 = in > t0 ? in : t0;
            t1 = out < t1 ? out : t1;
        }
        enter = t0;
        hit = (t0 <= t1) & (n.lo[0] <= n.hi[0]);
    }
    static void Careful(const Node& n, const Vec3& origin, const Vec3& inv, float tmax, F4& enter, I4& hit);

    template <class BoxOf>
    geom::Aabb BuildNode(const BoundsTree& tree, int32_t top, BoxOf& boxOf) {
        // The four children are the tree's nodes below `top` reached by opening, one at a time, the
        // widest inner node found so far.
        int32_t pick[4] = {top};
        int count = 1;
        while (count < 4) {
            int widest = -1;
            float most = -1;
            for (int k = 0; k < count; ++k) {
                if (tree.IsLeaf(pick[k])) continue;
                const float p = Perimeter(tree.Bounds(pick[k]));
                if (p > most) {
                    most = p;
                    widest = k;
                }
            }
            if (widest < 0) break;
            const int32_t opened = pick[widest];
            pick[widest] = tree.Left(opened);
            pick[count++] = tree.Right(opened);
        }
        // The children's bounds are gathered here and the node written once: building a child may move
        // the array.
        const size_t at = nodes_.size();
        nodes_.emplace_back();
        Node made;
        for (int a = 0; a < 3; ++a) {
            made.lo[a] = Splat(INFINITY);
            made.hi[a] = Splat(-INFINITY);
        }
        for (int k = 0; k < 4; ++k) {
            made.kid[k] = 0;
            if (k >= count) continue;
            geom::Aabb box;
            if (tree.IsLeaf(pick[k])) {
                box = boxOf(tree.Item(pick[k]));
                made.kid[k] = ~int32_t(tree.Item(pick[k]));
            } else {
                made.kid[k] = int32_t(nodes_.size());
                box = BuildNode(tree, pick[k], boxOf);
            }
            for (int a = 0; a < 3; ++a) {
                made.lo[a][k] = box.min[a];
                made.hi[a][k] = box.max[a];
            }
        }
        nodes_[at] = made;
        return Union(made);
    }
    // A missing child's bounds (min above max) change neither end of the union.
    static geom::Aabb Union(const Node& n) {
        geom::Aabb all;
        for (int a = 0; a < 3; ++a) {
            const F4 lo = n.lo[a], hi = n.hi[a];
            all.min[a] = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
            all.max[a] = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
        }
        return all;
    }
    static float Perimeter(const geom::Aabb& b) {
        const Vec3 d = b.max - b.min;
        return d.x + d.y + d.z;
    }

    std::vector<Node> nodes_; // the root first, each node before its children
    // The tree's counts when this was last built and last brought up to date.
    uint64_t builtItems_ = ~uint64_t(0), builtChanges_ = 0, seenChanges_ = 0;
};

} // namespace np
