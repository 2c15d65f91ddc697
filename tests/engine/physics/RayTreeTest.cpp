#include "engine/physics/RayTree.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

using namespace np;

// A ray that runs along an axis takes the careful test; one along no axis the four-wide one. Both agree
// on boxes it touches at an edge, passes beside, starts in and only reaches beyond its length.
TEST(RayTree, RayBoxTable) {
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
        {{3, 3, 1}, {-1, -1, 1}, 10, true, 1.732f},       // touching its corner only
    };
    // The box as one leaf of a tree, beside three others far away, and as the only leaf.
    for (int alone = 0; alone < 2; ++alone) {
        BoundsTree tree;
        std::map<uint32_t, geom::Aabb> boxes{{7, b}};
        if (!alone)
            for (uint32_t k = 1; k < 4; ++k)
                boxes[k] = {Vec3(100.0f * float(k)), Vec3(100.0f * float(k) + 1)};
        for (const auto& [item, box] : boxes) tree.Insert(box, item, 0);
        RayTree rays;
        rays.Build(tree, [&](uint32_t item) { return boxes.at(item); });
        for (const Case& c : cases) {
            Vec3 d = Normalized(c.direction);
            Vec3 inv(1 / d.x, 1 / d.y, 1 / d.z);
            float enter = -1;
            EXPECT_EQ(RayTree::RayBox(b, c.origin, inv, c.tmax, enter), c.meets)
                << c.origin.x << "," << c.origin.y;
            if (c.meets) {
                EXPECT_NEAR(enter, c.enter, 0.01f);
            }
            std::vector<uint32_t> seen;
            rays.Ray(c.origin, inv, c.tmax, [&](uint32_t item) { seen.push_back(item); });
            EXPECT_EQ(seen, c.meets ? std::vector<uint32_t>{7} : std::vector<uint32_t>{})
                << c.origin.x << "," << c.origin.y;
        }
    }
    RayTree none;
    BoundsTree empty;
    none.Build(empty, [](uint32_t) { return geom::Aabb{}; });
    none.Ray({0, 0, 0}, {1, 1, 1}, 10,
             [](uint32_t) { ADD_FAILURE() << "an empty tree has nothing to visit"; });
}

namespace {

// Every collider of a world, the way a ray cast promises to treat it: the nearest hit of a ray among
// the colliders its mask and trigger rule let through, equal distances going to the earlier joined.
struct Joined {
    Collider* collider;
    uint64_t order;
};

RayHit BruteForce(const std::vector<Joined>& all, const Vec3& origin, const Vec3& direction,
                  float maxDistance, uint32_t mask, bool hitTriggers) {
    const Vec3 d = direction / glm::length(direction);
    const Joined* best = nullptr;
    float bestT = 0;
    Vec3 bestNormal(0);
    for (const Joined& j : all) {
        geom::WorldShape s;
        if (!j.collider->LastWorldShape(s)) continue;
        if (!(mask & (1u << j.collider->Object().layer)) || (j.collider->isTrigger && !hitTriggers)) continue;
        float t;
        Vec3 n;
        if (!geom::RayHitShape(s, origin, d, maxDistance, t, n)) continue;
        if (!best || t < bestT || (t == bestT && j.order < best->order)) {
            best = &j;
            bestT = t;
            bestNormal = n;
        }
    }
    RayHit hit;
    if (!best) return hit;
    hit.collider = best->collider;
    hit.distance = bestT;
    hit.point = origin + d * bestT;
    hit.normal = bestNormal;
    return hit;
}

} // namespace

