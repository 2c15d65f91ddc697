#pragma once
// A bounding-volume tree that changes in place: the physics world's broad phase and ray tree.
//
// Each leaf holds one item (a proxy index) with its bounds grown by a margin, so an item that moves a
// little stays where it is in the tree; one that leaves its grown bounds is taken out and put back in.
// Leaves go in where they enlarge the tree's boxes least (by perimeter), and rotations keep the tree
// balanced, so inserting, removing and moving cost the logarithm of the size, in any order of arrival
// (a grid laid out row by row included).
//
//   Insert(box, item, margin)   a new leaf; returns its id
//   Remove(leaf)
//   Move(leaf, box, margin)     false when the leaf's grown bounds still hold the box (nothing done)
//   SetItem(leaf, item)         what the leaf stands for (a proxy that moved in its array)
//   Query(box, visit)           visit(item) for every leaf whose grown bounds meet the box
//   Ray(origin, inv, tmax, visit)  visit(item) for leaves the ray reaches within tmax, nearer first; the
//                               visitor may shorten tmax, which prunes what is left
//   Tighten(boxOf)              keeps beside each node the union of its leaves' own (not grown) bounds,
//                               boxOf(item); Ray(..., true) searches those, which a ray misses more often
//   Rebuild()                   the inner nodes made again from the top, splitting at the median along
//                               the widest spread of the leaves' centres (leaf ids stay)
//   Worn()                      whether so many leaves went in one by one since the last build that
//                               rebuilding pays (leaves inserted one at a time, each where it costs
//                               least at that moment, make a tree a few times slower to search than one
//                               built over all of them at once)
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace np {

class BoundsTree {
  public:
    static constexpr int32_t NONE = -1;

    int32_t Insert(const geom::Aabb& box, uint32_t item, float margin);
    void Remove(int32_t leaf);
    bool Move(int32_t leaf, const geom::Aabb& box, float margin);
    void SetItem(int32_t leaf, uint32_t item) {
        nodes_[size_t(leaf)].item = item;
        if (nodes_[size_t(leaf)].parent != NONE) RefreshKids(nodes_[size_t(leaf)].parent);
    }
    uint32_t Item(int32_t leaf) const { return nodes_[size_t(leaf)].item; }
    const geom::Aabb& Bounds(int32_t leaf) const { return nodes_[size_t(leaf)].box; }

    bool Empty() const { return root_ == NONE; }
    size_t LeafCount() const { return leaves_; }
    int Height() const { return root_ == NONE ? 0 : nodes_[size_t(root_)].height; }
    void Rebuild();
    bool Worn() const { return insertedSinceBuild_ > 64 && insertedSinceBuild_ > leaves_ / 2; }

    template <class Visit>
    void Query(const geom::Aabb& box, Visit&& visit) const {
        if (root_ == NONE) return;
        int32_t stack[STACK];
        int top = 0;
        stack[top++] = root_;
        while (top > 0) {
            const Node& n = nodes_[size_t(stack[--top])];
            if (!geom::BoundsOverlap(n.box, box)) continue;
            if (n.left == NONE) {
                visit(n.item);
            } else {
                stack[top++] = n.left;
                stack[top++] = n.right;
            }
        }
    }

    // `inv` holds 1 / direction per axis (infinite across an axis the ray runs along).
    template <class BoxOf>
    void Tighten(BoxOf&& boxOf) {
        tight_.resize(nodes_.size());
        tightKids_.resize(nodes_.size());
        if (root_ == NONE) return;
        // Children before parents: a node is finished when it comes off the stack the second time.
        auto& stack = tightenStack_; // node, whether its children are done
        stack.assign(1, {root_, false});
        while (!stack.empty()) {
            const auto [node, childrenDone] = stack.back();
            stack.pop_back();
            const Node& n = nodes_[size_t(node)];
            if (n.left == NONE) {
                tight_[size_t(node)] = boxOf(n.item);
            } else if (!childrenDone) {
                stack.push_back({node, true});
                stack.push_back({n.left, false});
                stack.push_back({n.right, false});
            } else {
                const geom::Aabb& l = tight_[size_t(n.left)];
                const geom::Aabb& r = tight_[size_t(n.right)];
                tight_[size_t(node)] = {glm::min(l.min, r.min), glm::max(l.max, r.max)};
                tightKids_[size_t(node)] = {l, r};
            }
        }
    }

    // Searches the records of the children (Kids) alone: one read a level, and none for a leaf.
    template <class Visit>
    void Ray(const Vec3& origin, const Vec3& inv, const float& tmax, Visit&& visit,
             bool tight = false) const {
        if (root_ == NONE) return;
        const RaySlabs slabs(origin, inv);
        struct Entry {
            int32_t kid; // as in Kids::kid
            float enter; // where the ray enters its box
        };
        Entry stack[STACK];
        int top = 0;
        float enter;
        const Node& root = nodes_[size_t(root_)];
        if (!slabs.Meets(tight ? tight_[size_t(root_)] : root.box, tmax, enter)) return;
        stack[top++] = {root.left == NONE ? ~int32_t(root.item) : root_, enter};
        while (top > 0) {
            const Entry e = stack[--top];
            if (e.enter > tmax) continue; // the visitor found something nearer since
            if (e.kid < 0) {
                visit(uint32_t(~e.kid));
                continue;
            }
            const Kids& k = kids_[size_t(e.kid)];
            const geom::Aabb* boxes = tight ? tightKids_[size_t(e.kid)].box : k.box;
            // The nearer child goes on top, so it is searched first and shortens the ray for the other.
            float el, er;
            bool hl = slabs.Meets(boxes[0], tmax, el);
            bool hr = slabs.Meets(boxes[1], tmax, er);
            if (hl && hr) {
                if (el <= er) {
                    stack[top++] = {k.kid[1], er};
                    stack[top++] = {k.kid[0], el};
                } else {
                    stack[top++] = {k.kid[0], el};
                    stack[top++] = {k.kid[1], er};
                }
            } else if (hl) {
                stack[top++] = {k.kid[0], el};
            } else if (hr) {
                stack[top++] = {k.kid[1], er};
            }
        }
    }

    // Whether a ray (origin, 1 / direction) meets a box within [0, tmax]; where it enters.
    static bool RayBox(const geom::Aabb& b, const Vec3& origin, const Vec3& inv, float tmax, float& enter);

    // The same test without branches for a ray that runs along no axis (decided once per ray): the
    // nearer and farther face of each slab are the smaller and larger of the two crossings, which are
    // the very values the careful test takes. A ray along an axis takes the careful way.
    struct RaySlabs {
        Vec3 origin, inv;
        bool parallel;
        RaySlabs(const Vec3& o, const Vec3& i) : origin(o), inv(i) {
            parallel = !std::isfinite(i.x) || !std::isfinite(i.y) || !std::isfinite(i.z);
        }
        bool Meets(const geom::Aabb& b, float tmax, float& enter) const {
            if (parallel) return RayBox(b, origin, inv, tmax, enter);
            // Spelled out per axis: this is the innermost step of every ray, and the vector forms
            // cost twice the instructions.
            const float xa = (b.min.x - origin.x) * inv.x, xb = (b.max.x - origin.x) * inv.x;
            const float ya = (b.min.y - origin.y) * inv.y, yb = (b.max.y - origin.y) * inv.y;
            const float za = (b.min.z - origin.z) * inv.z, zb = (b.max.z - origin.z) * inv.z;
            const float xin = xa < xb ? xa : xb, xout = xa < xb ? xb : xa;
            const float yin = ya < yb ? ya : yb, yout = ya < yb ? yb : ya;
            const float zin = za < zb ? za : zb, zout = za < zb ? zb : za;
            float t0 = xin > 0 ? xin : 0, t1 = xout < tmax ? xout : tmax;
            t0 = yin > t0 ? yin : t0;
            t1 = yout < t1 ? yout : t1;
            t0 = zin > t0 ? zin : t0;
            t1 = zout < t1 ? zout : t1;
            enter = t0;
            return t0 <= t1 && b.min.x <= b.max.x;
        }
    };

  private:
    // A balanced tree of height h holds at least fib(h) leaves: 128 levels are far beyond any memory.
    static constexpr int STACK = 128;

    struct Node {
        geom::Aabb box;
        int32_t parent = NONE;
        int32_t left = NONE, right = NONE; // leaves have none
        int32_t height = 0;                // leaves 0
        uint32_t item = 0;
    };
    // Beside each inner node, what a ray reads of its two children: their bounds, and for each the
    // node (when inner) or ~item (when a leaf). Kept up to date wherever an inner node's children or
    // their bounds change.
    struct Kids {
        geom::Aabb box[2];
        int32_t kid[2];
    };
    struct TightKids {
        geom::Aabb box[2];
    };
    void RefreshKids(int32_t node);

    int32_t Allocate();
    void Free(int32_t node);
    void InsertLeaf(int32_t leaf);
    void RemoveLeaf(int32_t leaf);
    void Replace(int32_t parent, int32_t oldChild, int32_t newChild);
    int32_t Balance(int32_t node);
    void FixUpwards(int32_t node);
    int32_t Build(int32_t* leaves, size_t count);

    std::vector<Node> nodes_;
    int32_t root_ = NONE;
    int32_t free_ = NONE; // free nodes, chained through parent
    size_t leaves_ = 0;
    size_t insertedSinceBuild_ = 0;
    std::vector<int32_t> scratch_, inner_;
    std::vector<Kids> kids_; // by node; read for inner nodes only
    std::vector<geom::Aabb> tight_;
    std::vector<TightKids> tightKids_;
    std::vector<std::pair<int32_t, bool>> tightenStack_;
};

} // namespace np
