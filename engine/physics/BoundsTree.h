#pragma once
// A bounding-volume tree that changes in place: the physics world's broad phase, and the shape its ray
// trees (RayTree.h) are flattened from.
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
//   Root(), IsLeaf(n), Left(n), Right(n), Bounds(n)   the shape of the tree, for those who walk it
//   Changes()                   a count that moves whenever a leaf goes in, out, elsewhere or stands for
//                               another item, or the tree is rebuilt
//   ItemChanges()               one that moves only when the leaves' items change: a leaf goes in or out
//                               or stands for another item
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
        ++changes_;
        ++itemChanges_;
    }
    uint32_t Item(int32_t leaf) const { return nodes_[size_t(leaf)].item; }
    const geom::Aabb& Bounds(int32_t node) const { return nodes_[size_t(node)].box; }
    int32_t Root() const { return root_; }
    bool IsLeaf(int32_t node) const { return nodes_[size_t(node)].left == NONE; }
    int32_t Left(int32_t node) const { return nodes_[size_t(node)].left; }
    int32_t Right(int32_t node) const { return nodes_[size_t(node)].right; }
    uint64_t Changes() const { return changes_; }
    uint64_t ItemChanges() const { return itemChanges_; }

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
    uint64_t changes_ = 0, itemChanges_ = 0;
    std::vector<int32_t> scratch_, inner_;
};

} // namespace np
