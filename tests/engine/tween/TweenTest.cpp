/*
 * Tests single tweens through the tween:: functions on a Runtime, and once on a TweenSystem
 * updated by hand. A tween is started with a target value and a duration, shaped by chained With
 * and When calls, advanced by rt.Step, and then checked by value, by callback count and through
 * its handle. Handles are weak: after a tween has ended, been killed or lost its runtime, calls on
 * them do nothing. The groups cover the kinds of tween, loops, delays, ending early, time scales,
 * destroyed objects, and callbacks that change the set of tweens while it is being updated.
 */
#include "engine/tween/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace np;

namespace {

constexpr float DT = 0.125f; // exact in binary, so times add up exactly

// rt comes first because obj and t are initialised from it. A new object of this class is made for
// every test, so no tween carries over from one test to the next.
struct TweenTest : ::testing::Test {
    Runtime rt;
    SceneObject& obj = rt.CreateObject("obj");
    Transform& t = obj.GetTransform();

    void Frames(int n, float dt = DT) {
        for (int i = 0; i < n; ++i) rt.Step(dt);
    }
};

// Compares with an absolute tolerance per component, for points in mid-flight where interpolation
// may round. End values are mostly compared with EXPECT_EQ, since a finished tween has to land
// exactly on its target.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A stand-in for the UI's fading group: something with an alpha, nothing more.
struct FakeGroup : AlphaTarget {
    float alpha = 1;
    int writes = 0;
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override {
        alpha = a;
        ++writes;
    }
};

// A component that implements AlphaTarget.
struct AlphaComponent : Component, AlphaTarget {
    float value = 0;
    // Points to a counter owned by the test, because the component dies with its object and the
    // count is read after that. Null means that writes are not counted.
    int* writes = nullptr;
    float Alpha() const override { return value; }
    void SetAlpha(float a) override {
        value = a;
        if (writes) ++*writes;
    }
};

// Shaped as the UI's FadingGroup: a component with an alpha field and a clamping setter.
struct FadingGroupLike : Component {
    // This type does not derive from AlphaTarget, so the fades on it show that tween::Fade also
    // takes a component with an alpha field and a SetAlpha method.
    float alpha = 1;
    int writes = 0;
    void SetAlpha(float a) {
        // The nested conditions clamp to the range 0 to 1: -0.5 becomes 0, 1.5 becomes 1, and 0.4
        // stays as it is.
        alpha = a < 0 ? 0 : a > 1 ? 1 : a;
        ++writes;
    }
};

} // namespace

// ---- Setting up -----------------------------------------------------------------------------------

TEST(TweenSetup, ARuntimeWithoutTweenCallsCarriesNoTweenSystem) {
    Runtime rt;
    rt.Step(DT);
    EXPECT_EQ(tween::SystemIfAny(), nullptr);
    // Asking to kill has to look for a system without creating one, otherwise clean-up code would
    // add a tween system to runtimes that use no tweens.
    EXPECT_EQ(tween::KillAll(), 0) << "killing adds no system";
    EXPECT_EQ(tween::SystemIfAny(), nullptr);
    float v = 0;
    // The returned handle is dropped on purpose: the system owns the tween, so it exists without a
    // handle.
    tween::Float(v, 1, 1);
    ASSERT_NE(tween::SystemIfAny(), nullptr) << "the first tween adds the system";
    EXPECT_EQ(tween::SystemIfAny(), rt.GetSystem<TweenSystem>());
}

TEST(TweenSetup, EachRuntimeHasItsOwnSystem) {
    float a = 0;
    // Declared outside the inner block so that the handle outlives its runtime. The calls further
    // down are made on it while a different runtime is alive.
    Tween first;
    {
        Runtime one;
        first = tween::Float(a, 1, 1);
        EXPECT_TRUE(first.IsActive());
    }
    Runtime two;
    EXPECT_FALSE(first.IsActive()) << "a handle of a runtime that is gone resolves to nothing";
    first.Kill();
    first.Complete();
    EXPECT_EQ(first.ToString(), "");
    // The new runtime starts with no tweens, so nothing of the first one's state is shared.
    EXPECT_EQ(tween::Count(), 0);
}

