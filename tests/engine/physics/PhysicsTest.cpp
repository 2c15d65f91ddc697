/*
 * Checks the collision world through a Runtime stepped by hand: overlaps, ray casts, contact
 * hooks, simple body motion and pointer hooks. Tests place objects with the fixture's helpers,
 * step, and then ask PhysicsWorld or read the journal, into which ContactLog components write
 * their hooks in the order they arrive. Expected answers are worked out by hand in tables or found
 * by testing every pair. Poses changed between steps reach the world with the next step or through
 * SyncTransforms. Drain empties the journal as it reads it, so the next check sees only later
 * hooks.
 */
#include "engine/physics/Physics.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace np;

namespace {

constexpr float STEP = 0.02f; // one physics step per frame
using Journal = std::vector<std::string>;

// Writes every contact and pointer hook it receives as "<own object>:<hook>:<other object>".
class ContactLog : public Component {
  public:
    // Holds a plain pointer, so the journal must outlive the component.
    ContactLog(Journal& j) : journal(&j) {}
    Journal* journal;
    // Runs after the entry has been noted, so a test can disable or destroy things from inside the
    // hook and still find the entry in the journal.
    std::function<void(ContactLog&, Collider&)> onEntered;
    // Copies of the records, so that normals, points and bodies can be checked once the step is
    // over.
    std::vector<Collision> collisions;

    void OnTriggerEntered(Collider& other) override {
        Note("enter", other.Object().name);
        if (onEntered) onEntered(*this, other);
    }
    void OnTriggerStaying(Collider& other) override { Note("stay", other.Object().name); }
    void OnTriggerExited(Collider& other) override { Note("exit", other.Object().name); }
    void OnContactEntered(const Collision& c) override {
        collisions.push_back(c);
        Note("contact", c.Object().name);
    }
    void OnPointerPressed() override { Note("pressed"); }
    void OnPointerEntered() override { Note("entered"); }
    void OnPointerExited() override { Note("exited"); }
    void OnPointerReleased() override { Note("released"); }

  private:
    // Pointer hooks have no partner and leave out the last part: "start:pressed", but
    // "gate:enter:token" for a contact.
    void Note(const char* hook, const std::string& other = "") {
        journal->push_back(Object().name + ":" + hook + (other.empty() ? "" : ":" + other));
    }
};

// Swaps the entries out, which leaves the journal empty for the next check.
Journal Drain(Journal& j) {
    Journal out;
    out.swap(j);
    return out;
}

struct Physics : ::testing::Test {
    // Declared before rt and so destroyed after it: components alive at the end of a test still
    // point to the journal while the runtime goes down.
    Journal j;
    Runtime rt;

    SceneObject& At(const std::string& name, Vec3 position) {
        SceneObject& o = rt.CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o;
    }
    template <class C>
    C& Shape(SceneObject& o, bool trigger = false) {
        C& c = o.AddComponent<C>();
        c.isTrigger = trigger;
        return c;
    }
    // A pair counts as a contact only when at least one of its colliders has a body. A kinematic
    // body meets that rule without contacts ever moving the object.
    RigidBody& Kinematic(SceneObject& o) {
        RigidBody& b = o.AddComponent<RigidBody>();
        b.isKinematic = true;
        return b;
    }
    ContactLog& Log(SceneObject& o) { return o.AddComponent<ContactLog>(j); }
    PhysicsWorld& World() { return PhysicsWorld::Of(rt); }
};

// ---- Overlaps -----------------------------------------------------------------------------------

struct OverlapCase {
    const char* name;
    // Factories rather than colliders, since the table is written before the objects exist; each
    // case runs them on two fresh objects.
    std::function<Collider&(Physics&, SceneObject&)> first, second;
    Vec3 secondAt;
    Vec3 secondEuler;
    bool touching;
};

// The size is captured by value because the factory runs long after this call has returned. The
// explicit return type matters: without it the lambda would return a copy of the collider instead
// of a reference to the one on the object.
auto Box(Vec3 size) {
    return [size](Physics& f, SceneObject& o) -> Collider& {
        auto& c = f.Shape<BoxCollider>(o);
        c.size = size;
        return c;
    };
}
auto Ball(float r) {
    return [r](Physics& f, SceneObject& o) -> Collider& {
        auto& c = f.Shape<SphereCollider>(o);
        c.radius = r;
        return c;
    };
}
// The height includes both round ends. Two upright pills of height 4 therefore touch exactly when
// their centres are 4 apart, as in the cap to cap case.
auto Pill(float r, float h, CapsuleAxis a = CapsuleAxis::Y) {
    return [r, h, a](Physics& f, SceneObject& o) -> Collider& {
        auto& c = f.Shape<CapsuleCollider>(o);
        c.radius = r;
        c.height = h;
        c.axis = a;
        return c;
    };
}

TEST_F(Physics, OverlapTable) {
    // A unit box turned 45 degrees about y reaches s2 / 2, about 0.707, along x. With the 0.5 of
    // the straight box the two meet at a distance of about 1.207, and the two cases turned about y
    // alone stand 0.02 to either side of it.
    const float s2 = std::sqrt(2.0f);
    const OverlapCase cases[] = {
        {"box-box apart", Box(Vec3(1)), Box(Vec3(1)), {1.01f, 0, 0}, {}, false},
        {"box-box faces touching exactly", Box(Vec3(1)), Box(Vec3(1)), {1, 0, 0}, {}, true},
        // A unit box turned 45 degrees about y reaches sqrt(2)/2 along x, so its bounds overlap the
        // first box's before the box itself does.
        {"box-box rotated, bounds overlap only",
         Box(Vec3(1)),
         Box(Vec3(1)),
         {0.5f + s2 / 2 + 0.02f, 0, 0},
         {0, 45, 0},
         false},
        {"box-box rotated, corner inside",
         Box(Vec3(1)),
         Box(Vec3(1)),
         {0.5f + s2 / 2 - 0.02f, 0, 0},
         {0, 45, 0},
         true},
        {"box-box edge on edge",
         Box(Vec3(1)),
         Box(Vec3(1)),
         {0.5f + s2 / 2 - 0.02f, 0.5f + s2 / 2 - 0.02f, 0},
         {45, 45, 0},
         false},
        {"box-sphere face", Box(Vec3(2)), Ball(0.5f), {1.4f, 0, 0}, {}, true},
        {"box-sphere near the corner, outside", Box(Vec3(2)), Ball(0.5f), {1.4f, 1.4f, 0}, {}, false},
        {"box-sphere touching exactly", Box(Vec3(2)), Ball(0.5f), {1.5f, 0, 0}, {}, true},
        {"box-capsule lying along the face",
         Box(Vec3(2)),
         Pill(0.25f, 3, CapsuleAxis::Z),
         {1.2f, 0, 0},
         {},
         true},
        {"box-capsule end cap beyond the corner", Box(Vec3(2)), Pill(0.25f, 2), {1.3f, 2.3f, 0}, {}, false},
        {"box-capsule through the box", Box(Vec3(2)), Pill(0.25f, 6, CapsuleAxis::X), {0, 0, 0}, {}, true},
        {"capsule-capsule crossed", Pill(0.5f, 4), Pill(0.5f, 4, CapsuleAxis::X), {0, 0, 0.99f}, {}, true},
        {"capsule-capsule parallel apart", Pill(0.5f, 4), Pill(0.5f, 4), {1.01f, 0, 0}, {}, false},
        {"capsule-capsule cap to cap", Pill(0.5f, 4), Pill(0.5f, 4), {0, 4, 0}, {}, true},
        {"sphere-sphere apart", Ball(1), Ball(1), {2.01f, 0, 0}, {}, false},
        {"sphere-sphere touching exactly", Ball(1), Ball(1), {2, 0, 0}, {}, true},
        {"sphere-capsule side", Ball(0.5f), Pill(0.5f, 3), {0.9f, 1, 0}, {}, true},
    };
    // Bounds that overlap are not enough for a contact. In the case near the corner the sphere's
    // centre at (1.4, 1.4) is 0.4 past the box on both axes, about 0.57 from its edge, which is
    // more than the radius of 0.5.
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& a = At(std::string("a ") + c.name, Vec3(0));
        Kinematic(a);
        Collider& ca = c.first(*this, a);
        // &c - cases is the index of the case. Each one is set up 1000 further along z, because
        // the objects of earlier cases stay in the world and must not meet the new ones.
        SceneObject& b = At(std::string("b ") + c.name, c.secondAt + Vec3(0, 0, 1000) * float(&c - cases));
        a.GetTransform().SetPosition(Vec3(0, 0, 1000) * float(&c - cases));
        b.GetTransform().SetEulerAngles(c.secondEuler);
        Collider& cb = c.second(*this, b);
        rt.Step(STEP);
        EXPECT_EQ(World().Touching(ca, cb), c.touching);
    }
}

