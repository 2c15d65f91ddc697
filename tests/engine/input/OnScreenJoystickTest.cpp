/*
 * Drives an on-screen joystick with touches and the mouse through Input and checks the direction
 * it reports. The joystick asks the static areaFinder hook for its pad and calls whenEnabled when
 * it is enabled, so the fixture sets both before it creates the component and clears them after
 * shutdown. The pad is a circle of radius 100 around (300, 300), so an offset in pixels divided by
 * 100 gives the value expected before dead zone, rim and snapping.
 */
#include "engine/input/OnScreenJoystick.h"

#include "engine/input/Input.h"

#include <gtest/gtest.h>

using namespace np;

namespace {

constexpr float FRAME = 1 / 60.f;
const Vec2 CENTRE{300, 300};
constexpr float RADIUS = 100;

bool FixedArea(const OnScreenJoystick&, const Input&, JoystickArea& out) {
    out = {CENTRE, RADIUS};
    return true;
}
int enabledCount = 0;
void CountEnabled(OnScreenJoystick&) {
    ++enabledCount;
}

struct JoystickTest : ::testing::Test {
    Runtime rt;
    // Members are initialised in the order they are declared, so rt has to stay above this
    // reference into it.
    Input& in = rt.AddSystem<Input>();
    OnScreenJoystick* stick = nullptr;

    void SetUp() override {
        OnScreenJoystick::areaFinder = &FixedArea;
        OnScreenJoystick::whenEnabled = &CountEnabled;
        // The counter is global and outlives each test, so it starts from zero before the stick is
        // enabled.
        enabledCount = 0;
        stick = &rt.CreateObject("Joystick").AddComponent<OnScreenJoystick>();
        rt.Step(FRAME);
    }
    void TearDown() override {
        // The runtime goes down while the hooks are still set. They are static and would otherwise
        // reach into the next test.
        rt.Shutdown();
        OnScreenJoystick::areaFinder = nullptr;
        OnScreenJoystick::whenEnabled = nullptr;
    }
    // Grabs the pad at its centre and pulls it to `offset` (in pixels from the centre).
    Vec2 Pull(Vec2 offset) {
        // Press and pull take a frame each, so the stick is grabbed at the centre first and then
        // follows the finger.
        in.TouchEvent(1, TouchPhase::Began, CENTRE);
        rt.Step(FRAME);
        in.TouchEvent(1, TouchPhase::Moved, CENTRE + offset);
        rt.Step(FRAME);
        // Read while the finger is still down, because letting go returns the direction to zero.
        const Vec2 v = stick->Direction();
        in.TouchEvent(1, TouchPhase::Ended, CENTRE + offset);
        rt.Step(FRAME);
        return v;
    }
};

TEST_F(JoystickTest, ValuesAfterDeadZoneAndSnapping) {
    struct Case {
        const char* name;
        float deadZone;
        bool snapX, snapY;
        Vec2 offset;
        Vec2 value;
    } cases[] = {
        {"half right", 0, false, false, {50, 0}, {0.5f, 0}},
        {"beyond the rim: length 1", 0, false, false, {300, 400}, {0.6f, 0.8f}},
        {"inside the dead zone", 0.2f, false, false, {10, 10}, {0, 0}},
        {"outside the dead zone", 0.2f, false, false, {30, 0}, {0.3f, 0}},
        {"snapped: mostly up", 0, true, true, {20, 90}, {0, 1}},
        {"snapped: diagonal", 0, true, true, {-60, 60}, {-1, 1}},
        {"only x snapped", 0, true, false, {40, -30}, {1, -0.3f}},
    };
    // The pull of (300, 400) is 500 long and is cut to the rim, giving (0.6, 0.8). With a dead
    // zone of 0.2, (10, 10) is about 0.14 long and reads as zero, while (30, 0) keeps its plain
    // 0.3. Snapping turns (20, 90) into (0, 1), dropping the small x and raising y to full.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stick->deadZone = c.deadZone;
        stick->snapX = c.snapX;
        stick->snapY = c.snapY;
        const Vec2 v = Pull(c.offset);
        EXPECT_NEAR(v.x, c.value.x, 1e-5f);
        EXPECT_NEAR(v.y, c.value.y, 1e-5f);
        EXPECT_EQ(stick->Direction(), Vec2(0)) << "at rest once let go";
        EXPECT_FALSE(stick->IsHeld());
    }
}

TEST_F(JoystickTest, APressOutsideThePadIsNotGrabbed) {
    // The press lands 150 from the centre, outside the radius of 100. Sliding onto the pad
    // afterwards does not make up for it.
    in.TouchEvent(1, TouchPhase::Began, CENTRE + Vec2(150, 0));
    rt.Step(FRAME);
    in.TouchEvent(1, TouchPhase::Moved, CENTRE + Vec2(50, 0));
    rt.Step(FRAME);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), Vec2(0));
}

TEST_F(JoystickTest, TheMouseDrivesItOffTouchPlatforms) {
    in.SetPointerPosition(CENTRE);
    in.SetButton(0, true);
    rt.Step(FRAME);
    in.SetPointerPosition(CENTRE + Vec2(-100, 0));
    rt.Step(FRAME);
    EXPECT_EQ(stick->Direction(), Vec2(-1, 0));
    EXPECT_EQ(stick->HandleOffset(), Vec2(-1, 0));
    in.SetButton(0, false);
    rt.Step(FRAME);
    EXPECT_EQ(stick->Direction(), Vec2(0));
}

TEST_F(JoystickTest, TellsTheHookEachTimeItIsEnabledAndLetsGoWhenDisabled) {
    EXPECT_EQ(enabledCount, 1);
    in.TouchEvent(1, TouchPhase::Began, CENTRE + Vec2(50, 0));
    rt.Step(FRAME);
    EXPECT_TRUE(stick->IsHeld());
    // No step follows before the check, so the stick must let go while it is being disabled.
    stick->Object().SetActive(false);
    EXPECT_EQ(stick->Direction(), Vec2(0));
    stick->Object().SetActive(true);
    EXPECT_EQ(enabledCount, 2);
    rt.Step(FRAME);
    EXPECT_FALSE(stick->IsHeld()) << "a finger already down is not grabbed again";
}

TEST_F(JoystickTest, WithoutAnAreaItNeverMoves) {
    OnScreenJoystick::areaFinder = nullptr;
    in.TouchEvent(1, TouchPhase::Began, CENTRE);
    rt.Step(FRAME);
    EXPECT_FALSE(stick->IsHeld());
}

} // namespace