TEST(TweenSetup, AStandaloneSystemIsDrivenByHand) {
    TweenSystem system;
    float v = 0;
    Tween h = system.Float(v, 10, 1).WithEase(Ease::Linear);
    // Without a Runtime nobody steps the system, so the test passes the frame times itself. A
    // quarter of the way to 10 is 2.5.
    system.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(v, 2.5f);
    // Overshoots the end, 1.25 s on a tween of 1 s, and the value still has to stop at exactly 10.
    system.Update(1, 1);
    EXPECT_EQ(v, 10.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST(TweenSetup, MemoryPerTween) {
    const size_t record = TweenSystem::RecordBytes();
    const size_t callbacks = TweenSystem::CallbackBytes();
    const size_t accessors = TweenSystem::AccessorBytes();
    std::printf("bytes per tween: record %zu, + id and callbacks %zu, + getter/setter %zu\n", record,
                callbacks, accessors);
    EXPECT_LE(record, 256u);
    // The tighter of the two bounds: the record and its callback block together have to stay
    // within 256 bytes. The accessor size is printed but not limited, so new fields in the record
    // use up the room left here.
    EXPECT_LE(record + callbacks, 256u) << "a tween with an id and all three callbacks";
}

// ---- Each kind of tween ---------------------------------------------------------------------------

TEST_F(TweenTest, MoveReachesItsTargetExactlyAndEnds) {
    t.SetPosition({1, 2, 3});
    int completions = 0;
    Tween h = tween::Move(t, {5, -2, 7}, 1).WhenComplete([&] { ++completions; });
    EXPECT_TRUE(h.IsActive());
    // Out-quad at 0.5 gives 1 - 0.5 * 0.5 = 0.75, so the expected point is (4, -1, 6).
    Frames(4);
    // Default ease (out-quad) at half time: three quarters of the way.
    ExpectVec(t.Position(), Vec3{1, 2, 3} + 0.75f * Vec3{4, -4, 4});
    Frames(4);
    EXPECT_EQ(t.Position(), Vec3(5, -2, 7));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive()) << "auto-killed at completion";
    // Extra frames after the end, to show that the completion does not run a second time.
    Frames(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tween::Count(), 0);
}

TEST_F(TweenTest, MoveLocalAndSnapping) {
    SceneObject& parent = rt.CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    SceneObject& child = rt.CreateObject("child", &parent.GetTransform());
    Transform& c = child.GetTransform();
    // The last argument turns on snapping, which rounds the written position to whole numbers
    // while the tween's progress itself stays fractional.
    tween::MoveLocal(c, {4, 0, 0}, 1, true).WithEase(Ease::Linear);
    Frames(3); // 3/8 of 4 = 1.5: rounds to 2
    EXPECT_EQ(c.LocalPosition(), Vec3(2, 0, 0));
    Frames(5);
    EXPECT_EQ(c.LocalPosition(), Vec3(4, 0, 0));
    // The world position adds the parent's offset: 10 + 4 = 14 on x.
    ExpectVec(c.Position(), {14, 0, 0});
}

TEST_F(TweenTest, MoveZChangesOnlyTheZOfTheWorldPosition) {
    t.SetPosition({1, 2, -3});
    tween::MoveZ(t, 9, 1).WithEase(Ease::Linear);
    Frames(1);
    // Writes the current z back unchanged. If the tween stored a whole position when it started,
    // its next write would undo this x and y.
    t.SetPosition({5, 6, t.Position().z}); // something else moves x and y meanwhile
    // Half of the 12 units from -3 to 9 are done after four frames, so z is 3.
    Frames(3);
    ExpectVec(t.Position(), {5, 6, 3});
    Frames(4);
    ExpectVec(t.Position(), {5, 6, 9});
}

TEST_F(TweenTest, JumpHopsAndLandsOnItsTarget) {
    t.SetPosition({0, 0, 0});
    // The arguments after the target are the height of a hop, the number of hops and the total
    // duration.
    tween::Jump(t, {4, 0, 0}, 2, 1, 1).WithEase(Ease::Linear);
    Frames(4);
    ExpectVec(t.Position(), {2, 2, 0}); // top of the hop at half time
    Frames(4);
    EXPECT_EQ(t.Position(), Vec3(4, 0, 0));

    // Two hops: on the ground between them.
    tween::Jump(t, {4, 0, 8}, 1, 2, 1).WithEase(Ease::Linear);
    // Each of the two hops takes half of the second, so 0.25 s is the top of the first one: y is 1
    // and z has covered 2 of 8.
    Frames(2);
    ExpectVec(t.Position(), {4, 1, 2});
    Frames(2);
    ExpectVec(t.Position(), {4, 0, 4});
    Frames(4);
    EXPECT_EQ(t.Position(), Vec3(4, 0, 8));
}

TEST_F(TweenTest, JumpLocalHopsInTheParentsSpace) {
    SceneObject& parent = rt.CreateObject("stack");
    parent.GetTransform().SetPosition({0, 5, 0});
    // The turn makes a wrong space visible: a hop along the world's up would show up on the local
    // x axis instead of y.
    parent.GetTransform().SetLocalEulerAngles({0, 0, 90}); // the parent's up is world -x
    SceneObject& product = rt.CreateObject("product", &parent.GetTransform());
    Transform& p = product.GetTransform();
    tween::JumpLocal(p, {0, 2, 0}, 3, 1, 1).WithEase(Ease::Linear);
    Frames(4);
    // Half way the straight path has reached y = 1 and the hop adds its full height of 3.
    ExpectVec(p.LocalPosition(), {0, 1 + 3, 0});
    Frames(4);
    EXPECT_EQ(p.LocalPosition(), Vec3(0, 2, 0));
}

TEST_F(TweenTest, ScaleToAVectorAndToAFactor) {
    tween::Scale(t, Vec3{2, 3, 4}, 0.5f);
    Frames(4);
    EXPECT_EQ(t.LocalScale(), Vec3(2, 3, 4));
    // The single number is an absolute target for all three axes, not a multiplier: (2, 3, 4) ends
    // at 0.5 on each axis, not at (1, 1.5, 2).
    tween::Scale(t, 0.5f, 0.5f);
    Frames(4);
    EXPECT_EQ(t.LocalScale(), Vec3(0.5f));
}

TEST_F(TweenTest, RotationTakesTheShorterWay) {
    t.SetEulerAngles({0, 350, 0});
    tween::Rotate(t, {0, 10, 0}, 1).WithEase(Ease::Linear);
    Frames(4);
    // Half way the shorter way is 0 (the longer way would be 180).
    EXPECT_NEAR(Angle(t.Rotation(), Euler(0, 0, 0)), 0, 0.01f);
    Frames(4);
    EXPECT_NEAR(Angle(t.Rotation(), Euler(0, 10, 0)), 0, 0.01f);
}

TEST_F(TweenTest, RotateLocalTurnsTheLocalRotation) {
    SceneObject& parent = rt.CreateObject("parent");
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    SceneObject& sway = rt.CreateObject("sway", &parent.GetTransform());
    tween::RotateLocal(sway.GetTransform(), {0, -40, 0}, 0.5f);
    Frames(4);
    EXPECT_NEAR(Angle(sway.GetTransform().LocalRotation(), Euler(0, -40, 0)), 0, 0.01f);
    // Parent and child turn about the same axis, so the angles add: 90 - 40 = 50.
    EXPECT_NEAR(Angle(sway.GetTransform().Rotation(), Euler(0, 50, 0)), 0, 0.01f);
}

TEST_F(TweenTest, ValueTweens) {
    float f = 2;
    tween::Float(f, 4, 1).WithEase(Ease::Linear);

    // Starts outside the range 10 to 20, so a setter that is not called would be noticed.
    float viaSetter = -1;
    float source = 10;
    // The getter supplies the start value and the setter receives the results. The source itself
    // stays 10, because nothing writes it.
    tween::Float([&] { return source; }, [&](float v) { viaSetter = v; }, 20, 1).WithEase(Ease::Linear);

    std::vector<float> values;
    tween::Value(100, 200, 1, [&](float v) { values.push_back(v); }).WithEase(Ease::Linear);

    Color c{0, 0, 0, 1};
    tween::Tint(c, Color{1, 0.5f, 0.25f, 0}, 1).WithEase(Ease::Linear);

    Color seen;
    tween::Tint(
        [] {
            return Color{1, 1, 1, 1};
        },
        [&](Color v) { seen = v; }, Color{0, 0, 0, 0}, 1)
        .WithEase(Ease::Linear);

    Frames(4);
    EXPECT_FLOAT_EQ(f, 3);
    EXPECT_FLOAT_EQ(viaSetter, 15);
    EXPECT_FLOAT_EQ(values.back(), 150);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(seen.a, 0.5f);
    Frames(4);
    EXPECT_EQ(f, 4);
    EXPECT_EQ(viaSetter, 20);
    EXPECT_EQ(values.back(), 200);
    EXPECT_EQ(c, (Color{1, 0.5f, 0.25f, 0}));
    EXPECT_EQ(seen, (Color{0, 0, 0, 0}));
    // One write per frame over eight frames. An extra write at creation or at the end would change
    // this count.
    EXPECT_EQ(values.size(), 8u);
}

TEST_F(TweenTest, FadeWritesTheAlphaOfAFadingGroup) {
    FakeGroup group;
    group.alpha = 0.2f;
    int done = 0;
    tween::Fade(group, 1, 1).WithDelay(0.5f).WhenComplete([&] { ++done; });
    Frames(4);
    EXPECT_EQ(group.alpha, 0.2f) << "nothing during the delay";
    // The delay ended exactly after the first four frames, so these four are half of the fade: 0.2
    // + 0.8 * 0.75 = 0.8.
    Frames(4);
    EXPECT_NEAR(group.alpha, 0.2f + 0.8f * 0.75f, 1e-6f);
    Frames(4);
    EXPECT_EQ(group.alpha, 1.0f);
    EXPECT_EQ(done, 1);
}

// ---- Loops --------------------------------------------------------------------------------------

TEST_F(TweenTest, RestartLoopJumpsBackToTheStart) {
    float v = 0;
    int passes = 0, done = 0;
    tween::Float(v, 8, 1)
        .WithEase(Ease::Linear)
        .WithLoops(3, LoopType::Restart)
        .WhenPassEnds([&] { ++passes; })
        .WhenComplete([&] { ++done; });
    // Seven frames are 0.875 s of a 1 s pass, and 0.875 * 8 = 7.
    Frames(7);
    EXPECT_FLOAT_EQ(v, 7);
    Frames(2); // the first pass ends at 1.0 s and the second begins again from 0
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_EQ(passes, 1);
    // Brings the total to 24 frames, or 3 s. The last pass has no successor, so v rests at 8
    // instead of rewinding to 0.
    Frames(15);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, BackAndForthWithTwoLoopsReturnsToTheStart) {
    t.SetLocalScale(Vec3{1});
    tween::Scale(t, 1.2f, 0.125f).WithLoops(2, LoopType::BackAndForth); // the mover's pulse
    Frames(1);
    EXPECT_EQ(t.LocalScale(), Vec3(1.2f));
    Frames(1);
    // Exact equality matters here: a pulse that returned with a small error would let the scale
    // drift when it is repeated.
    EXPECT_EQ(t.LocalScale(), Vec3(1)) << "exactly where it began";
    EXPECT_EQ(tween::Count(), 0);
}

TEST_F(TweenTest, BackAndForthPlaysTheSecondPassBackwards) {
    float v = 0;
    tween::Float(v, 4, 1).WithEase(Ease::Linear).WithLoops(4, LoopType::BackAndForth);
    Frames(10); // 1.25 s: a quarter into the backward pass
    // A quarter of the way back from 4 towards 0 leaves 3.
    EXPECT_FLOAT_EQ(v, 3);
    Frames(22);
    EXPECT_EQ(v, 0) << "an even count ends where it began";
}

TEST_F(TweenTest, ForeverLoopNeverCompletes) {
    float v = 0;
    int passes = 0, done = 0;
    Tween h = tween::Float(v, 1, 0.25f)
                  .WithEase(Ease::Linear)
                  .WithLoops(-1, LoopType::BackAndForth)
                  .WhenPassEnds([&] { ++passes; })
                  .WhenComplete([&] { ++done; });
    // 200 frames are 25 s, which is 100 passes of 0.25 s. An even number of passes leaves the
    // value back at the start.
    Frames(200);
    EXPECT_EQ(passes, 100);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_EQ(h.CompletedLoops(), 100);
    EXPECT_NEAR(v, 0, 1e-5f);
}

TEST_F(TweenTest, ForeverRestartLoopRepeatsFromTheStartingPoint) {
    // The tutorial hand: along z to 9 in 3 s, again and again, a callback at every pass end and update.
    t.SetPosition({2, 1, -3});
    int passes = 0, updates = 0;
    tween::MoveZ(t, 9, 3)
        .WithEase(Ease::Linear)
        .WithLoops(-1, LoopType::Restart)
        .WhenPassEnds([&] { ++passes; })
        .WhenUpdated([&] { ++updates; });
    Frames(24); // 3 s: the first pass ends, back to the start
    EXPECT_EQ(passes, 1);
    // On the boundary a loop with further passes shows the start of the next pass, -3, and not the
    // target 9.
    EXPECT_NEAR(t.Position().z, -3, 1e-5f);
    Frames(12);
    // The hand covers 12 units in 3 s, so 1.5 s into the second pass it is at -3 + 6 = 3.
    EXPECT_NEAR(t.Position().z, 3, 1e-5f);
    EXPECT_EQ(updates, 36);
}

TEST_F(TweenTest, LoopsShorterThanAFloatCanStepThroughTakeEveryPassThatFitsInAStep) {
    // Passes of a nanosecond: taking one from a frame's 1/30 s leaves the float as it was, so counting
    // them off one by one would never end.
    float v = 0;
    int passes = 0;
    // At 0.125 s a frame holds about 125 million of these passes, so the number has to be found by
    // division rather than by a loop.
    Tween forever = tween::Float(v, 1, 1e-9f).WithLoops(-1, LoopType::Restart).WhenPassEnds([&] { ++passes; });
    float w = 0;
    int done = 0;
    tween::Float(w, 1, 1e-9f).WithLoops(1000).WhenComplete([&] { ++done; });
    Frames(3);
    EXPECT_TRUE(forever.IsPlaying());
    EXPECT_GT(forever.CompletedLoops(), 1000000); // millions a frame, counted, not called one by one
    // The pass callback has to run in each of the three frames, though not once for each of the
    // counted passes.
    EXPECT_GE(passes, 3);
    // Where in its pass the tween stands depends on float rounding, so just the range is checked.
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
    EXPECT_EQ(done, 1); // all thousand passes fit in the first frame
    EXPECT_EQ(w, 1);
    int calls = 0; // a sequence's passes run their steps, so it takes one a step
    // A sequence cannot skip passes by counting, because callbacks inside it have to run. Taking
    // one pass per step keeps a frame finite: three frames, three calls.
    Tween seq = tween::NewSequence().AppendInterval(1e-9f).AppendCallback([&] { ++calls; }).WithLoops(-1);
    Frames(3);
    EXPECT_TRUE(seq.IsPlaying());
    EXPECT_EQ(calls, 3);
}

// ---- Delay and start values ---------------------------------------------------------------------

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
    t.SetLocalScale(Vec3{1});
    tween::Scale(t, 0.8f, 0.5f).WithDelay(1).WithEase(Ease::Linear);
    Frames(4);
    t.SetLocalScale(Vec3{1.15f}); // set during the delay
    Frames(4);                    // the delay ends: the tween starts from 1.15
    EXPECT_EQ(t.LocalScale(), Vec3(1.15f));
    Frames(2);
    // The start 1.15 was read when the delay ended, and 0.25 s of 0.5 s is half way to 0.8, so the
    // result is 0.975. Starting from the old scale of 1 would give 0.9.
    ExpectVec(t.LocalScale(), Vec3{1.15f + (0.8f - 1.15f) * 0.5f});
}

