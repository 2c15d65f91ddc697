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
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Stationary);
    in.TouchEvent(3, TouchPhase::Moved, {15, 30});
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0)->deltaPosition, Vec2(5, 20));
    in.TouchEvent(3, TouchPhase::Cancelled, {15, 30});
    in.TouchEvent(9, TouchPhase::Moved, {0, 0}); // never began: ignored
    rt.Step(1 / 60.f);
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Cancelled);
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_EQ(in.GetTouch(0), nullptr);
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
    in.SetKey(Key::D, false);
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0);
    EXPECT_EQ(in.GetAxisRaw("Sideways"), 0);
    EXPECT_EQ(Input::Current(), &in);
}