TEST_F(Physics, ScaleAndCentreFollowTheObject) {
    SceneObject& a = At("a", Vec3(0));
    Kinematic(a);
    auto& box = Shape<BoxCollider>(a);
    SceneObject& b = At("b", Vec3(2.9f, 0, 0));
    auto& ball = Shape<SphereCollider>(b);
    ball.radius = 0.5f;
    // The unit box ends at x = 0.5 and the ball begins at 2.9 - 0.5 = 2.4, so they start apart.
    rt.Step(STEP);
    EXPECT_FALSE(World().Touching(box, ball));
    a.GetTransform().SetLocalScale({4, 1, 1}); // reaches x = 2
    box.center = {0.25f, 0, 0};                // in local space: moves by 1 along x
    // The centre offset is scaled along with the box: 0.25 * 4 = 1. The box now ends at 2 + 1 = 3,
    // past the ball's near side at 2.4, and neither change would be enough without the other.
    rt.Step(STEP);
    EXPECT_TRUE(World().Touching(box, ball));
}

// The sweep must find exactly what testing every pair would.
TEST_F(Physics, SortAndSweepFindsWhatEveryPairFinds) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-6, 6), size(0.2f, 2.5f), angle(0, 360);
    std::vector<Collider*> all;
    for (int i = 0; i < 120; ++i) {
        // Heights get 0.3 of the spread, which crowds the objects so that enough of them meet.
        // Braced values are evaluated from left to right, so the draws reach x, y and z in a fixed
        // order.
        SceneObject& o = At("o" + std::to_string(i), {pos(rng), pos(rng) * 0.3f, pos(rng)});
        o.GetTransform().SetEulerAngles({angle(rng), angle(rng), angle(rng)});
        // Bodies go to every third object, the ones that get capsules below. Pairs among the boxes
        // and spheres have no body on either side and must not be reported even where they
        // overlap.
        if (i % 3 == 0) Kinematic(o);
        if (i % 3 == 1) {
            auto& c = Shape<BoxCollider>(o, i % 2 == 0);
            c.size = {size(rng), size(rng), size(rng)};
            all.push_back(&c);
        } else if (i % 3 == 2) {
            auto& c = Shape<SphereCollider>(o, i % 2 == 0);
            c.radius = size(rng) * 0.5f;
            all.push_back(&c);
        } else {
            auto& c = Shape<CapsuleCollider>(o);
            c.radius = size(rng) * 0.3f;
            c.height = size(rng) * 2;
            all.push_back(&c);
        }
    }
    rt.Step(STEP);
    size_t expected = 0;
    for (size_t p = 0; p < all.size(); ++p)
        for (size_t q = p + 1; q < all.size(); ++q) {
            // Runs the exact shape test directly, without the sweep, and applies the body rule by
            // hand, so a pair that the sweep misses or invents shows up.
            geom::WorldShape sp, sq;
            ASSERT_TRUE(all[p]->ComputeWorldShape(sp));
            ASSERT_TRUE(all[q]->ComputeWorldShape(sq));
            bool bodies = all[p]->AttachedBody() || all[q]->AttachedBody();
            bool want = bodies && geom::Overlap(sp, sq);
            expected += want;
            EXPECT_EQ(World().Touching(*all[p], *all[q]), want) << p << " " << q;
        }
    // The answers per pair would not reveal a contact stored twice; the total does.
    EXPECT_EQ(World().ContactCount(), expected);
    // Guards against a scene so sparse that agreement would prove little.
    EXPECT_GT(expected, 10u);
}