TEST_F(TweenTest, DelayLeftoverIsPlayedInTheSameFrame) {
    float v = 0;
    tween::Float(v, 1, 1).WithDelay(0.0625f).WithEase(Ease::Linear);
    Frames(1);
    // The frame of 0.125 s spends 0.0625 s on the delay and plays the other 0.0625 s. Dropping the
    // rest would make start times depend on the frame rate.
    EXPECT_FLOAT_EQ(v, 0.0625f);
}

TEST_F(TweenTest, PlayingDuringTheDelayAndPausing) {
    float v = 0;
    Tween h = tween::Float(v, 1, 1).WithDelay(0.5f);
    EXPECT_TRUE(h.IsPlaying()) << "waiting out its delay counts as playing";
    Frames(2);
    EXPECT_TRUE(h.IsPlaying());
    // Paused with 0.25 s of the delay left, so the pause has to stop the delay clock as well as
    // the value.
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsActive());
    Frames(20);
    EXPECT_EQ(v, 0);
    h.Play();
    // 2.5 s are more than enough for the rest of the delay and the whole tween.
    Frames(20);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(h.IsPlaying());
}

// ---- Kill, complete, kill-all, ids ----------------------------------------------------------------

TEST_F(TweenTest, KillWithoutCompletionRunsNoCallback) {
    float v = 0;
    int calls = 0;
    Tween h =
        tween::Float(v, 1, 1).WhenComplete([&] { ++calls; }).WhenPassEnds([&] { ++calls; }).WhenUpdated([&] {
            ++calls;
        });
    Frames(2);
    // The update callback already ran in the two frames above, so later counts are compared with
    // this number and not with zero.
    const int before = calls;
    const float where = v;
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    Frames(10);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(v, where) << "it stops where it was";
    h.Kill();
    h.Complete(); // ignored on a killed tween
    EXPECT_EQ(calls, before);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndRunsTheCompletionOnce) {
    t.SetPosition({0, 0, 0});
    int done = 0;
    Tween glide = tween::Move(t, {3, 0, 3}, 0.2f).WhenComplete([&] { ++done; });
    // One frame leaves the 0.2 s glide unfinished, so Complete has a distance to jump.
    Frames(1);
    glide.Complete();
    EXPECT_EQ(t.Position(), Vec3(3, 0, 3));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(glide.IsActive());
    glide.Complete(); // a glide that has ended is ignored
    Frames(4);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CompleteDuringTheDelayReadsTheStartValuesFirst) {
    float v = 5;
    int passes = 0;
    // Three passes go forward, back and forward, so the end is the target. The pass callback runs
    // once although all three passes are skipped over.
    Tween h = tween::Float(v, 1, 1).WithDelay(3).WithLoops(3, LoopType::BackAndForth).WhenPassEnds([&] {
        ++passes;
    });
    h.Complete();
    EXPECT_EQ(v, 1) << "three passes back and forth end on the target";
    EXPECT_EQ(passes, 1);
}

