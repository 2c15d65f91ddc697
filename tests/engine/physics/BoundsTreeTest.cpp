#include "engine/physics/BoundsTree.h"
#include "engine/physics/RayTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace np;

namespace {

geom::Aabb Box(Vec3 centre, float half) {
    return {centre - Vec3(half), centre + Vec3(half)};
}

// A tree and, beside it, what it should hold: the grown bounds of every live leaf.
struct Mirror {
    BoundsTree tree;
    std::map<int32_t, geom::Aabb> grown; // leaf -> grown bounds
    std::map<int32_t, uint32_t> items;

    // What a change does to the tree's counts, which the flattened copies that rays search follow.
    template <class Change>
    void Counted(bool moves, bool items, Change change) {
        const uint64_t c = tree.Changes(), i = tree.ItemChanges();
        change();
        EXPECT_EQ(tree.Changes() != c, moves);
        EXPECT_EQ(tree.ItemChanges() != i, items);
    }
    void Insert(const geom::Aabb& b, uint32_t item, float margin) {
        int32_t leaf = 0;
        Counted(true, true, [&] { leaf = tree.Insert(b, item, margin); });
        grown[leaf] = {b.min - Vec3(margin), b.max + Vec3(margin)};
        items[leaf] = item;
    }
    void Remove(int32_t leaf) {
        Counted(true, true, [&] { tree.Remove(leaf); });
        grown.erase(leaf);
        items.erase(leaf);
    }
    void Move(int32_t leaf, const geom::Aabb& b, float margin) {
        const uint64_t c = tree.Changes(), i = tree.ItemChanges();
        const bool moved = tree.Move(leaf, b, margin);
        EXPECT_EQ(tree.Changes() != c, moved);
        EXPECT_EQ(tree.ItemChanges(), i) << "the same items";
        if (moved) grown[leaf] = {b.min - Vec3(margin), b.max + Vec3(margin)};
        EXPECT_TRUE(geom::BoundsOverlap(tree.Bounds(leaf), b)) << "a moved leaf holds its box";
    }
    void SetItem(int32_t leaf, uint32_t item) {
        Counted(true, true, [&] { tree.SetItem(leaf, item); });
        items[leaf] = item;
    }
    std::multiset<uint32_t> Query(const geom::Aabb& q) const {
        std::multiset<uint32_t> out;
        tree.Query(q, [&](uint32_t item) { out.insert(item); });
        return out;
    }
    std::multiset<uint32_t> Expected(const geom::Aabb& q) const {
        std::multiset<uint32_t> out;
        for (const auto& [leaf, b] : grown)
            if (geom::BoundsOverlap(b, q)) out.insert(items.at(leaf));
        return out;
    }
};

} // namespace

// Leaves going in, out and about in every order (a grid row by row, at random, moving a little and
// far, standing for another item), with rebuilds between: every query finds exactly the leaves whose
// grown bounds it meets, every ray through the tree flattened for rays every leaf it passes through
// (searching the grown bounds or the leaves' own), every change is counted, and the tree stays balanced.
TEST(BoundsTree, QueriesAndRaysFindExactlyWhatTheyMeetThroughAnyChanges) {
    std::mt19937 rng(11), renumbering(12);
    std::uniform_real_distribution<float> u(0, 1);
    Mirror m;
    RayTree followed; // kept up to date round after round
    uint32_t next = 0;
    // A grid laid out row by row: the order that unbalances a tree without rotations.
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 10; ++z) m.Insert(Box({float(x) * 2, 0, float(z) * 2}, 0.6f), next++, 0);
    for (int round = 0; round < 30; ++round) {
        std::vector<int32_t> leaves;
        for (const auto& [leaf, b] : m.grown) leaves.push_back(leaf);
        for (int k = 0; k < 40; ++k) {
            const int32_t leaf = leaves[size_t(u(rng) * float(leaves.size() - 1))];
            if (!m.grown.count(leaf)) continue;
            // Every other round the leaves only move, which the copies rays search follow by refitting.
            const float what = round % 2 ? 0.6f + 0.4f * u(rng) : u(rng);
            if (what < 0.3f) {
                m.Remove(leaf);
            } else if (what < 0.6f) {
                m.Insert(Box({80 * u(rng), 10 * u(rng), 20 * u(rng)}, 0.2f + u(rng)), next++, 0.3f);
            } else {
                // A small move stays in its grown bounds; a big one does not.
                const geom::Aabb& g = m.grown[leaf];
                Vec3 c = (g.min + g.max) * 0.5f + Vec3(u(rng) - 0.5f) * (what < 0.8f ? 0.2f : 20.0f);
                m.Move(leaf, Box(c, 0.5f), 0.3f);
            }
        }
        if (round % 10 == 8) m.tree.Rebuild();
        // As the world does when a proxy moves in its array.
        for (int k = 0; k < 5 && round % 2 == 0; ++k) {
            auto it = m.items.begin();
            std::advance(it, long(renumbering() % m.items.size()));
            m.SetItem(it->first, next++);
        }
        ASSERT_EQ(m.tree.LeafCount(), m.grown.size());
        const double n = double(m.grown.size());
        EXPECT_LE(m.tree.Height(), int(1.45 * std::log2(n + 2) + 2)) << "round " << round;
        for (int q = 0; q < 30; ++q) {
            geom::Aabb query = Box({80 * u(rng), 10 * u(rng), 20 * u(rng)}, 3 * u(rng));
            ASSERT_EQ(m.Query(query), m.Expected(query)) << "round " << round;
        }
        // The grown bounds, and the leaves' own: the grown ones shrunk back by a quarter of their size.
        std::map<uint32_t, geom::Aabb> fat, own;
        for (const auto& [leaf, b] : m.grown) {
            const Vec3 in = (b.max - b.min) * 0.25f;
            fat[m.items.at(leaf)] = b;
            own[m.items.at(leaf)] = {b.min + in, b.max - in};
        }
        RayTree built;
        built.Build(m.tree, [&](uint32_t item) { return fat.at(item); });
        followed.Follow(m.tree, false, [&](uint32_t item) { return own.at(item); });
        for (int r = 0; r < 20; ++r) {
            const Vec3 origin(80 * u(rng), 20, 20 * u(rng));
            const Vec3 dir = Normalized(Vec3(u(rng) - 0.5f, -1, u(rng) - 0.5f));
            const Vec3 inv(1 / dir.x, 1 / dir.y, 1 / dir.z);
            const float tmax = 100;
            for (const auto* boxes : {&fat, &own}) {
                std::multiset<uint32_t> seen, expected;
                (boxes == &fat ? built : followed).Ray(origin, inv, tmax, [&](uint32_t item) {
                    seen.insert(item);
                });
                float enter;
                for (const auto& [item, b] : *boxes)
                    if (RayTree::RayBox(b, origin, inv, tmax, enter)) expected.insert(item);
                ASSERT_EQ(seen, expected) << "round " << round << (boxes == &fat ? ", grown" : ", own");
            }
        }
    }
    // All out: an empty tree answers nothing.
    std::vector<int32_t> leaves;
    for (const auto& [leaf, b] : m.grown) leaves.push_back(leaf);
    for (int32_t leaf : leaves) m.Remove(leaf);
    EXPECT_TRUE(m.tree.Empty());
    EXPECT_TRUE(m.Query(Box({0, 0, 0}, 1000)).empty());
}