// Trigger pairs only ask whether two boxes overlap, which takes quicker ways than the full test that
// also finds the depth: both answer alike on boxes apart, barely apart, touching, crossing and deep
// inside each other, turned every way.
TEST_F(Physics, BoxPairsOverlapAlikeWhetherOrNotTheDepthIsAsked) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1);
    // Normalising four random numbers gives a unit quaternion, and so an arbitrary turn for the
    // box.
    auto box = [&](Vec3 at, Vec3 half) {
        const Quat q = glm::normalize(Quat(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f));
        return geom::MakeBox(at, q, half);
    };
    int overlapping = 0, apart = 0;
    for (int i = 0; i < 4000; ++i) {
        const Vec3 half(0.1f + u(rng), 0.1f + u(rng), 0.1f + u(rng));
        const geom::WorldShape a = box(Vec3(0), half);
        // Centres from deep inside to well beyond the outer spheres, most of them in between.
        const float reach = (glm::length(half) + 1.8f) * 1.2f;
        // The direction is random and the last factor spreads the distance from 0 to reach. A half
        // extent is at most 1.1, so the other box's half diagonal is at most about 1.9; the 1.8
        // stands near that, and the factor 1.2 in reach carries some pairs clearly apart.
        const Vec3 at = Normalized(Vec3(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f)) * reach * u(rng);
        const geom::WorldShape b = box(at, Vec3(0.1f + u(rng), 0.1f + u(rng), 0.1f + u(rng)));
        geom::Penetration pen;
        const bool full = geom::Penetrate(a, b, &pen);
        ASSERT_EQ(geom::Overlap(a, b), full) << "pair " << i;
        // Swapping the two boxes must not change the answer.
        ASSERT_EQ(geom::Overlap(b, a), full) << "pair " << i;
        (full ? overlapping : apart)++;
    }
    // Both outcomes have to be common, or one side of the comparison would hardly be tested.
    EXPECT_GT(overlapping, 800);
    EXPECT_GT(apart, 800);
    // Axis-aligned unit boxes face to face: touching exactly counts, a hair apart does not.
    const geom::WorldShape unit = geom::MakeBox(Vec3(0), Quat(1, 0, 0, 0), Vec3(0.5f));
    // Half extents of 0.5 on each side meet at a centre distance of exactly 1. Here Penetrate gets
    // a null result pointer, which asks for the answer without the depth.
    for (const auto& [x, touching] : {std::pair{1.0f, true}, {1.001f, false}, {0.999f, true}, {0.0f, true}}) {
        const geom::WorldShape other = geom::MakeBox({x, 0, 0}, Quat(1, 0, 0, 0), Vec3(0.5f));
        EXPECT_EQ(geom::Overlap(unit, other), touching) << x;
        EXPECT_EQ(geom::Penetrate(unit, other, nullptr), touching) << x;
    }
}

// A pair tested step after step carries a hint from one test to the next (the axis that kept two boxes
// apart, a corner inside the other): whatever it holds, stale or never set, the answer stays the same,
// and so do the depth, normal and point of a solid pair.
TEST_F(Physics, BoxPairsOverlapAlikeWhateverHintTheyCarry) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 1);
    auto turn = [&] { return glm::normalize(Quat(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f)); };
    // 33 and 200 lie past the 0 to 32 that the loop below adds: even a hint that stands for
    // nothing must leave the answer alone.
    std::vector<uint8_t> hints{geom::NO_HINT, 15, 33, 200};
    for (int h = 0; h < 33; ++h) hints.push_back(uint8_t(h)); // every axis, every corner, "no corner"
    int overlapping = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 half(0.1f + u(rng), 0.1f + u(rng), 0.1f + u(rng));
        const geom::WorldShape a = geom::MakeBox(Vec3(0), turn(), half);
        const float reach = (glm::length(half) + 1.8f) * 1.2f;
        const Vec3 at = Normalized(Vec3(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f)) * reach * u(rng);
        const geom::WorldShape b = geom::MakeBox(at, turn(), Vec3(0.1f + u(rng), 0.1f + u(rng), 0.1f + u(rng)));
        geom::Penetration pen;
        const bool full = geom::Penetrate(a, b, &pen);
        overlapping += full;
        for (uint8_t h : hints) {
            // The hint is passed by pointer and may be rewritten by the call, so each call starts
            // from a fresh copy of the value being tried.
            uint8_t hint = h;
            ASSERT_EQ(geom::Penetrate(a, b, nullptr, &hint), full) << "pair " << i << " hint " << int(h);
            hint = h;
            geom::Penetration withHint;
            ASSERT_EQ(geom::Penetrate(a, b, &withHint, &hint), full) << "pair " << i << " hint " << int(h);
            // Boxes that are apart have no normal, depth or point to compare.
            if (!full) continue;
            // Compared without a tolerance: a hint may change how the answer is reached, but not a
            // single bit of the result.
            EXPECT_EQ(withHint.normal, pen.normal);
            EXPECT_EQ(withHint.depth, pen.depth);
            EXPECT_EQ(withHint.point, pen.point);
        }
    }
    EXPECT_GT(overlapping, 600);
    // One hint carried along while a turning box passes through another, in and out and in again, at
    // every step answering as a pair tested afresh.
    const geom::WorldShape still = geom::MakeBox(Vec3(0), turn(), Vec3(0.5f, 0.3f, 0.8f));
    // Lives outside the loop, so each step reads what the step before left behind, while the box
    // has moved and turned in between.
    uint8_t hint = geom::NO_HINT;
    int changes = 0;
    bool before = false;
    for (int step = 0; step < 400; ++step) {
        const float s = float(step) * 0.02f;
        const geom::WorldShape moving =
            geom::MakeBox({2.5f * std::cos(s * 1.3f), 0.2f * std::sin(s), 0.4f * std::sin(s * 0.7f)},
                          Euler(40 * s, 25 * s, 10 * s), Vec3(0.4f, 0.2f, 0.6f));
        const bool fresh = geom::Overlap(still, moving);
        ASSERT_EQ(geom::Penetrate(still, moving, nullptr, &hint), fresh) << "step " << step;
        // Counts the switches between touching and apart. before starts as apart, so four switches
        // mean in, out, in and out again.
        changes += fresh != before;
        before = fresh;
    }
    EXPECT_GE(changes, 4);
}