TEST_F(TweenTest, KillWithCompletionCompletesFirst) {
    float v = 0;
    int done = 0;
    Tween h = tween::Float(v, 1, 1).KeepWhenComplete().WhenComplete([&] { ++done; });
    // No frame has run yet, so the start value also has to be read within this call. The flag asks
    // for completion before removal.
    h.Kill(true);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(h.IsActive()) << "killed even though it would have been kept";
}

TEST_F(TweenTest, KeepWhenCompleteLeavesACompletedTweenThatCanRestart) {
    float v = 0;
    Tween h = tween::Float(v, 1, 0.5f).WithEase(Ease::Linear).KeepWhenComplete();
    Frames(4);
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(h.IsComplete());
    EXPECT_FALSE(h.IsPlaying());
    v = 7; // not read again: a restart keeps the start values
    // The restart writes the stored start value at once, before the next frame, and so replaces
    // the 7.
    h.Restart();
    EXPECT_EQ(v, 0);
    Frames(2);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(TweenTest, ForeverLoopCompletesAtTheEndOfItsPass) {
    float v = 0;
    int done = 0;
    Tween h =
        tween::Float(v, 1, 1).WithEase(Ease::Linear).WithLoops(-1, LoopType::BackAndForth).WhenComplete([&] {
            ++done;
        });
    // 1.25 s is a quarter into the second pass. An endless loop has no last pass, so Complete goes
    // to the end of the current one, which for a backward pass is the start value 0.
    Frames(10); // in the second (backward) pass
    h.Complete();
    EXPECT_EQ(v, 0);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillAllStopsEveryTweenWithoutCompletion) {
    float a = 0, b = 0;
    int calls = 0;
    tween::Float(a, 1, 1).WhenComplete([&] { ++calls; });
    tween::Move(t, {1, 1, 1}, 1).WhenComplete([&] { ++calls; });
    tween::NewSequence().AppendInterval(0.25f).AppendCallback([&] { ++calls; });
    Frames(1);
    // The sequence counts as one entry beside the two single tweens.
    EXPECT_EQ(tween::Count(), 3);
    EXPECT_EQ(tween::KillAll(), 3);
    EXPECT_EQ(tween::Count(), 0);
    Frames(20);
    EXPECT_EQ(calls, 0);
    tween::Float(b, 1, 0.25f);
    Frames(2);
    EXPECT_EQ(b, 1) << "tweens started after a kill-all run as usual";
}

TEST_F(TweenTest, KillAllWithCompletionCompletesEach) {
    float a = 0;
    int calls = 0;
    tween::Float(a, 1, 1).WhenComplete([&] { ++calls; });
    tween::Float(a, 1, 1).WhenComplete([&] { ++calls; });
    // The return value counts the tweens and not the callbacks. No frame has run, so completing
    // has to work on tweens that have not started.
    EXPECT_EQ(tween::KillAll(true), 2);
    EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, KillById) {
    float a = 0, b = 0;
    Tween sway = tween::Float(a, 1, 1).WithId("Sway");
    Tween other = tween::Float(b, 1, 1);
    EXPECT_EQ(sway.Id(), "Sway");
    EXPECT_EQ(tween::Kill("Sway"), 1);
    EXPECT_FALSE(sway.IsActive());
    EXPECT_TRUE(other.IsActive());
    // The second call finds nothing under this id, which shows that a killed tween is no longer
    // counted.
    EXPECT_EQ(tween::Kill("Sway"), 0);
}

TEST_F(TweenTest, KillTweensOfAnObject) {
    SceneObject& other = rt.CreateObject("other");
    Tween mine = tween::Move(t, {1, 0, 0}, 1);
    Tween theirs = tween::Scale(other.GetTransform(), 2, 1);
    // The tween was started on a Transform, but it is found through the object that owns that
    // Transform.
    EXPECT_EQ(tween::KillTweensOf(obj), 1);
    EXPECT_FALSE(mine.IsActive());
    EXPECT_TRUE(theirs.IsActive());
}

TEST_F(TweenTest, HandleTextIsEmptyWithoutATween) {
    Tween none;
    EXPECT_EQ(none.ToString(), "");
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(none.IsPlaying());
    none.Kill(); // all ignored
    none.Complete();
    none.Pause();
    // The chained calls also have to work on an empty handle, so code can set up a tween without
    // checking first that there is one.
    none.WithEase(Ease::InBack).WithLoops(3);

    Tween bounce = tween::Scale(t, 0.95f, 0.4f).WithLoops(-1, LoopType::BackAndForth).WithId("bounce");
    const std::string text = bounce.ToString();
    EXPECT_NE(text, "");
    EXPECT_NE(text.find("scale"), std::string::npos) << text;
    EXPECT_NE(text.find("bounce"), std::string::npos) << text;
    bounce.Kill();
    EXPECT_EQ(bounce.ToString(), "") << "a killed tween has no text";

    Tween shortOne = tween::Scale(t, 1, 0.125f);
    Frames(1);
    EXPECT_EQ(shortOne.ToString(), "") << "nor has one that ended";
}

// ---- Time -----------------------------------------------------------------------------------------

TEST_F(TweenTest, NothingMovesAtTimeScaleZeroExceptUnscaledTweens) {
    float scaled = 0, unscaled = 0, delayed = 0;
    int calls = 0;
    tween::Float(scaled, 1, 1).WithEase(Ease::Linear).WhenUpdated([&] { ++calls; });
    tween::Float(unscaled, 1, 1).WithEase(Ease::Linear).Unscaled();
    tween::Float(delayed, 1, 0.125f).WithDelay(0.25f);
    // Stops game time in the steps below, while rt.Step still receives the real frame length,
    // which the unscaled tween uses.
    rt.time.timeScale = 0;
    Frames(4);
    EXPECT_EQ(scaled, 0);
    // A frame in which no scaled time passes does not count as an update, so the update callback
    // stays silent.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(delayed, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    rt.time.timeScale = 1;
    Frames(4);
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    // The 0.25 s delay did not run down while time stood still. It passes now, and the 0.125 s
    // tween after it ends within the same four frames.
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(unscaled, 1);
}

TEST_F(TweenTest, ATweensOwnTimeScaleAndTheGameTimeScaleMultiply) {
    float v = 0;
    tween::Float(v, 1, 1).WithEase(Ease::Linear).WithTimeScale(2);
    rt.time.timeScale = 0.5f;
    Frames(4);
    // 2 * 0.5 = 1, so the tween runs at normal speed and 0.5 s bring it half way.
    EXPECT_FLOAT_EQ(v, 0.5f);
}

// ---- Lifetime -------------------------------------------------------------------------------------

TEST_F(TweenTest, ATweenOfADestroyedObjectStopsWithoutTouchingIt) {
    SceneObject& doomed = rt.CreateObject("doomed");
    int calls = 0;
    Tween move =
        tween::Move(doomed.GetTransform(), {5, 5, 5}, 1).WhenComplete([&] { ++calls; }).WhenUpdated([&] {
            ++calls;
        });
    // The delay of 0.5 s is still running when the object is destroyed, so this covers a tween
    // that has not yet read its start values.
    Tween waiting = tween::Scale(doomed.GetTransform(), 3, 1).WithDelay(0.5f).WhenComplete([&] { ++calls; });
    Frames(1);
    const int before = calls;
    rt.Destroy(doomed);
    Frames(1); // the object goes at the end of this frame
    Frames(1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(waiting.IsActive());
    EXPECT_LE(calls, before + 1) << "at most the update of the frame in which it was still alive";
    const int after = calls;
    Frames(20);
    EXPECT_EQ(calls, after) << "and no completion";
    EXPECT_EQ(tween::Count(), 0);
}

TEST_F(TweenTest, AFadeOfAFadingGroupComponentReadsItsAlphaWhenItStarts) {
    // Hiding a group at alpha 1 over 0.5 s; the object goes inactive when the fade completes.
    SceneObject& panel = rt.CreateObject("panel");
    auto& group = panel.AddComponent<FadingGroupLike>();
    // The completion switches off the very object whose component is being faded, from inside the
    // update.
    tween::Fade(group, 0, 0.5f).WithEase(Ease::Linear).WhenComplete([&] { panel.SetActive(false); });
    Frames(2);
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    EXPECT_TRUE(panel.ActiveSelf());
    Frames(2);
    EXPECT_EQ(group.alpha, 0);
    EXPECT_FALSE(panel.ActiveSelf());

    // Showing again fades in from where it stands (0), not from a reset value.
    tween::Fade(group, 1, 0.5f).WithEase(Ease::Linear);
    // The panel is still inactive here, and its fade runs all the same: one frame of four gives
    // 0.25.
    Frames(1);
    EXPECT_FLOAT_EQ(group.alpha, 0.25f);

    SceneObject& other = rt.CreateObject("other panel");
    auto& gone = other.AddComponent<FadingGroupLike>();
    int done = 0;
    Tween fade = tween::Fade(gone, 0, 1).WhenComplete([&] { ++done; });
    Frames(1);
    rt.Destroy(other);
    Frames(3);
    EXPECT_FALSE(fade.IsActive()) << "a destroyed group is never written";
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, AFadeOfADestroyedFadingGroupStops) {
    SceneObject& panel = rt.CreateObject("panel");
    auto& group = panel.AddComponent<AlphaComponent>();
    int writes = 0, done = 0;
    // Connects the component to the local counter, which can still be read after the component is
    // gone.
    group.writes = &writes;
    Tween fade = tween::Fade(group, 1, 1).WhenComplete([&] { ++done; });
    Frames(1);
    EXPECT_EQ(writes, 1);
    rt.Destroy(panel);
    Frames(3);
    EXPECT_FALSE(fade.IsActive());
    // Destruction takes effect at the end of a frame, so the frame after Destroy writes once more.
    // The two frames after that must not write.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, AValueTweenLinkedToAnObjectStopsWithIt) {
    SceneObject& holder = rt.CreateObject("holder");
    float v = 0;
    // A plain float has no owner the system could watch, so the link is what ties this tween to
    // the object's life.
    Tween h = tween::Float(v, 1, 1).LinkTo(holder);
    Frames(1);
    rt.Destroy(holder);
    Frames(2);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, ASceneLoadDropsTheTweensOfItsObjects) {
    // The build list holds one scene whose loader creates a single object, and index 0 below
    // refers to it.
    rt.SetBuildList({{"a", [](Runtime& r) { r.CreateObject("x"); }}});
    SceneObject& inScene = rt.CreateObject("in scene");
    tween::Move(inScene.GetTransform(), {1, 0, 0}, 10);
    float v = 0;
    tween::Float(v, 1, 10);
    ASSERT_TRUE(rt.LoadScene(0));
    // The new scene is in place after this step. Both tweens last 10 s, so neither can have left
    // the count by ending normally.
    Frames(1);
    EXPECT_EQ(tween::Count(), 1) << "the value tween has no object and stays";
}

// ---- The frame and callbacks ----------------------------------------------------------------------

namespace {
// Records the target's x once before and once after the tweens advance in a frame, which makes the
// update order visible as numbers. The target must be set before the first frame, because the
// hooks use it unchecked.
struct Watcher : Component {
    Transform* target = nullptr;
    std::vector<float> inFrame, inLate;
    std::function<void()> onFrame;
    void OnFrame() override {
        // The check is needed because calling an empty std::function throws. The hook runs before
        // the position is recorded, so a tween started in it belongs to the same frame.
        if (onFrame) onFrame();
        inFrame.push_back(target->Position().x);
    }
    void OnLateFrame() override { inLate.push_back(target->Position().x); }
};
} // namespace

TEST_F(TweenTest, TweensAdvanceAfterTheFrameHooksAndBeforeTheLateOnes) {
    auto& w = obj.AddComponent<Watcher>();
    w.target = &t;
    bool started = false;
    w.onFrame = [&] {
        // The flag limits this to the first frame; otherwise a new move would start in each frame.
        if (!started) tween::MoveX(t, 1, 0.5f).WithEase(Ease::Linear);
        started = true;
    };
    Frames(2);
    // Started in the first frame's OnFrame, advanced in the same frame, seen by the late hook.
    ASSERT_EQ(w.inFrame.size(), 2u);
    // Still 0, as starting a tween does not move its target at once. The late hook of the same
    // frame then sees one of the four frames done, 0.25.
    EXPECT_EQ(w.inFrame[0], 0);
    EXPECT_FLOAT_EQ(w.inLate[0], 0.25f);
    EXPECT_FLOAT_EQ(w.inFrame[1], 0.25f);
    EXPECT_FLOAT_EQ(w.inLate[1], 0.5f);
}

TEST_F(TweenTest, NewerTweenOfTheSamePropertyIsWrittenLast) {
    float v = 0;
    tween::Value(0, 10, 1, [&](float x) { v = x; }).WithEase(Ease::Linear);
    tween::Value(0, -10, 1, [&](float x) { v = x; }).WithEase(Ease::Linear);
    Frames(4);
    // Both tweens write v in each frame, 5 and then -5 after half a second, and the later start
    // wins.
    EXPECT_FLOAT_EQ(v, -5);

    // A second tween of a value reads its start when it starts, from what the first one wrote.
    float w = 0;
    tween::Float(w, 10, 1).WithEase(Ease::Linear);
    tween::Float(w, -10, 1).WithEase(Ease::Linear);
    Frames(1);
    // In the first frame the older tween writes 1.25, and the newer one takes that as its start:
    // 1.25 - 11.25 * 0.125 = -0.15625.
    EXPECT_FLOAT_EQ(w, 1.25f + (-10 - 1.25f) * 0.125f);
}

// Most running tweens are started float tweens with nothing to check or call, and the update takes a run
// of them in a loop of its own. Tweens in every other state, each between two plain ones, must still be
// advanced once per frame, in start order, by their own rules; and the plain ones around them too.
TEST_F(TweenTest, TweensInEveryStateBetweenPlainOnesFollowTheirOwnRules) {
    SceneObject& holder = rt.CreateObject("holder");
    // One row of the table: start builds the tween on the float and counter it is given,
    // afterFirstFrame changes it once, and the last two fields are the expected results after five
    // frames.
    struct Case {
        const char* name;
        std::function<Tween(float& v, int& calls)> start;
        std::function<void(Tween& h)> afterFirstFrame; // may be empty
        float value;                                   // after five frames of 0.125 s
        int calls;
    };
    const auto plain = [](float& v, float seconds) {
        return tween::Float(v, 1, seconds).WithEase(Ease::Linear);
    };
    // Five frames are 0.625 s. A restart after the first frame leaves four frames, 0.5. A 0.5 s
    // pass is 0.125 s into its second one, so it shows 0.25 when restarting and 1 - 0.25 = 0.75
    // when going back. In-quad gives 0.625 squared, 0.390625, and the default ease gives 1 - 0.375
    // squared, 0.859375. The tween of the destroyed object gets one more frame, 0.25.
    const std::vector<Case> cases = {
        {"plain", [&](float& v, int&) { return plain(v, 1); }, nullptr, 0.625f, 0},
        {"paused", [&](float& v, int&) { return plain(v, 1); }, [](Tween& h) { h.Pause(); }, 0.125f, 0},
        {"paused and played", [&](float& v, int&) { return plain(v, 1); },
         [](Tween& h) { h.Pause(), h.Play(); }, 0.625f, 0},
        {"killed", [&](float& v, int&) { return plain(v, 1); }, [](Tween& h) { h.Kill(); }, 0.125f, 0},
        {"completed", [&](float& v, int&) { return plain(v, 1); }, [](Tween& h) { h.Complete(); }, 1, 0},
        {"restarted", [&](float& v, int&) { return plain(v, 1); }, [](Tween& h) { h.Restart(); }, 0.5f, 0},
        {"with an update callback",
         [&](float& v, int& calls) { return plain(v, 1).WhenUpdated([&calls] { ++calls; }); }, nullptr,
         0.625f, 5},
        {"ending on the fourth frame",
         [&](float& v, int& calls) { return plain(v, 0.5f).WhenComplete([&calls] { ++calls; }); }, nullptr, 1,
         1},
        {"in the backward pass of a back-and-forth",
         [&](float& v, int&) { return plain(v, 0.5f).WithLoops(4, LoopType::BackAndForth); }, nullptr, 0.75f,
         0},
        {"restart loop, second pass",
         [&](float& v, int&) { return plain(v, 0.5f).WithLoops(4, LoopType::Restart); }, nullptr, 0.25f, 0},
        {"delayed", [&](float& v, int&) { return plain(v, 1).WithDelay(0.25f); }, nullptr, 0.375f, 0},
        {"twice as fast", [&](float& v, int&) { return plain(v, 2).WithTimeScale(2); }, nullptr, 0.625f, 0},
        {"stopped by its time scale", [&](float& v, int&) { return plain(v, 1); },
         [](Tween& h) { h.WithTimeScale(0); }, 0.125f, 0},
        {"in-quad ease", [&](float& v, int&) { return plain(v, 1).WithEase(Ease::InQuad); }, nullptr,
         0.390625f, 0},
        {"default ease", [&](float& v, int&) { return tween::Float(v, 1, 1); }, nullptr, 0.859375f, 0},
        {"tied to an object destroyed after the first frame",
         [&](float& v, int&) { return plain(v, 1).LinkTo(holder); }, [&](Tween&) { rt.Destroy(holder); },
         0.25f, 0},
        {"in a sequence",
         [&](float& v, int&) {
             // The wait takes up the first frame, so the inner tween runs for 0.5 s. The sequence
             // is returned as a plain Tween to fit the table.
             Tween inner = plain(v, 1);
             return Tween(tween::NewSequence().AppendInterval(0.125f).Append(inner));
         },
         nullptr, 0.5f, 0},
    };
    // Before every case and after the last, a plain tween of a float of its own.
    std::vector<float> plains(cases.size() + 1, 0.f), values(cases.size(), 0.f);
    // The three vectors get their full size before a tween starts, because tweens and callbacks
    // keep references to the elements; growing one of them later would leave those references
    // dangling.
    std::vector<int> calls(cases.size(), 0);
    std::vector<Tween> handles;
    // Start order is update order, so starting a plain tween before each case puts every special
    // tween between two plain ones.
    for (size_t i = 0; i < cases.size(); ++i) {
        plain(plains[i], 1);
        handles.push_back(cases[i].start(values[i], calls[i]));
    }
    plain(plains.back(), 1);
    Frames(1);
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].afterFirstFrame) cases[i].afterFirstFrame(handles[i]);
    Frames(4);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_FLOAT_EQ(values[i], cases[i].value);
        EXPECT_EQ(calls[i], cases[i].calls);
    }
    // A special tween that broke up the fast loop wrongly would make a neighbour skip a frame,
    // 0.5, or take one twice, 0.75.
    for (float p : plains) EXPECT_FLOAT_EQ(p, 0.625f);
}

