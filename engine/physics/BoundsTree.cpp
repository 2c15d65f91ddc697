// The bounds tree.
//
// Insertion descends from the root towards the sibling whose union with the new leaf costs least:
// the cost of a node is its perimeter (a good stand-in for the chance that a query meets it), and every
// ancestor the leaf passes grows by the leaf, which costs the same whichever child it goes on to, so a
// descent stops where making a new parent here is cheaper than going deeper. Removal lifts the leaf's
// sibling into their parent's place. On the way back up after either, each node is rotated if one child
// is taller than the other by more than one (the rotations of an AVL tree, on bounding boxes).
#include "engine/physics/BoundsTree.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {

geom::Aabb Union(const geom::Aabb& a, const geom::Aabb& b) {
    return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

float Perimeter(const geom::Aabb& b) {
    Vec3 d = b.max - b.min;
    return 2 * (d.x + d.y + d.z);
}

bool Holds(const geom::Aabb& outer, const geom::Aabb& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

bool Same(const geom::Aabb& a, const geom::Aabb& b) {
    return a.min == b.min && a.max == b.max;
}

geom::Aabb Grown(const geom::Aabb& b, float margin) {
    return {b.min - Vec3(margin), b.max + Vec3(margin)};
}

} // namespace

int32_t BoundsTree::Allocate() {
    if (free_ != NONE) {
        int32_t n = free_;
        free_ = nodes_[size_t(n)].parent;
        nodes_[size_t(n)] = Node{};
        return n;
    }
    nodes_.emplace_back();
    return int32_t(nodes_.size() - 1);
}

void BoundsTree::Free(int32_t node) {
    nodes_[size_t(node)].parent = free_;
    nodes_[size_t(node)].height = -1;
    free_ = node;
}

int32_t BoundsTree::Insert(const geom::Aabb& box, uint32_t item, float margin) {
    int32_t leaf = Allocate();
    Node& n = nodes_[size_t(leaf)];
    n.box = Grown(box, margin);
    n.item = item;
    InsertLeaf(leaf);
    ++leaves_;
    ++insertedSinceBuild_;
    ++changes_;
    ++itemChanges_;
    return leaf;
}

void BoundsTree::Rebuild() {
    insertedSinceBuild_ = 0;
    ++changes_;
    if (root_ == NONE) return;
    scratch_.clear();
    inner_.clear();
    // The leaves are gathered; the inner nodes are made again in the same slots, in order.
    std::vector<int32_t> pending{root_};
    while (!pending.empty()) {
        int32_t n = pending.back();
        pending.pop_back();
        if (nodes_[size_t(n)].left == NONE) {
            scratch_.push_back(n);
            continue;
        }
        pending.push_back(nodes_[size_t(n)].left);
        pending.push_back(nodes_[size_t(n)].right);
        inner_.push_back(n);
    }
    std::sort(inner_.begin(), inner_.end(), std::greater<int32_t>()); // taken from the back
    root_ = Build(scratch_.data(), scratch_.size());
    nodes_[size_t(root_)].parent = NONE;
}

int32_t BoundsTree::Build(int32_t* leaves, size_t count) {
    if (count == 1) return leaves[0];
    geom::Aabb centres{Vec3(INFINITY), Vec3(-INFINITY)};
    for (size_t k = 0; k < count; ++k) {
        const geom::Aabb& b = nodes_[size_t(leaves[k])].box;
        Vec3 c = (b.min + b.max) * 0.5f;
        centres.min = glm::min(centres.min, c);
        centres.max = glm::max(centres.max, c);
    }
    Vec3 spread = centres.max - centres.min;
    int axis = spread.y > spread.x ? 1 : 0;
    if (spread.z > spread[axis]) axis = 2;
    const size_t half = count / 2;
    std::nth_element(leaves, leaves + half, leaves + count, [&](int32_t a, int32_t b) {
        const geom::Aabb& x = nodes_[size_t(a)].box;
        const geom::Aabb& y = nodes_[size_t(b)].box;
        return x.min[axis] + x.max[axis] < y.min[axis] + y.max[axis];
    });
    // The node before its children, and the left child right after it: a search walks the array
    // forwards more often than not.
    const int32_t node = inner_.back();
    inner_.pop_back();
    nodes_[size_t(node)] = Node{};
    const int32_t left = Build(leaves, half);
    const int32_t right = Build(leaves + half, count - half);
    Node& n = nodes_[size_t(node)];
    n.left = left;
    n.right = right;
    n.box = Union(nodes_[size_t(left)].box, nodes_[size_t(right)].box);
    n.height = 1 + std::max(nodes_[size_t(left)].height, nodes_[size_t(right)].height);
    nodes_[size_t(left)].parent = node;
    nodes_[size_t(right)].parent = node;
    return node;
}

void BoundsTree::Remove(int32_t leaf) {
    RemoveLeaf(leaf);
    Free(leaf);
    --leaves_;
    ++changes_;
    ++itemChanges_;
}

bool BoundsTree::Move(int32_t leaf, const geom::Aabb& box, float margin) {
    const geom::Aabb& fat = nodes_[size_t(leaf)].box;
    // Still inside, and not so much smaller that the grown bounds would make needless pairs.
    if (Holds(fat, box) && Holds(Grown(box, 4 * margin), fat)) return false;
    RemoveLeaf(leaf);
    nodes_[size_t(leaf)].box = Grown(box, margin);
    InsertLeaf(leaf);
    ++insertedSinceBuild_;
    ++changes_;
    return true;
}

void BoundsTree::Replace(int32_t parent, int32_t oldChild, int32_t newChild) {
    if (parent == NONE) {
        root_ = newChild;
        return;
    }
    Node& p = nodes_[size_t(parent)];
    (p.left == oldChild ? p.left : p.right) = newChild;
}

void BoundsTree::InsertLeaf(int32_t leaf) {
    nodes_[size_t(leaf)].parent = NONE;
    if (root_ == NONE) {
        root_ = leaf;
        return;
    }
    const geom::Aabb box = nodes_[size_t(leaf)].box;
    int32_t at = root_;
    while (nodes_[size_t(at)].left != NONE) {
        const Node& n = nodes_[size_t(at)];
        const float here = Perimeter(n.box);
        const float joined = Perimeter(Union(n.box, box));
        const float split = 2 * joined;            // a new parent of this node and the leaf
        const float passing = 2 * (joined - here); // what every node below pays for growing this one
        auto cost = [&](int32_t child) {
            const Node& c = nodes_[size_t(child)];
            float grown = Perimeter(Union(c.box, box));
            return (c.left == NONE ? grown : grown - Perimeter(c.box)) + passing;
        };
        const float left = cost(n.left), right = cost(n.right);
        if (split < left && split < right) break;
        at = left < right ? n.left : n.right;
    }
    const int32_t sibling = at;
    const int32_t oldParent = nodes_[size_t(sibling)].parent;
    const int32_t parent = Allocate();
    Node& p = nodes_[size_t(parent)];
    p.parent = oldParent;
    p.box = Union(box, nodes_[size_t(sibling)].box);
    p.height = nodes_[size_t(sibling)].height + 1;
    p.left = sibling;
    p.right = leaf;
    Replace(oldParent, sibling, parent);
    nodes_[size_t(sibling)].parent = parent;
    nodes_[size_t(leaf)].parent = parent;
    FixUpwards(parent);
}

void BoundsTree::RemoveLeaf(int32_t leaf) {
    if (leaf == root_) {
        root_ = NONE;
        return;
    }
    const int32_t parent = nodes_[size_t(leaf)].parent;
    const Node& p = nodes_[size_t(parent)];
    const int32_t grandParent = p.parent;
    const int32_t sibling = p.left == leaf ? p.right : p.left;
    Replace(grandParent, parent, sibling);
    nodes_[size_t(sibling)].parent = grandParent;
    Free(parent);
    if (grandParent != NONE) FixUpwards(grandParent);
}

void BoundsTree::FixUpwards(int32_t node) {
    for (int32_t at = node; at != NONE;) {
        const int32_t was = at;
        at = Balance(at);
        Node& n = nodes_[size_t(at)];
        const Node& l = nodes_[size_t(n.left)];
        const Node& r = nodes_[size_t(n.right)];
        const int32_t height = 1 + std::max(l.height, r.height);
        const geom::Aabb box = Union(l.box, r.box);
        // Above the node that changed, a node left as it was leaves everything above it as it was:
        // most changes stop low down, so taking a leaf out of a big tree costs about as much as out
        // of a small one.
        if (was != node && at == was && height == n.height && Same(box, n.box)) return;
        n.height = height;
        n.box = box;
        at = n.parent;
    }
}

// Lifts the taller child of `a` into its place when the two differ in height by more than one, and
// answers the node now standing there.
int32_t BoundsTree::Balance(int32_t a) {
    Node& A = nodes_[size_t(a)];
    if (A.left == NONE || A.height < 2) return a;
    const int32_t b = A.left, c = A.right;
    const int balance = nodes_[size_t(c)].height - nodes_[size_t(b)].height;
    if (balance >= -1 && balance <= 1) return a;

    // `up` is the taller child; `other` stays under a; up's taller child stays with up and its shorter
    // one moves down to a.
    const int32_t up = balance > 1 ? c : b;
    const int32_t other = balance > 1 ? b : c;
    Node& U = nodes_[size_t(up)];
    const int32_t f = U.left, g = U.right;
    const bool fTaller = nodes_[size_t(f)].height > nodes_[size_t(g)].height;
    const int32_t keep = fTaller ? f : g, give = fTaller ? g : f;

    U.parent = A.parent;
    Replace(A.parent, a, up);
    A.parent = up;
    U.left = a;
    U.right = keep;
    if (balance > 1) {
        A.right = give;
    } else {
        A.left = give;
    }
    nodes_[size_t(give)].parent = a;
    (void)other;

    const Node& al = nodes_[size_t(A.left)];
    const Node& ar = nodes_[size_t(A.right)];
    A.box = Union(al.box, ar.box);
    A.height = 1 + std::max(al.height, ar.height);
    const Node& k = nodes_[size_t(keep)];
    U.box = Union(A.box, k.box);
    U.height = 1 + std::max(A.height, k.height);
    return up;
}

} // namespace np