// Colliders that jump about (past the room their place in the tree leaves them), switch off and on,
// lose and regain their bodies and get destroyed: after every step the contacts are exactly those that
// testing every pair finds.
TEST_F(Physics, MovingCollidersFindWhatEveryPairFindsAtEveryStep) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-5, 5), size(0.3f, 2.0f), angle(0, 360), u(0, 1);
    std::vector<Collider*> all;
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 90; ++i) {
        SceneObject& o = At("o" + std::to_string(i), {pos(rng), pos(rng) * 0.3f, pos(rng)});
        o.GetTransform().SetEulerAngles({angle(rng), angle(rng), angle(rng)});
        if (i % 3 == 0) bodies.push_back(&Kinematic(o));
        if (i % 3 == 1) {
            auto& c = Shape<BoxCollider>(o, i % 2 == 0);
            c.size = {size(rng), size(rng), size(rng)};
            all.push_back(&c);
        } else if (i % 3 == 2) {
            auto& c = Shape<SphereCollider>(o, i % 2 == 0);
            c.radius = size(rng) * 0.5f;
            all.push_back(&c);
        } else {
            auto& c = Shape<BoxCollider>(o, i % 4 == 0);
            c.size = {size(rng), size(rng), size(rng)};
            all.push_back(&c);
        }
    }
    size_t seen = 0;
    for (int step = 0; step < 80; ++step) {
        for (RigidBody* b : bodies) {
            Transform& t = b->GetTransform();
            // Mostly small moves, now and then a jump across the world.
            const float reach = u(rng) < 0.15f ? 4.0f : 0.3f;
            // pos reaches 5 each way, so dividing reach by 5 limits the shift along an axis to
            // 0.3, or to 4 for a jump. The clamp keeps the objects close enough together to go on
            // meeting.
            t.SetPosition(glm::clamp(t.Position() + Vec3(pos(rng), pos(rng), pos(rng)) * (reach / 5), Vec3(-6), Vec3(6)));
            t.SetEulerAngles({angle(rng), angle(rng), angle(rng)});
        }
        for (int k = 0; k < 3; ++k) {
            Collider* c = all[size_t(rng() % all.size())];
            // This toggles, so a later draw can bring the same collider back. Disabled colliders
            // stay in the list and are expected to report no contact.
            c->SetEnabled(!c->Enabled());
            RigidBody* b = bodies[size_t(rng() % bodies.size())];
            b->SetEnabled(!b->Enabled());
        }
        if (step % 10 == 5) { // one object goes for good
            // Happens at steps 5, 15 and so on up to 75, so eight of the 90 objects are gone by
            // the end.
            const size_t k = size_t(rng() % all.size());
            rt.Destroy(all[k]->Object());
            // The object goes during the step below, after which its body pointer would dangle, so
            // it leaves the list now. This has to come before the erase from all, because the
            // comparison still needs all[k].
            std::erase_if(bodies, [&](RigidBody* b) { return &b->Object() == &all[k]->Object(); });
            all.erase(all.begin() + long(k));
        }
        rt.Step(STEP);
        size_t expected = 0;
        for (size_t p = 0; p < all.size(); ++p)
            for (size_t q = p + 1; q < all.size(); ++q) {
                geom::WorldShape sp, sq;
                const bool bodies = all[p]->AttachedBody() || all[q]->AttachedBody();
                // Worked out afresh from the present state: both colliders in the world, a body on
                // at least one side, both shapes usable, and an overlap. The shapes are filled in
                // by the calls in the middle, so the overlap test must stay last.
                const bool want = all[p]->InWorld() && all[q]->InWorld() && bodies &&
                                  all[p]->ComputeWorldShape(sp) && all[q]->ComputeWorldShape(sq) &&
                                  geom::Overlap(sp, sq);
                expected += want;
                ASSERT_EQ(World().Touching(*all[p], *all[q]), want) << "step " << step << ": " << p << " " << q;
            }
        ASSERT_EQ(World().ContactCount(), expected) << "step " << step;
        seen += expected;
    }
    EXPECT_GT(seen, 400u);
}

// ---- Ray casts ----------------------------------------------------------------------------------

struct RayCase {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    uint32_t mask;
    // The choice made for a single cast. With UseSetting the world's raysHitTriggers decides; Hit
    // and Ignore override it.
    TriggerHits triggers;
    bool raysHitTriggers;
    const char* hit; // name of the object hit, or "" for a miss
    float distance;
    Vec3 point;
    Vec3 normal;
};