TEST_F(TweenTest, CallbackOrderWithinAStep) {
    std::vector<std::string> log;
    float v = 0;
    tween::Float(v, 1, 0.125f)
        .WithLoops(2)
        .WhenUpdated([&] { log.push_back("update " + std::to_string(v)); })
        .WhenPassEnds([&] { log.push_back("pass"); })
        .WhenComplete([&] { log.push_back("complete"); });
    // Each pass takes exactly one frame. The first update prints 0 because the value has already
    // gone back to the start of the second pass, and the update callback runs before the pass
    // callback.
    Frames(2);
    EXPECT_EQ(log,
              (std::vector<std::string>{"update 0.000000", "pass", "update 1.000000", "pass", "complete"}));
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensDuringTheUpdate) {
    float a = 0, b = 0, c = 0;
    // Declared first because the completion callback assigns it by reference, later, during a
    // frame.
    Tween second;
    int secondUpdates = 0;
    // A completion that starts a tween: the new one first advances in the next frame.
    tween::Float(a, 1, 0.125f).WhenComplete([&] {
        second = tween::Float(b, 1, 0.25f).WithEase(Ease::Linear).WhenUpdated([&] { ++secondUpdates; });
    });
    Frames(1);
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(b, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(secondUpdates, 1);

    // An update that kills its own tween: nothing of it runs after that, not even its completion.
    int done = 0;
    Tween self;
    // The duration is one frame, so the completion would be due in the same step as the kill. That
    // makes the check on done meaningful.
    self = tween::Float(c, 1, 0.125f).WhenUpdated([&] { self.Kill(); }).WhenComplete([&] { ++done; });
    Frames(1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, ACallbackMayKillATweenLaterInTheSameUpdate) {
    float a = 0, b = 0;
    Tween later;
    // Captures later by reference, so the callback sees the handle assigned on the next line, when
    // the frame runs.
    tween::Float(a, 1, 1).WhenUpdated([&] { later.Kill(); });
    later = tween::Float(b, 1, 1);
    Frames(1);
    EXPECT_EQ(b, 0) << "killed before its turn: not advanced";
    EXPECT_FALSE(later.IsActive());
}

TEST_F(TweenTest, ACallbackMayKillEverythingOrStartManyTweens) {
    float a = 0;
    // Sized once and not changed afterwards, as the tweens started in the callbacks hold
    // references into it.
    std::vector<float> many(2000, 0.f);
    int done = 0;
    tween::Float(a, 1, 0.125f).WhenComplete([&] {
        // Enough new tweens to move the records while the update walks them.
        for (float& m : many) tween::Float(m, 1, 0.125f).WhenComplete([&] { ++done; });
    });
    // Adds a million, far more than the 2000 small completions could reach, so a wrong total tells
    // which callback ran.
    tween::Float(a, 1, 0.125f).WhenUpdated([] { tween::KillAll(); }).WhenComplete([&] { done += 1000000; });
    Frames(1);
    EXPECT_EQ(tween::Count(), 0) << "the kill-all reached the tweens started just before it";
    EXPECT_EQ(done, 0);

    tween::Float(a, 1, 0.125f).WhenComplete([&] {
        for (float& m : many) tween::Float(m, 1, 0.125f).WhenComplete([&] { ++done; });
    });
    // The first frame ends the outer tween, which starts the 2000 others. They do not advance
    // until the second frame, where they finish together.
    Frames(2);
    EXPECT_EQ(done, 2000);
    EXPECT_EQ(many.back(), 1);
}

TEST_F(TweenTest, ACallbackMayCompleteItsOwnTween) {
    float v = 0;
    int done = 0;
    Tween h;
    // The completion runs inside the update callback, while the outer step is still busy with this
    // tween. When the callback returns, the step has to notice that the tween has ended and not
    // complete it again.
    h = tween::Float(v, 1, 1).WhenUpdated([&] { h.Complete(); }).WhenComplete([&] { ++done; });
    Frames(1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, ACallbackMayReplaceItself) {
    float v = 0;
    std::vector<int> seen;
    Tween h;
    h = tween::Float(v, 1, 1).WhenUpdated([&] {
        seen.push_back(1);
        // Replaces the callback while it is running. The old one has to stay valid until it
        // returns, and the new one takes over from the next frame, hence 1, 2, 2.
        h.WhenUpdated([&] { seen.push_back(2); });
    });
    Frames(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
}

// ---- The game's own uses of tweens --------------------------------------------------------------

TEST_F(TweenTest, StartPadBounceIsNotRestartedWhileItPlays) {
    // The start pad: a running bounce (even still in its delay) is not restarted.
    SceneObject& pad = rt.CreateObject("start pad");
    Transform& startPos = pad.GetTransform();
    // Captured by reference in both lambdas, so a bounce started by one is the bounce that the
    // other kills.
    Tween startPointTween;
    int started = 0;
    auto setBounce = [&] {
        Log::Info("Mover -- " + startPointTween.ToString());
        // A paused tween is active but not playing, so both are asked. A bounce waiting out its
        // delay counts as playing and also returns here.
        if (startPointTween.IsActive() && startPointTween.IsPlaying()) return;
        ++started;
        startPointTween = tween::Scale(startPos, 0.95f, 0.4f)
                              .WithLoops(-1, LoopType::BackAndForth)
                              .WithDelay(0.2f)
                              .WithEase(Ease::Linear);
    };
    auto killBounce = [&] {
        startPointTween.Kill();
        // Killing leaves the scale wherever the bounce was, so the resting size is set by hand
        // afterwards.
        startPos.SetLocalScale(Vec3{1.15f});
    };
    killBounce(); // nothing to kill yet: ignored
    Log::Clear();
    setBounce();
    EXPECT_TRUE(Log::Contains("Mover -- ")) << "an empty text for no tween";
    setBounce(); // a second crash during the delay
    // 0.75 s less the 0.2 s delay is 0.55 s of bounce: one pass down to 0.95 and 0.15 s of the way
    // back, a scale of about 1.025.
    Frames(6);
    setBounce();
    EXPECT_EQ(started, 1);
    EXPECT_LT(startPos.LocalScale().x, 1.15f);
    killBounce();
    // Gives a bounce that survived the kill time to change the scale again.
    Frames(4);
    EXPECT_EQ(startPos.LocalScale(), Vec3(1.15f));
    setBounce();
    // After the kill the handle is no longer active, so the same call starts a new bounce.
    EXPECT_EQ(started, 2);
}
