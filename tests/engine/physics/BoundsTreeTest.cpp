#include "engine/physics/BoundsTree.h"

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

    void Insert(const geom::Aabb& b, uint32_t item, float margin) {
        int32_t leaf = tree.Insert(b, item, margin);
        grown[leaf] = {b.min - Vec3(margin), b.max + Vec3(margin)};
        items[leaf] = item;
    }
    void Remove(int32_t leaf) {
        tree.Remove(leaf);
        grown.erase(leaf);
        items.erase(leaf);
    }
    void Move(int32_t leaf, const geom::Aabb& b, float margin) {
        if (tree.Move(leaf, b, margin)) grown[leaf] = {b.min - Vec3(margin), b.max + Vec3(margin)};
        EXPECT_TRUE(geom::BoundsOverlap(tree.Bounds(leaf), b)) << "a moved leaf holds its box";
    }
    void SetItem(int32_t leaf, uint32_t item) {
        tree.SetItem(leaf, item);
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
// grown bounds it meets, every ray every leaf it passes through (searching the grown bounds or the
// gathered own ones), and the tree stays balanced.
TEST(BoundsTree, QueriesAndRaysFindExactlyWhatTheyMeetThroughAnyChanges) {
    std::mt19937 rng(11), renumbering(12);
    std::uniform_real_distribution<float> u(0, 1);
    Mirror m;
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
            const float what = u(rng);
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
        if (round % 10 == 9) m.tree.Rebuild();
        // As the world does when a proxy moves in its array.
        for (int k = 0; k < 5; ++k) {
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
        for (int r = 0; r < 20; ++r) {
            const Vec3 origin(80 * u(rng), 20, 20 * u(rng));
            const Vec3 dir = Normalized(Vec3(u(rng) - 0.5f, -1, u(rng) - 0.5f));
            const Vec3 inv(1 / dir.x, 1 / dir.y, 1 / dir.z);
            const float tmax = 100;
            std::multiset<uint32_t> seen, expected, seenTight, expectedTight;
            m.tree.Ray(origin, inv, tmax, [&](uint32_t item) { seen.insert(item); });
            float enter;
            for (const auto& [leaf, b] : m.grown)
                if (BoundsTree::RayBox(b, origin, inv, tmax, enter)) expected.insert(m.items.at(leaf));
            ASSERT_EQ(seen, expected) << "round " << round;
            // Own bounds: the grown ones shrunk back by a quarter of their size.
            std::map<uint32_t, geom::Aabb> own;
            for (const auto& [leaf, b] : m.grown) {
                const Vec3 in = (b.max - b.min) * 0.25f;
                own[m.items.at(leaf)] = {b.min + in, b.max - in};
            }
            m.tree.Tighten([&](uint32_t item) -> const geom::Aabb& { return own.at(item); });
            auto tight = [&](uint32_t item) { seenTight.insert(item); };
            m.tree.Ray(origin, inv, tmax, tight, true);
            for (const auto& [item, b] : own)
                if (BoundsTree::RayBox(b, origin, inv, tmax, enter)) expectedTight.insert(item);
            ASSERT_EQ(seenTight, expectedTight) << "round " << round;
        }
    }
    // All out: an empty tree answers nothing.
    std::vector<int32_t> leaves;
    for (const auto& [leaf, b] : m.grown) leaves.push_back(leaf);
    for (int32_t leaf : leaves) m.Remove(leaf);
    EXPECT_TRUE(m.tree.Empty());
    EXPECT_TRUE(m.Query(Box({0, 0, 0}, 1000)).empty());
}

// A ray that runs along an axis takes the careful test; one along no axis the quick one. Both agree
// on boxes it touches at an edge, passes beside, starts in and only reaches beyond its length.
TEST(BoundsTree, RayBoxTable) {
    const geom::Aabb b{{0, 0, 0}, {2, 2, 2}};
    struct Case {
        Vec3 origin, direction;
        float tmax;
        bool meets;
        float enter;
    } cases[] = {
        // enter: distance along the direction made unit
        {{1, 5, 1}, {0, -1, 0}, 10, true, 3},             // straight down onto the top
        {{2, 5, 1}, {0, -1, 0}, 10, true, 3},             // along the edge plane x = 2
        {{2.01f, 5, 1}, {0, -1, 0}, 10, false, 0},        // just beside it
        {{1, 1, 1}, {0.3f, -1, 0.2f}, 10, true, 0},       // from inside
        {{1, 5, 1}, {0.1f, -1, 0.1f}, 2.5f, false, 0},    // too short to reach it
        {{-1, 5, -1}, {0.3f, -1, 0.3f}, 10, true, 3.62f}, // in through the x and z faces' corner
        {{5, 5, 5}, {1, 1, 1}, 10, false, 0},             // pointing away
    };
    for (const Case& c : cases) {
        Vec3 d = Normalized(c.direction);
        Vec3 inv(1 / d.x, 1 / d.y, 1 / d.z);
        float enter = -1;
        EXPECT_EQ(BoundsTree::RayBox(b, c.origin, inv, c.tmax, enter), c.meets)
            << c.origin.x << "," << c.origin.y;
        if (c.meets) {
            EXPECT_NEAR(enter, c.enter, 0.01f);
        }
        BoundsTree::RaySlabs slabs(c.origin, inv);
        float enter2 = -1;
        EXPECT_EQ(slabs.Meets(b, c.tmax, enter2), c.meets);
        if (c.meets) {
            EXPECT_NEAR(enter2, enter, 1e-4f);
        }
    }
}