TEST_F(Physics, RayCastTable) {
    // A board (solid box, top at y = 0), a trigger pad above it, a sphere, a capsule, and a box on the
    // layer that ray casts ignore.
    SceneObject& board = At("board", {0, -0.5f, 0});
    Shape<BoxCollider>(board).size = {20, 1, 20};
    SceneObject& pad = At("pad", {0, 0.5f, 0});
    // The pad's top is at 0.5 + 0.5 = 1, so a ray coming down from y = 10 meets it after 9, one
    // unit before the board.
    Shape<SphereCollider>(pad, true).radius = 0.5f;
    SceneObject& ball = At("ball", {5, 1, 0});
    Shape<SphereCollider>(ball).radius = 1;
    SceneObject& pill = At("pill", {-5, 2, 0});
    Shape<CapsuleCollider>(pill).height = 4; // y from 0 to 4, radius 0.5
    SceneObject& hidden = At("hidden", {0, 3, 5});
    // The default mask leaves this layer out, so the box is hit only by a cast whose mask names
    // the layer.
    hidden.layer = IGNORE_RAYCAST_LAYER;
    Shape<BoxCollider>(hidden);

    const Vec3 down{0, -1, 0};
    const float INF = std::numeric_limits<float>::infinity();
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // Distances follow from the scene above. The capsule's side is at x = -5 - 0.5 = -5.5, which
    // is 4.5 from a start at -10, and the hidden box's top is at 3.5, which is 6.5 below 10. A ray
    // that starts inside a collider does not hit that collider: from inside the pad it finds the
    // board 0.5 below, and from inside the board it finds nothing.
    const RayCase cases[] = {
        {"straight down onto the board",
         {3, 10, 3},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "board",
         10,
         {3, 0, 3},
         {0, 1, 0}},
        {"a long direction is normalised",
         {3, 10, 3},
         down * 7.0f,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "board",
         10,
         {3, 0, 3},
         {0, 1, 0}},
        {"the trigger pad first",
         {0, 10, 0},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "pad",
         9,
         {0, 1, 0},
         {0, 1, 0}},
        {"global setting off: through the pad",
         {0, 10, 0},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         false,
         "board",
         10,
         {0, 0, 0},
         {0, 1, 0}},
        {"cast ignores triggers",
         {0, 10, 0},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::Ignore,
         true,
         "board",
         10,
         {0, 0, 0},
         {0, 1, 0}},
        {"cast hits triggers despite the setting",
         {0, 10, 0},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::Hit,
         false,
         "pad",
         9,
         {0, 1, 0},
         {0, 1, 0}},
        {"sphere from the side",
         {0, 1, 0.0f},
         {1, 0, 0},
         INF,
         DEFAULT_RAY_MASK,
         TriggerHits::Ignore,
         true,
         "ball",
         4,
         {4, 1, 0},
         {-1, 0, 0}},
        {"capsule side",
         {-10, 2, 0},
         {1, 0, 0},
         INF,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "pill",
         4.5f,
         {-5.5f, 2, 0},
         {-1, 0, 0}},
        {"capsule cap",
         {-5, 10, 0},
         down,
         INF,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "pill",
         6,
         {-5, 4, 0},
         {0, 1, 0}},
        {"maximum length short of the board",
         {3, 10, 3},
         down,
         9.5f,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"maximum length exactly at the board",
         {3, 10, 3},
         down,
         10,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "board",
         10,
         {3, 0, 3},
         {0, 1, 0}},
        {"miss: pointing up",
         {3, 10, 3},
         {0, 1, 0},
         INF,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"miss: off the board",
         {30, 10, 0},
         down,
         INF,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"from inside the pad: the board below",
         {0, 0.5f, 0},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "board",
         0.5f,
         {0, 0, 0},
         {0, 1, 0}},
        {"from inside the board: nothing",
         {3, -0.5f, 3},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"ignored layer skipped",
         {0, 10, 5},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "board",
         10,
         {0, 0, 5},
         {0, 1, 0}},
        {"ignored layer named in the mask",
         {0, 10, 5},
         down,
         100,
         1u << IGNORE_RAYCAST_LAYER,
         TriggerHits::UseSetting,
         true,
         "hidden",
         6.5f,
         {0, 3.5f, 5},
         {0, 1, 0}},
        {"mask without layer 0", {3, 10, 3}, down, 100, ~1u, TriggerHits::UseSetting, true, "", 0, {}, {}},
        // Through the corners of the bounds of the ball and of the capsule, past them and on into the
        // empty distance: a ray of unlimited length used to take such a miss for a hit at infinity.
        {"unlimited, past a sphere inside its bounds",
         {2, 1.9f, 0.9f},
         {1, 0, 0},
         INF,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"unlimited, past a capsule inside its bounds",
         {-2, 3.95f, 0.45f},
         {-1, 0, 0},
         INF,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"zero direction",
         {3, 10, 3},
         {0, 0, 0},
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"NaN origin",
         {NaN, 10, 3},
         down,
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"infinite direction",
         {3, 10, 3},
         {0, -INF, 0},
         100,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
        {"negative length",
         {3, 10, 3},
         down,
         -1,
         DEFAULT_RAY_MASK,
         TriggerHits::UseSetting,
         true,
         "",
         0,
         {},
         {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the cases share one world and an earlier one may have
        // switched it off.
        World().settings.raysHitTriggers = c.raysHitTriggers;
        // No step has run in this test, so colliders must be found by rays as soon as they have
        // been added.
        RayHit hit = World().RayCast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
        if (std::string(c.hit).empty()) {
            EXPECT_FALSE(hit.IsHit());
            // A miss leaves point, normal and distance at zero, also when the input was a NaN, a
            // zero direction or a negative length.
            EXPECT_EQ(hit.point, Vec3(0));
            EXPECT_EQ(hit.normal, Vec3(0));
            EXPECT_EQ(hit.distance, 0);
            continue;
        }
        ASSERT_TRUE(hit.IsHit());
        EXPECT_EQ(hit.collider->Object().name, c.hit);
        // The distance is in world units whatever the length of the direction: down * 7 still
        // gives 10, not 10 / 7.
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.point - c.point), 0, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4f);
        EXPECT_EQ(hit.triangleIndex, 0);
        EXPECT_EQ(hit.textureCoord, Vec2(0));
    }
}

TEST_F(Physics, RayCastsFollowRotatedAndMovedColliders) {
    SceneObject& wall = At("wall", {0, 0, 5});
    wall.GetTransform().SetEulerAngles({0, 45, 0});
    Shape<BoxCollider>(wall).size = {2, 2, 0.2f};
    RayHit hit = World().RayCast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.IsHit());
    // The wall's face is 0.1 from its centre along the normal. The ray meets it at 45 degrees and
    // so reaches it 0.1 * sqrt(2), about 0.141, before the centre, at about 4.859.
    EXPECT_NEAR(hit.distance, 5 - 0.1f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - Normalized(Vec3(-1, 0, -1))), 0, 1e-4f);

    wall.GetTransform().SetPosition({10, 0, 5});
    EXPECT_TRUE(World().RayCast({0, 0, 0}, {0, 0, 1}).IsHit())
        << "queries keep the poses they read this frame";
    // Reads the moved pose without running a step. The wall is now around x = 10 and the ray along
    // z passes it by.
    World().SyncTransforms();
    EXPECT_FALSE(World().RayCast({0, 0, 0}, {0, 0, 1}).IsHit());
    wall.GetTransform().SetPosition({0, 0, 5});
    rt.Step(STEP);
    EXPECT_TRUE(World().RayCast({0, 0, 0}, {0, 0, 1}).IsHit());
}

