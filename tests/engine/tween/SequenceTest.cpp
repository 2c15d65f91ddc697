/*
 * Tests tween sequences on a live Runtime: a timeline is built, stepped in fixed frames of 0.125
 * s, and the values, handles and logged callback names are compared with what the elapsed time
 * predicts. Tweens, waits and callbacks are placed with Append, Join, Insert, AppendInterval and
 * AppendCallback, and rt.Step then plays them. A timeline has to be complete before its first
 * frame, because steps added later are refused. The other half of the tests ends sequences early:
 * by Complete, by Kill, from inside a callback step, or by destroying an object they depend on.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace np;

namespace {

// One eighth is exact in binary, so frame times add up without rounding and a step that ends on a
// frame boundary is reached on exactly that frame.
constexpr float DT = 0.125f;

// rt has to be declared before obj and t, because members are initialised in declaration order and
// both references are taken from it.
struct TweenSequence : ::testing::Test {
    Runtime rt;
    SceneObject& obj = rt.CreateObject("obj");
    Transform& t = obj.GetTransform();
    std::vector<std::string> log;

    void Frames(int n, float dt = DT) {
        for (int i = 0; i < n; ++i) rt.Step(dt);
    }
    // The text is copied into the callback, but the log is reached through this, so the callback
    // must not run after the test object is gone.
    TweenCallback Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

} // namespace

TEST_F(TweenSequence, IntervalThenCallback) {
    // A mover that missed its target: wait 0.4 seconds, then send it home.
    int calls = 0;
    // The end at 0.4 s lies between two frames, so the callback runs on the first frame that
    // passes it, the fourth.
    Sequence s = tween::NewSequence().AppendInterval(0.4f).AppendCallback([&] { ++calls; });
    EXPECT_FLOAT_EQ(s.TimelineLength(), 0.4f);
    Frames(3); // 0.375 s
    EXPECT_EQ(calls, 0);
    Frames(1); // 0.5 s: past the interval
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.IsActive()) << "the sequence ends after its last step";
    Frames(8);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenSequence, PerUpdateCallbackAndTimeScaleOfItsOwn) {
    // The sequence diagnostic of the test component: an interval of 2 s, a callback with 5, and an update
    // callback that reports the sequence's time scale.
    std::vector<int> values;
    // Declared before it is assigned because the update callback captures it by reference; the
    // callback first reads it during a frame, when the handle is already set.
    Sequence seq;
    seq =
        tween::NewSequence().AppendInterval(2).AppendCallback([&] { values.push_back(5); }).WhenUpdated([&] {
            values.push_back(int(seq.TimeScale()));
        });
    Frames(15);
    EXPECT_EQ(values, std::vector<int>(15, 1));
    Frames(1); // 2.0 s
    // Sixteen updates plus one callback step: 2 s divided by 0.125 s is 16 frames, and the 5 lands
    // between the last two ones.
    ASSERT_EQ(values.size(), 17u);
    EXPECT_EQ(values[15], 5) << "the callback step runs inside the step, before the update callback";
    EXPECT_EQ(values[16], 1);
    EXPECT_FALSE(seq.IsActive());

    int calls = 0;
    Sequence fast = tween::NewSequence().AppendInterval(1).AppendCallback([&] { ++calls; }).WithTimeScale(2);
    EXPECT_EQ(fast.TimeScale(), 2);
    // Four frames are 0.5 s of game time, which the time scale of 2 turns into the full 1 s of the
    // interval.
    Frames(4);
    EXPECT_EQ(calls, 1) << "a time scale of 2 halves the second";
}

TEST_F(TweenSequence, AppendedTweensRunOneAfterTheOtherFromWhereTheLastLeftOff) {
    t.SetPosition({0, 0, 0});
    Sequence s =
        tween::NewSequence()
            .Append(tween::MoveX(t, 4, 0.5f).WithEase(Ease::Linear))
            .AppendCallback(Note("between"))
            .Append(tween::MoveZ(t, 2, 0.5f).WithEase(Ease::Linear).WhenComplete(Note("second done")))
            .WhenComplete(Note("sequence done"));
    EXPECT_EQ(tween::Count(), 1) << "the appended tweens belong to the sequence";
    // Two tweens of 0.5 s and a callback that takes no time: x moves from 0 to 0.5 s, "between"
    // falls at 0.5 s, z moves from 0.5 to 1 s.
    EXPECT_FLOAT_EQ(s.TimelineLength(), 1);
    Frames(2);
    EXPECT_FLOAT_EQ(t.Position().x, 2);
    EXPECT_EQ(t.Position().z, 0) << "the second tween waits for its turn";
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"between"});
    Frames(2);
    EXPECT_FLOAT_EQ(t.Position().z, 1);
    EXPECT_EQ(t.Position().x, 4);
    Frames(2);
    EXPECT_EQ(t.Position(), Vec3(4, 0, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"between", "second done", "sequence done"}));
}

TEST_F(TweenSequence, LaterTweensOfOnePropertyStartFromTheValueTheyFind) {
    float v = 0;
    tween::NewSequence()
        .Append(tween::Float(v, 10, 0.5f).WithEase(Ease::Linear))
        .Append(tween::Float(v, 20, 0.5f).WithEase(Ease::Linear));
    // At 0.75 s the second tween is half way from 10 to 20, which gives 15. Had it read its start
    // when it was created, it would run from 0 and give 10.
    Frames(6);
    EXPECT_FLOAT_EQ(v, 15);
    Frames(2);
    EXPECT_EQ(v, 20);
}

TEST_F(TweenSequence, JoinAndInsertAndADelayInside) {
    float a = 0, b = 0, c = 0;
    // Join places b at the start of a, and its delay moves it to 0.25 to 0.5 s. Insert uses an
    // absolute time, so c runs from 0.75 to 1 s and sets the length.
    Sequence s = tween::NewSequence()
                     .Append(tween::Float(a, 1, 0.5f).WithEase(Ease::Linear))
                     .Join(tween::Float(b, 1, 0.25f).WithEase(Ease::Linear).WithDelay(0.25f))
                     .Insert(0.75f, tween::Float(c, 1, 0.25f).WithEase(Ease::Linear));
    EXPECT_FLOAT_EQ(s.TimelineLength(), 1);
    Frames(2);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0) << "its own delay places it later";
    Frames(1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frames(4); // 0.875 s
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_FLOAT_EQ(c, 0.5f);
}

TEST_F(TweenSequence, CompleteRunsTheRemainingStepsOnceAndTheCompletionOnce) {
    float v = 0;
    Sequence s = tween::NewSequence()
                     .AppendCallback(Note("first"))
                     .Append(tween::Float(v, 3, 1).WhenComplete(Note("tween done")))
                     .AppendInterval(1)
                     .AppendCallback(Note("last"))
                     .WhenComplete(Note("done"));
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    // At 0.25 s the tween is still running, so completing has to finish it, skip the wait and run
    // the last step, in timeline order.
    s.Complete();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "tween done", "last", "done"}));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(s.IsActive());
    s.Complete();
    Frames(20);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(TweenSequence, KillStopsTheSequenceAndWhatItHoldsWithoutCallbacks) {
    float v = 0;
    Tween inner = tween::Float(v, 1, 1).WhenComplete(Note("inner"));
    Sequence s = tween::NewSequence().Append(inner).AppendCallback(Note("step")).WhenComplete(Note("done"));
    inner.Kill(); // a tween inside a sequence is controlled by it: ignored
    EXPECT_TRUE(inner.IsActive());
    Frames(2);
    s.Kill();
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(inner.IsActive());
    // The value is taken after the kill, so the later comparison also shows that killing did not
    // jump to the end value 1.
    const float where = v;
    Frames(20);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(v, where);
}

TEST_F(TweenSequence, RestartLoopsRewindAndRunTheCallbacksEveryPass) {
    float v = 0;
    int passes = 0;
    tween::NewSequence()
        .Append(tween::Float(v, 1, 0.25f).WithEase(Ease::Linear))
        .AppendCallback(Note("cb"))
        .WithLoops(3, LoopType::Restart)
        .WhenPassEnds([&] { ++passes; })
        .WhenComplete(Note("done"));
    // One pass lasts 0.25 s, or two frames. The callback step sits at the very end of the pass and
    // has to run before the rewind.
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"cb"});
    Frames(1); // the second pass starts again from 0
    EXPECT_FLOAT_EQ(v, 0.5f);
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"cb", "cb", "cb", "done"}));
    EXPECT_EQ(passes, 3);
    // The last pass does not rewind, so the value stays at the target.
    EXPECT_EQ(v, 1);
}

TEST_F(TweenSequence, BackAndForthTwiceReturnsEverythingToTheStart) {
    t.SetLocalScale(Vec3{1});
    float v = 5;
    tween::NewSequence()
        .Append(tween::Scale(t, 2, 0.5f))
        .Append(tween::Float(v, 0, 0.5f))
        .WithLoops(2, LoopType::BackAndForth);
    Frames(8);
    EXPECT_EQ(t.LocalScale(), Vec3(2));
    EXPECT_EQ(v, 0);
    // The backward pass undoes the steps in reverse order: v returns to 5 in its first half, then
    // the scale returns to 1.
    Frames(8);
    EXPECT_EQ(t.LocalScale(), Vec3(1));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(tween::Count(), 0);
}

TEST_F(TweenSequence, NestedSequence) {
    float v = 0;
    Sequence inner = tween::NewSequence().Append(tween::Float(v, 1, 0.25f)).AppendCallback(Note("inner"));
    Sequence outer = tween::NewSequence().AppendInterval(0.25f).Append(inner).AppendCallback(Note("outer"));
    // The inner sequence counts with its own length: 0.25 s of waiting plus its 0.25 s.
    EXPECT_FLOAT_EQ(outer.TimelineLength(), 0.5f);
    Frames(4);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(TweenSequence, NoStepsAfterItStarted) {
    int calls = 0;
    Sequence s = tween::NewSequence().AppendInterval(1);
    Frames(1);
    // Clears earlier messages so that the count below covers the refused step alone.
    Log::Clear();
    s.AppendCallback([&] { ++calls; });
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    float v = 0;
    Tween running = tween::Float(v, 1, 1);
    // One frame makes this tween a running one, which is the state in which Append has to leave it
    // alone.
    Frames(1);
    Sequence late = tween::NewSequence().Append(running);
    EXPECT_EQ(late.TimelineLength(), 0) << "a tween that already runs is not taken";
    EXPECT_TRUE(running.IsActive());
    Frames(20);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenSequence, ADestroyedTargetInsideASequenceStopsAloneTheRestGoesOn) {
    SceneObject& doomed = rt.CreateObject("doomed");
    tween::NewSequence()
        .Append(tween::MoveX(doomed.GetTransform(), 5, 1).WhenComplete(Note("move done")))
        .AppendCallback(Note("after"))
        .WhenComplete(Note("done"));
    Frames(1);
    rt.Destroy(doomed);
    // Eleven frames in all, 1.375 s, carry the sequence past the 1 s slot of the lost move. Its
    // own completion is not logged, but the steps after it are.
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"after", "done"}));
}

TEST_F(TweenSequence, ASequenceLinkedToAnObjectStopsWithIt) {
    SceneObject& owner = rt.CreateObject("owner");
    Sequence s = tween::NewSequence().AppendInterval(0.5f).AppendCallback(Note("cb")).LinkTo(owner);
    Frames(1);
    rt.Destroy(owner);
    // The callback was due at 0.5 s, the fourth frame, and the object is destroyed after the
    // first.
    Frames(10);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenSequence, ACallbackStepMayKillItsOwnSequence) {
    Sequence s;
    s = tween::NewSequence()
            .AppendCallback([&] {
                log.push_back("killing");
                s.Kill();
            })
            .AppendCallback(Note("never"))
            .WhenComplete(Note("never either"));
    // Both callback steps sit at time 0 and fall due in the same frame, so the kill has to stop
    // the walk through the steps at once.
    Frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"killing"});
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequence, GlideCompletedFromItsArrivalChain) {
    // Sending a mover home completes a running glide, whose arrival test may start the
    // 0.4-second wait; the wait then runs as usual.
    t.SetPosition({0, 0.1f, 0});
    int homeCalls = 0;
    Tween moveTween;
    // Captures moveTween by reference before it is assigned, so that both calls see the handle of
    // the real glide. The IsActive check keeps the second call from completing it again.
    auto goStartPos = [&] {
        ++homeCalls;
        if (moveTween.IsActive()) moveTween.Complete();
    };
    moveTween = tween::Move(t, {0, 0.1f, 5}, 0.2f).WhenComplete([&] {
        log.push_back("arrival");
        tween::NewSequence().AppendInterval(0.4f).AppendCallback(goStartPos);
    });
    // The glide lasts 0.2 s, so after one frame it is still running and can be completed by hand.
    Frames(1);
    goStartPos();
    EXPECT_EQ(t.Position(), Vec3(0, 0.1f, 5));
    EXPECT_EQ(log, std::vector<std::string>{"arrival"});
    // The wait started inside Complete, so 0.4 s are over on the fourth frame, at 0.5 s, and
    // goStartPos runs a second time.
    Frames(4);
    EXPECT_EQ(homeCalls, 2);
    EXPECT_EQ(log.size(), 1u) << "the ended glide is not completed again";
}