// Random worlds of boxes, spheres and capsules, still and moved by bodies, on four layers, triggers and
// solid, some unusable, some exactly on top of another, changing between rounds (steps, moves, leaving,
// coming back, joining): every ray cast answers what testing every collider answers, to the bit, for rays
// in any direction (along an axis and in a coordinate plane included), of any length, through any mask.
TEST(RayTree, RayCastsAnswerWhatTestingEveryColliderAnswers) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(0, 1);
        auto in = [&](float lo, float hi) { return lo + (hi - lo) * u(rng); };
        auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
        Runtime rt;
        PhysicsWorld& world = PhysicsWorld::Of(rt);
        std::vector<Joined> all;
        uint64_t clock = 0;

        auto add = [&] {
            SceneObject& o = rt.CreateObject("c" + std::to_string(all.size()));
            o.layer = pick(4);
            Collider* c;
            if (!all.empty() && pick(8) == 0) {
                // Exactly where an earlier box is: equal distances to break.
                const Collider& twin = *all[size_t(pick(int(all.size())))].collider;
                o.GetTransform().SetPosition(twin.Object().GetTransform().Position());
                o.GetTransform().SetRotation(twin.Object().GetTransform().Rotation());
                o.layer = twin.Object().layer;
                auto& box = o.AddComponent<BoxCollider>();
                if (auto* b = dynamic_cast<const BoxCollider*>(&twin)) box.size = b->size;
                c = &box;
            } else {
                o.GetTransform().SetPosition({in(-10, 10), in(-10, 10), in(-10, 10)});
                o.GetTransform().SetEulerAngles(pick(3) == 0 ? Vec3(0)
                                                             : Vec3(in(0, 360), in(0, 360), in(0, 360)));
                const int kind = pick(3);
                if (kind == 0) {
                    auto& box = o.AddComponent<BoxCollider>();
                    box.size = {in(0.2f, 4), in(0.2f, 4), in(0.2f, 4)};
                    if (pick(20) == 0) box.size.y = 0; // unusable: no ray hits it
                    c = &box;
                } else if (kind == 1) {
                    auto& sphere = o.AddComponent<SphereCollider>();
                    sphere.radius = in(0.1f, 2);
                    c = &sphere;
                } else {
                    auto& capsule = o.AddComponent<CapsuleCollider>();
                    capsule.radius = in(0.1f, 1);
                    capsule.height = in(0, 5);
                    capsule.axis = CapsuleAxis(pick(3));
                    c = &capsule;
                }
                if (pick(4) == 0) {
                    RigidBody& body = o.AddComponent<RigidBody>();
                    body.isKinematic = pick(3) == 0;
                    body.velocity = {in(-5, 5), in(-5, 5), in(-5, 5)};
                }
            }
            c->isTrigger = pick(2) == 0;
            all.push_back({c, ++clock});
        };
        for (int k = 0; k < 150; ++k) add();
        int hits = 0;

        for (int round = 0; round < 6; ++round) {
            for (int k = 0; k < 10; ++k) {
                Joined& j = all[size_t(pick(int(all.size())))];
                SceneObject& o = j.collider->Object();
                const int what = pick(4);
                if (what == 0) {
                    o.GetTransform().SetPosition({in(-10, 10), in(-10, 10), in(-10, 10)});
                } else if (what == 1 && j.collider->Enabled()) {
                    j.collider->SetEnabled(false);
                } else if (what == 1) {
                    j.collider->SetEnabled(true);
                    j.order = ++clock; // joins again, at the back
                } else if (what == 2 && all.size() > 100) {
                    rt.Destroy(o);
                    j = all.back();
                    all.pop_back();
                } else {
                    add();
                }
            }
            // Colliders carried by bodies moving less than their margin in the tree: only their own
            // bounds, which rays search, change.
            for (Joined& j : all)
                if (j.collider->AttachedBody() && pick(3) == 0) {
                    Transform& t = j.collider->Object().GetTransform();
                    t.SetPosition(t.Position() + Vec3(0.6f, 0, 0));
                }
            world.settings.raysHitTriggers = pick(2) == 0;
            rt.Step(0.02f);
            std::vector<Joined> live;
            for (const Joined& j : all)
                if (j.collider->InWorld()) live.push_back(j);
            for (int r = 0; r < 300; ++r) {
                const Vec3 origin(in(-14, 14), in(-14, 14), in(-14, 14));
                Vec3 dir(in(-1, 1), in(-1, 1), in(-1, 1));
                geom::WorldShape target;
                const int shape = pick(8);
                if (shape >= 4 && live[size_t(pick(int(live.size())))].collider->LastWorldShape(target)) {
                    // At a point within a collider's bounds, which most such rays hit.
                    const geom::Aabb b = geom::Bounds(target);
                    dir = Vec3(in(b.min.x, b.max.x), in(b.min.y, b.max.y), in(b.min.z, b.max.z)) - origin;
                } else if (shape == 0) {
                    dir = Vec3(0);
                    dir[pick(3)] = pick(2) ? 2.0f : -0.5f; // along an axis
                } else if (shape == 1) {
                    dir[pick(3)] = 0; // in a coordinate plane
                }
                const float lengths[] = {UNLIMITED, UNLIMITED, in(0, 30), 0};
                const float length = lengths[pick(4)];
                const uint32_t masks[] = {DEFAULT_RAY_MASK, ALL_LAYERS, 1u << IGNORE_RAYCAST_LAYER,
                                          uint32_t(rng())};
                const uint32_t mask = masks[pick(4)];
                const TriggerHits triggers = TriggerHits(pick(3));
                const bool hitTriggers = triggers == TriggerHits::UseSetting ? world.settings.raysHitTriggers
                                                                             : triggers == TriggerHits::Hit;
                const RayHit want = BruteForce(live, origin, dir, length, mask, hitTriggers);
                const RayHit got = world.RayCast(origin, dir, length, mask, triggers);
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round << ", ray " << r);
                hits += want.IsHit();
                ASSERT_EQ(got.collider.Get(), want.collider.Get())
                    << (got.collider ? got.collider->Object().name : "nothing") << " instead of "
                    << (want.collider ? want.collider->Object().name : "nothing");
                EXPECT_EQ(got.distance, want.distance);
                EXPECT_EQ(got.point, want.point);
                EXPECT_EQ(got.normal, want.normal);
            }
        }
        EXPECT_GT(hits, 6 * 300 / 6) << "a good share of the rays hit something, seed " << seed;
    }
}

// A body's collider sits in the pairs' tree with bounds grown by a margin, so moving less than that
// changes nothing there; a ray still finds it where it is now, and no longer where it was.
TEST(RayTree, RayCastsFollowAMoverThatStaysInsideItsMargin) {
    Runtime rt;
    PhysicsWorld& world = PhysicsWorld::Of(rt);
    SceneObject& token = rt.CreateObject("token");
    token.AddComponent<SphereCollider>().radius = 0.5f;
    token.AddComponent<RigidBody>().isKinematic = true;
    rt.Step(0.02f);
    const Vec3 down{0, -1, 0};
    EXPECT_TRUE(world.RayCast({0.1f, 5, 0}, down).IsHit());
    token.GetTransform().SetPosition({0.6f, 0, 0});
    rt.Step(0.02f);
    EXPECT_TRUE(world.RayCast({1.0f, 5, 0}, down).IsHit()) << "where it is now";
    EXPECT_FALSE(world.RayCast({-0.3f, 5, 0}, down).IsHit()) << "where it was";
}