TEST_F(Physics, HitRecordForgetsADestroyedCollider) {
    SceneObject& board = At("board", {0, -0.5f, 0});
    Shape<BoxCollider>(board).size = {10, 1, 10};
    RayHit hit = RayCast({0, 5, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit.collider);
    rt.Destroy(board);
    rt.Step(STEP);
    EXPECT_FALSE(hit.collider) << "the record's collider reads empty, never dangles";
    // The record still says that something was hit, so IsHit alone does not promise that the
    // collider is there to be used.
    EXPECT_TRUE(hit.IsHit());
    EXPECT_FALSE(RayCast({0, 5, 0}, {0, -1, 0}, 100).IsHit());
}

// ---- Contacts -----------------------------------------------------------------------------------

struct Gate : Physics {
    SceneObject* gate;
    SceneObject* token;
    Collider* gateCollider;
    void SetUp() override {
        gate = &At("gate", {0, 0, 0});
        auto& box = Shape<BoxCollider>(*gate, true);
        box.size = {2, 2, 2};
        gateCollider = &box;
        Log(*gate);
        token = &At("token", {-5, 0, 0});
        Shape<SphereCollider>(*token).radius = 0.5f;
        Kinematic(*token);
        Log(*token);
    }
    // One call is one physics step, so the hooks of each step can be checked by themselves.
    void MoveToken(float x) {
        token->GetTransform().SetPosition({x, 0, 0});
        rt.Step(STEP);
    }
};

TEST_F(Gate, EntryOnceStayEveryStepExitOnParting) {
    MoveToken(-3);
    EXPECT_TRUE(j.empty());
    MoveToken(-1.5f); // touching exactly: sphere reaches -1, box face at -1
    EXPECT_EQ(Drain(j), (Journal{"gate:enter:token", "token:enter:gate"}));
    MoveToken(0);
    EXPECT_EQ(Drain(j), (Journal{"gate:stay:token", "token:stay:gate"}));
    MoveToken(0.5f);
    EXPECT_EQ(Drain(j), (Journal{"gate:stay:token", "token:stay:gate"}));
    MoveToken(3);
    EXPECT_EQ(Drain(j), (Journal{"gate:exit:token", "token:exit:gate"}));
    // The exit has been sent, and further steps apart stay silent.
    MoveToken(4);
    EXPECT_TRUE(j.empty());
}

TEST_F(Gate, NoRigidBodyNoContact) {
    // A disabled body does not count. The shapes overlap below, but with no active body on either
    // side there is no contact.
    token->GetComponent<RigidBody>()->SetEnabled(false);
    MoveToken(0);
    MoveToken(0);
    EXPECT_TRUE(j.empty());
}

TEST_F(Gate, DisablingTheColliderSendsTheExitAtOnceAndOnlyOnce) {
    MoveToken(0);
    Drain(j);
    // No step runs before the check, so both exits are sent from within this call.
    gateCollider->SetEnabled(false);
    EXPECT_EQ(Drain(j), (Journal{"gate:exit:token", "token:exit:gate"}))
        << "the gate's other components hear it too";
    MoveToken(0);
    EXPECT_TRUE(j.empty());
    gateCollider->SetEnabled(true);
    MoveToken(0);
    EXPECT_EQ(Drain(j), (Journal{"token:enter:gate", "gate:enter:token"}))
        << "the gate joined again, after the token";
}

TEST_F(Gate, DeactivatingTheObjectSendsTheExitToThePartnerOnly) {
    MoveToken(0);
    Drain(j);
    token->SetActive(false);
    EXPECT_EQ(Drain(j), (Journal{"gate:exit:token"})) << "the token's own log is disabled with it";
    MoveToken(0);
    EXPECT_TRUE(j.empty());
}

TEST_F(Gate, DestroyingDuringAContactTellsOnlyTheSurvivor) {
    MoveToken(0);
    Drain(j);
    // Reads empty once the object is gone, whereas gate itself would dangle; nothing after the
    // step may use gate.
    Handle<SceneObject> gone(gate);
    rt.Destroy(*gate);
    // The object goes at the end of the frame, after the physics step. Both sides therefore hear
    // one more stay before the token, as the survivor, hears the exit.
    rt.Step(STEP);
    EXPECT_EQ(Drain(j), (Journal{"gate:stay:token", "token:stay:gate", "token:exit:gate"}));
    EXPECT_FALSE(gone);
    MoveToken(0);
    MoveToken(3);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(Gate, DisablingInsideTheEntryHookSendsTheExitAfterTheGatheredHooks) {
    // As a finish line does: the player's collider switches itself off on entry.
    token->GetComponent<ContactLog>()->onEntered = [](ContactLog& log, Collider&) {
        log.GetComponent<SphereCollider>()->SetEnabled(false);
    };
    MoveToken(0);
    // The collider goes off in the middle of the token's own entry hook. The exits wait until the
    // entries gathered in this step are delivered, so the journal shows both entries before either
    // exit.
    EXPECT_EQ(Drain(j),
              (Journal{"gate:enter:token", "token:enter:gate", "gate:exit:token", "token:exit:gate"}));
    MoveToken(0);
    EXPECT_TRUE(j.empty());
}

// A collider that leaves ends its contacts in join order whatever order they began in, and each
// partner keeps the contacts it has with the others.
TEST_F(Gate, LeavingEndsTheContactsInJoinOrderAndLeavesThePartnersOthers) {
    SceneObject& late = At("late", {0, 0, 0}); // joins after the token: its pair's key puts the token first
    Shape<BoxCollider>(late, true).size = {2, 2, 2};
    Log(late);
    SceneObject& other = At("other", {0.5f, 0, 0}); // a second token in the gate, staying there
    Shape<SphereCollider>(other).radius = 0.5f;
    Kinematic(other);
    Log(other);
    MoveToken(0);
    Drain(j);
    // The gate's contact with the token ends and begins again: it is now the token's latest.
    gate->GetTransform().SetPosition({0, 5, 0});
    rt.Step(STEP);
    gate->GetTransform().SetPosition({0, 0, 0});
    rt.Step(STEP);
    Drain(j);
    // The contact with the gate is the newer one, yet it ends first because the gate joined the
    // world first. Join order also decides who is told first within a pair: the gate before the
    // token, but the token before late.
    token->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Drain(j),
              (Journal{"gate:exit:token", "token:exit:gate", "token:exit:late", "late:exit:token"}));
    // The other ball at x = 0.5 lies inside both triggers and has not moved, so its contacts go on
    // as stays and do not begin anew.
    rt.Step(STEP);
    EXPECT_EQ(Drain(j),
              (Journal{"gate:stay:other", "other:stay:gate", "late:stay:other", "other:stay:late"}));
    other.GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Drain(j),
              (Journal{"gate:exit:other", "other:exit:gate", "late:exit:other", "other:exit:late"}));
    rt.Step(STEP);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(Gate, DestroyRequestedInAHookIsSafe) {
    gate->GetComponent<ContactLog>()->onEntered = [this](ContactLog&, Collider& other) {
        // Destroy only requests the removal. The collider handed to the hook stays valid while the
        // remaining hooks of the step are delivered, which is why the token still hears of its
        // entry.
        rt.Destroy(other.Object());
    };
    MoveToken(0); // the token goes at the end of this frame; the gate hears of it then
    EXPECT_EQ(Drain(j), (Journal{"gate:enter:token", "token:enter:gate", "gate:exit:token"}));
    EXPECT_EQ(rt.FindObject("token"), nullptr);
    rt.Step(STEP);
    EXPECT_TRUE(j.empty());
}

TEST_F(Gate, BadValuesEndContactsAndMakeNone) {
    MoveToken(0);
    Drain(j);
    auto* ball = token->GetComponent<SphereCollider>();
    // A radius of 0 gives no usable shape, so the contact ends as if the ball had left.
    ball->radius = 0;
    rt.Step(STEP);
    EXPECT_EQ(Drain(j), (Journal{"gate:exit:token", "token:exit:gate"}));
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float INF = std::numeric_limits<float>::infinity();
    // Nothing is checked inside these loops: the empty journal further down covers every bad value
    // at once, for entries and exits alike.
    for (float r : {-1.0f, NaN, INF}) {
        ball->radius = r;
        rt.Step(STEP);
    }
    ball->radius = 0.5f;
    for (Vec3 p : {Vec3(NaN, 0, 0), Vec3(0, INF, 0)}) {
        token->GetTransform().SetPosition(p);
        rt.Step(STEP);
    }
    token->GetTransform().SetPosition({0, 0, 0});
    // First the ball is flattened to nothing while the gate is good, then the ball is made good
    // while the box gets a negative height. One side is unusable in each of the two steps, so no
    // entry may come.
    token->GetTransform().SetLocalScale({1, 0, 1});
    rt.Step(STEP);
    static_cast<BoxCollider*>(gateCollider)->size = {2, -2, 2};
    token->GetTransform().SetLocalScale({1, 1, 1});
    rt.Step(STEP);
    EXPECT_TRUE(j.empty());
    // The ray comes down at (0.8, 0.8), inside the gate's square but about 1.13 from the ball's
    // axis, so only the box could be hit.
    EXPECT_FALSE(World().RayCast({0.8f, 10, 0.8f}, {0, -1, 0}).IsHit())
        << "an unusable box is not hit either";
    static_cast<BoxCollider*>(gateCollider)->size = {2, 2, 2};
    rt.Step(STEP);
    // Once its values are usable again, the pair starts over with an entry rather than a stay.
    EXPECT_EQ(Drain(j), (Journal{"gate:enter:token", "token:enter:gate"}));
}

TEST_F(Physics, TwoKinematicTokensEachGetOneEntry) {
    SceneObject& a = At("a", {-2, 0, 0});
    Shape<SphereCollider>(a).radius = 0.5f;
    Kinematic(a);
    ContactLog& la = Log(a);
    SceneObject& b = At("b", {2, 0, 0});
    Shape<CapsuleCollider>(b).radius = 0.5f;
    Kinematic(b);
    ContactLog& lb = Log(b);
    // The centres are 2 * x apart and the radii add up to 1, so the two are apart at 1.5, 1.0 and
    // 0.6 and overlap at 0.4 and 0.3. The entry comes at 0.4 and must not be repeated at 0.3.
    for (float x : {1.5f, 1.0f, 0.6f, 0.4f, 0.3f}) {
        a.GetTransform().SetPosition({-x, 0, 0});
        b.GetTransform().SetPosition({x, 0, 0});
        rt.Step(STEP);
    }
    EXPECT_EQ(Drain(j), (Journal{"a:contact:b", "b:contact:a"}));
    ASSERT_EQ(la.collisions.size(), 1u);
    ASSERT_EQ(lb.collisions.size(), 1u);
    EXPECT_NEAR(glm::length(la.collisions[0].normal - Vec3(-1, 0, 0)), 0, 1e-4f)
        << "from the other towards a";
    EXPECT_NEAR(glm::length(lb.collisions[0].normal - Vec3(1, 0, 0)), 0, 1e-4f);
    // Each side's record names the body of the other side, not its own.
    EXPECT_EQ(la.collisions[0].body, b.GetComponent<RigidBody>());
    // The record dates from x = 0.4, where a reaches to 0.1 and b begins at -0.1. The tolerance
    // accepts a point anywhere in that overlap.
    EXPECT_NEAR(la.collisions[0].point.x, 0, 0.3f);
    EXPECT_EQ(a.GetTransform().Position(), Vec3(-0.3f, 0, 0)) << "kinematic bodies are never pushed";
}

TEST_F(Physics, ContactHooksReachEveryEnabledComponentInOrder) {
    SceneObject& a = At("a", {0, 0, 0});
    // Three logs sit on the same object, one before the collider and two after it, with the middle
    // one disabled. The two that are enabled both hear the entry, so where a log stands relative
    // to the collider makes no difference.
    Log(a);
    Shape<BoxCollider>(a, true);
    Log(a).SetEnabled(false);
    Log(a);
    SceneObject& b = At("b", {0, 0, 0});
    Shape<SphereCollider>(b);
    Kinematic(b);
    Log(b);
    rt.Step(STEP);
    EXPECT_EQ(Drain(j), (Journal{"a:enter:b", "a:enter:b", "b:enter:a"}));
}

TEST_F(Physics, VelocityBodyIsStoppedByAWall) {
    SceneObject& wall = At("wall", {3, 0, 0});
    Shape<BoxCollider>(wall).size = {1, 4, 4}; // face at x = 2.5
    SceneObject& ball = At("ball", {0, 0, 0});
    Shape<SphereCollider>(ball).radius = 0.5f;
    RigidBody& body = ball.AddComponent<RigidBody>();
    body.velocity = {5, 0, 1};
    Log(ball);
    // Fifty steps of 0.02 make one second. Unhindered the ball would reach x = 5; with its radius
    // of 0.5 it stops at 2.5 - 0.5 = 2, while z runs on to 1.
    for (int i = 0; i < 50; ++i) rt.Step(STEP);
    EXPECT_NEAR(ball.GetTransform().Position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(ball.GetTransform().Position().z, 1.0f, 1e-4f) << "it slides along the wall";
    // Only the part of the velocity that points into the wall is taken away.
    EXPECT_EQ(body.velocity.x, 0);
    EXPECT_EQ(body.velocity.z, 1);
    // The ball goes on sliding against the wall for many steps, and that must count as one
    // contact, not as a new one each step.
    EXPECT_EQ(Drain(j), (Journal{"ball:contact:wall"}));
}

TEST_F(Physics, VelocityBodyMovesTurnsAndFallsOnlyWhenAsked) {
    SceneObject& o = At("o", {0, 0, 0});
    Shape<SphereCollider>(o);
    RigidBody& body = o.AddComponent<RigidBody>();
    body.velocity = {1, 0, 0};
    body.angularVelocity = {0, PI, 0}; // half a turn per second
    for (int i = 0; i < 50; ++i) rt.Step(STEP);
    EXPECT_NEAR(o.GetTransform().Position().x, 1, 1e-4f);
    EXPECT_NEAR(o.GetTransform().Position().y, 0, 1e-6f) << "no gravity by default";
    // Half a turn in one second takes forward from +z to -z. A dot product of 1 with -z means that
    // the directions agree.
    EXPECT_NEAR(glm::dot(o.GetTransform().Forward(), Vec3(0, 0, -1)), 1, 1e-3f);
    body.useGravity = true;
    // The bad velocity must not reach the position. A comparison with NaN is false, so the check
    // for a negative y also shows that the velocity is a number again and that gravity has acted
    // on it.
    body.velocity = Vec3(std::numeric_limits<float>::quiet_NaN());
    rt.Step(STEP);
    EXPECT_TRUE(IsFinite(o.GetTransform().Position()));
    EXPECT_LT(body.velocity.y, 0);
}

// ---- Pointer contacts ---------------------------------------------------------------------------

struct Pads : Physics {
    Input* input;
    Camera* camera;
    SceneObject *start, *end;
    void SetUp() override {
        input = &rt.AddSystem<Input>();
        input->SetScreenSize({1080, 1920});
        SceneObject& cam = At("camera", {0, 20, 0});
        // Pointer contacts go through the main camera, which is found by this tag.
        cam.tag = "MainCamera";
        cam.GetTransform().SetEulerAngles({90, 0, 0});
        camera = &cam.AddComponent<Camera>();
        SceneObject& board = At("board", {0, -0.5f, 0});
        Shape<BoxCollider>(board).size = {20, 1, 30};
        start = &At("start", {0, 0.1f, -7});
        Shape<SphereCollider>(*start, true).radius = 0.8f;
        Log(*start);
        end = &At("end", {0, 0.1f, 7});
        Shape<SphereCollider>(*end, true).radius = 0.8f;
        Log(*end);
    }
    // Points at a place in the world by way of its screen position, so the tests need no pixel
    // values. The pointer and button have to be set before the step that sends their hooks. A
    // sixtieth of a second is shorter than STEP, and pointer hooks are expected in every frame all
    // the same.
    void Frame(Vec3 world, bool held) {
        Vec3 s = camera->WorldToScreen(world);
        input->SetPointerPosition({s.x, s.y});
        input->SetButton(0, held);
        rt.Step(1 / 60.0f);
    }
};

TEST_F(Pads, PressedOnTheStartPadThenEnteredOnTheEndPadWhileHeld) {
    Frame({0, 0, -7}, false);
    EXPECT_EQ(Drain(j), (Journal{"start:entered"}));
    Frame({0, 0, -7}, true);
    EXPECT_EQ(Drain(j), (Journal{"start:pressed"}));
    // The origin lies on the board between the pads, so the start pad is left while the button
    // stays down. No release is sent for that.
    Frame({0, 0, 0}, true);
    EXPECT_EQ(Drain(j), (Journal{"start:exited"}));
    // Across the board this point is 0.5 from the end pad's centre (0.3 in x, 0.4 in z), inside
    // its radius of 0.8.
    Frame({0.3f, 0, 6.6f}, true);
    EXPECT_EQ(Drain(j), (Journal{"end:entered"})) << "entering counts while the button is held";
    Frame({0.3f, 0, 6.8f}, true);
    EXPECT_TRUE(j.empty());
    Frame({0.3f, 0, 6.8f}, false);
    EXPECT_EQ(Drain(j), (Journal{"start:released"})) << "the release goes to what was pressed";
    // What was pressed and what lies under the pointer are tracked apart: the start pad got the
    // release while the pointer was over the end pad.
    EXPECT_EQ(World().PointerOver(), end->GetComponent<SphereCollider>());
}

TEST_F(Pads, PointerContactsRespectTheIgnoredLayerAndNeedACamera) {
    start->layer = IGNORE_RAYCAST_LAYER;
    // The pointer skips the pad on this layer, so neither an entry nor a press reaches the pad's
    // log.
    Frame({0, 0, -7}, true);
    EXPECT_TRUE(j.empty());
    start->layer = 0;
    camera->Object().tag = "Untagged";
    // The button is still down from the frame above. One frame without it makes the next a fresh
    // press, which would be noted if there were a main camera.
    Frame({0, 0, -7}, false);
    Frame({0, 0, -7}, true);
    EXPECT_TRUE(j.empty()) << "no main camera: no pointer contacts";
}

TEST_F(Pads, DestroyedPadIsNeverTouched) {
    Frame({0, 0, -7}, true);
    Drain(j);
    // The pad goes while it is both pressed and under the pointer, so the world must forget it in
    // both roles. Letting go and pointing at its old place afterwards may reach nobody.
    rt.Destroy(*start);
    rt.Step(1 / 60.0f);
    Frame({0, 0, 0}, false);
    Frame({0, 0, -7}, true);
    EXPECT_TRUE(j.empty());
}

} // namespace
