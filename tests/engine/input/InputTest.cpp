/*
 * Feeds button, pointer, touch and key events into Input and checks what it reports after the
 * Runtime has stepped. Events sent between two steps are gathered and seen after the next one, so
 * each test sends, steps and then reads. Edges and touch phases describe a single frame, while
 * held buttons, keys and fingers carry on until another event changes them.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

using namespace np;

TEST(Input, ButtonEdgesLastOneFrame) {
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    in.SetPointerPosition({100, 200});
    in.SetButton(0, true);
    rt.Step(1 / 60.f);
    EXPECT_TRUE(in.ButtonWentDown(0));
    EXPECT_TRUE(in.ButtonHeld(0));
    EXPECT_EQ(in.PointerPosition(), Vec2(100, 200));
    rt.Step(1 / 60.f);
    // No event came in since the last step, so the edge is gone while the held state stays.
    EXPECT_FALSE(in.ButtonWentDown(0));
    EXPECT_TRUE(in.ButtonHeld(0));
    in.SetButton(0, false);
    rt.Step(1 / 60.f);
    EXPECT_TRUE(in.ButtonWentUp(0));
    EXPECT_FALSE(in.ButtonHeld(0));
    EXPECT_FALSE(in.ButtonWentDown(7)) << "a button that does not exist is never down";
}

TEST(Input, TapBetweenTwoFramesIsStillSeen) {
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    in.SetButton(0, true);
    in.SetButton(0, false);
    rt.Step(1 / 60.f);
    // The button is already up again when the frame begins; going by the final state alone would
    // lose the tap.
    EXPECT_TRUE(in.ButtonWentDown(0));
    EXPECT_TRUE(in.ButtonWentUp(0));
    EXPECT_FALSE(in.ButtonHeld(0));
    rt.Step(1 / 60.f);
    EXPECT_FALSE(in.ButtonWentDown(0));
    EXPECT_FALSE(in.ButtonWentUp(0));
    in.SetButton(0, true); // held, then released and pressed again between two frames
    rt.Step(1 / 60.f);
    in.SetButton(0, false);
    in.SetButton(0, true);
    rt.Step(1 / 60.f);
    EXPECT_TRUE(in.ButtonWentUp(0));
    EXPECT_TRUE(in.ButtonWentDown(0));
    EXPECT_TRUE(in.ButtonHeld(0));
}

TEST(Input, TouchesMoveThroughTheirPhases) {
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    in.TouchEvent(3, TouchPhase::Began, {10, 10});
    rt.Step(1 / 60.f);
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0)->fingerId, 3);
    // A finger that is down but sends nothing turns from Began to Stationary.
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Stationary);
    in.TouchEvent(3, TouchPhase::Moved, {15, 30});
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Moved);
    // Measured from the finger's place in the frame before: (15, 30) minus (10, 10).
    EXPECT_EQ(in.GetTouch(0)->deltaPosition, Vec2(5, 20));
    in.TouchEvent(3, TouchPhase::Cancelled, {15, 30});
    in.TouchEvent(9, TouchPhase::Moved, {0, 0}); // never began: ignored
    rt.Step(1 / 60.f);
    // A cancelled touch stays listed for one frame so that its end can be seen, and is dropped by
    // the step after.
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Cancelled);
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_EQ(in.GetTouch(0), nullptr);
}

// Fingers are found by id, however many arrive in one frame (a script may send a hundred thousand):
// each keeps its own place, phase and movement.
TEST(Input, ManyFingersInOneFrameEachKeepTheirOwnState) {
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    const int fingers = 20000;
    // Ids are seven apart, so an id cannot pass for an index: touch i carries finger 7 * i.
    for (int id = 0; id < fingers; ++id) in.TouchEvent(id * 7, TouchPhase::Began, {float(id), 0});
    rt.Step(1 / 60.f);
    ASSERT_EQ(in.TouchCount(), fingers);
    // Counting down from 19999 by twos moves the odd fingers only, in the opposite order to their
    // arrival. The list must keep the order of arrival all the same.
    for (int id = fingers - 1; id >= 0; id -= 2) in.TouchEvent(id * 7, TouchPhase::Moved, {float(id), 5});
    // Finger 7 is index 1 and has already moved above. Its end and new beginning must leave one
    // entry in its old place, not add a second.
    in.TouchEvent(7, TouchPhase::Ended, {1, 0});
    in.TouchEvent(7, TouchPhase::Began, {1, 9}); // the same finger down again within the frame
    rt.Step(1 / 60.f);
    ASSERT_EQ(in.TouchCount(), fingers);
    for (int i = 0; i < fingers; ++i) {
        const Touch& t = *in.GetTouch(i);
        ASSERT_EQ(t.fingerId, i * 7);
        if (i == 1) {
            EXPECT_EQ(t.phase, TouchPhase::Began);
            EXPECT_EQ(t.position, Vec2(1, 9));
        } else if (i % 2 == 1) {
            EXPECT_EQ(t.phase, TouchPhase::Moved) << i;
            EXPECT_EQ(t.deltaPosition, Vec2(0, 5)) << i;
        } else {
            EXPECT_EQ(t.phase, TouchPhase::Stationary) << i;
        }
    }
}

TEST(Input, AxesAreRawAndCancelOut) {
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    in.SetKey(Key::D, true);
    in.SetKey(Key::Up, true);
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1);
    EXPECT_EQ(in.GetAxisRaw("Vertical"), 1);
    in.SetKey(Key::Left, true);
    in.SetKey(Key::Right, true);
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1) << "right twice, left once";
    // Left and Right remain, one each way, so the sum is 0.
    in.SetKey(Key::D, false);
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0);
    // An axis name that is not known reads as 0.
    EXPECT_EQ(in.GetAxisRaw("Sideways"), 0);
    EXPECT_EQ(Input::Current(), &in);
}
