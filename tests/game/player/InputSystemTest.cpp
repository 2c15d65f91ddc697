/*
 * Drives InputSystem through simulated fingers, mouse, keys and an on-screen joystick, and checks
 * the direction and touch flags it publishes. A test feeds events into the shared input object and
 * calls Step to have them processed. It then reads the component's fields, the answers of the
 * EventManager's queries and the Journal's counts of started and ended input. Input, events and
 * counts outlive a single InputSystem, so tests that loop over several cases reset what they rely
 * on between rounds.
 */
#include "PlayerFixture.h"

#include "engine/input/OnScreenJoystick.h"
#include "engine/ui/UI.h"
#include "game/player/InputSystem.h"
#include "game/player/Registration.h"

#include <cmath>
#include <limits>

using namespace np;
using namespace game;
using namespace player_test;

namespace {

constexpr float W = 1080; // screen width in pixels

struct InputSystemTest : PlayerTest {
    // Sets the platform before the component exists and runs one frame before any input arrives.
    // Each call attaches the Journal's handlers again, so a test that calls this in a loop and
    // checks the counts has to clear the two events first.
    InputSystem& MakeInput(bool touchPlatform, float limit = std::numeric_limits<float>::infinity()) {
        in.SetTouchPlatform(touchPlatform);
        InputSystem& s = rt.CreateObject("Input").AddComponent<InputSystem>();
        s.dirMaxMagnitude = limit;
        EventManager::InputStarted.Attach(&Journal::OnInputStarted);
        EventManager::InputEnded.Attach(&Journal::OnInputEnded);
        Step(); // first frame
        return s;
    }
};

void ExpectVec(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

// A drag from a start point to an end point, one frame down, one frame moved.
struct DragCase {
    const char* name;
    bool touchPlatform;
    float limit;
    Vec2 from, to;
    Vec2 dir;
};

TEST_F(InputSystemTest, ADragGivesTheOffsetInScreenWidthsTimesTheMultiplier) {
    const float inf = std::numeric_limits<float>::infinity();
    // The drag is divided by the screen width on both axes and multiplied by 10, so a full width
    // gives 10. With 0.3 and 0.4 of a width the raw result is (3, 4), of length 5; the limit 2
    // scales it by 2 / 5 to (1.2, 1.6).
    const DragCase cases[] = {
        {"finger, a full width right", true, inf, {100, 500}, {100 + W, 500}, {10, 0}},
        {"finger, a full width up (divided by the width too)",
         true,
         inf,
         {100, 500},
         {100, 500 + W},
         {0, 10}},
        {"finger, raw (3, 4) with the limit 2",
         true,
         2,
         {100, 500},
         {100 + 0.3f * W, 500 + 0.4f * W},
         {1.2f, 1.6f}},
        {"mouse, a full width right", false, inf, {100, 500}, {100 + W, 500}, {10, 0}},
        {"mouse, raw (3, 4) with the limit 2",
         false,
         2,
         {100, 500},
         {100 + 0.3f * W, 500 + 0.4f * W},
         {1.2f, 1.6f}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the handlers and answers of the previous round, so the counts below belong to this
        // round's InputSystem.
        EventManager::Clear();
        Journal::Reset();
        InputSystem& s = MakeInput(c.touchPlatform, c.limit);
        // The mouse position is set before the button goes down, so that the press happens at the
        // start point.
        if (c.touchPlatform)
            in.TouchEvent(1, TouchPhase::Began, c.from);
        else
            in.SetPointerPosition(c.from), in.SetButton(0, true);
        Step();
        // The frame in which tracking begins: centred, so no direction yet.
        ExpectVec(s.dir, {0, 0}, "dir at the press");
        ExpectVec(s.deltaDir, {0, 0}, "deltaDir at the press");
        EXPECT_TRUE(s.isTouchDown);
        EXPECT_TRUE(s.isTouching);
        EXPECT_EQ(Journal::inputStarted, 1);

        if (c.touchPlatform)
            in.TouchEvent(1, TouchPhase::Moved, c.to);
        else
            in.SetPointerPosition(c.to);
        Step();
        ExpectVec(s.dir, c.dir, "dir");
        // The direction was zero in the frame before, so the change equals the whole direction.
        ExpectVec(s.deltaDir, c.dir, "deltaDir");
        ExpectVec(EventManager::GetInput.Call(), c.dir, "GetInput");
        ExpectVec(EventManager::GetInputDelta.Call(), c.dir, "GetInputDelta");
        // isTouchDown holds only for the frame of the press, while isTouching lasts until the
        // release.
        EXPECT_FALSE(s.isTouchDown);
        EXPECT_TRUE(EventManager::IsTouching.Call());

        if (c.touchPlatform)
            in.TouchEvent(1, TouchPhase::Ended, c.to);
        else
            in.SetButton(0, false);
        Step();
        ExpectVec(s.dir, {0, 0}, "dir at the release");
        // In this mode the release zeroes the change as well; it doesn't report the jump from the
        // last direction back to zero.
        ExpectVec(s.deltaDir, {0, 0}, "deltaDir at the release");
        EXPECT_TRUE(s.isTouchUp);
        EXPECT_FALSE(s.isTouching);
        EXPECT_EQ(Journal::inputEnded, 1);
        rt.Destroy(s.Object());
        Step();
    }
}

// Lifting any finger ends the tracking, even one that was not tracked. The first finger is still
// down afterwards, but its movement must not start the input again.
TEST_F(InputSystemTest, ASecondFingerThatLiftsEndsTheTracking) {
    InputSystem& s = MakeInput(true);
    in.TouchEvent(1, TouchPhase::Began, {100, 100});
    Step();
    ASSERT_EQ(s.TouchId(), 1);
    in.TouchEvent(2, TouchPhase::Began, {800, 800});
    Step();
    EXPECT_EQ(s.TouchId(), 1) << "a second finger is not tracked";
    EXPECT_EQ(Journal::inputStarted, 1);
    in.TouchEvent(2, TouchPhase::Ended, {800, 800});
    Step();
    EXPECT_EQ(s.TouchId(), InputSystem::NO_TOUCH);
    EXPECT_FALSE(s.isTouching);
    EXPECT_EQ(Journal::inputEnded, 1);
    in.TouchEvent(1, TouchPhase::Moved, {100 + W, 100});
    Step();
    EXPECT_FALSE(s.isTouching) << "the first finger is ignored until it lifts";
    ExpectVec(s.dir, {0, 0}, "dir");
}

TEST_F(InputSystemTest, APressOnAButtonIsNotTrackedButItsReleaseEndsInput) {
    UISystem& ui = rt.AddSystem<UISystem>(rt);
    (void)ui;
    SceneObject& b = rt.CreateObject("Button");
    ScreenRect& r = b.AddComponent<ScreenRect>();
    // Anchors and pivot at the bottom left make the button cover (100, 100) to (300, 200) in
    // pixels, so the press at (150, 150) lands on it.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {100, 100};
    r.size = {200, 100};
    b.AddComponent<UIImage>();
    b.AddComponent<Button>();
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "finger" : "mouse");
        Journal::Reset();
        // MakeInput attaches the handlers anew in each round; without this the second round could
        // count an event twice.
        EventManager::InputStarted.Clear();
        EventManager::InputEnded.Clear();
        InputSystem& s = MakeInput(touch);
        if (touch)
            in.TouchEvent(4, TouchPhase::Began, {150, 150});
        else
            in.SetPointerPosition({150, 150}), in.SetButton(0, true);
        Step();
        EXPECT_FALSE(s.isTouching);
        EXPECT_TRUE(s.isPointerOverUI);
        EXPECT_EQ(Journal::inputStarted, 0);
        if (touch)
            in.TouchEvent(4, TouchPhase::Ended, {150, 150});
        else
            in.SetButton(0, false);
        Step();
        EXPECT_FALSE(s.isTouching);
        EXPECT_FALSE(s.isTouchUp) << "nothing was tracked, so nothing ended";
        // The end is announced even though no start was, so a listener can't count on the two
        // coming in pairs.
        EXPECT_EQ(Journal::inputEnded, 1);
        rt.Destroy(s.Object());
        Step();
    }
}

// A press and a release that both arrive between two frames make one frame in which the button went
// down and went up: the input starts and ends in that frame and nothing stays tracked.
TEST_F(InputSystemTest, AClickWithinOneFrameStartsAndEndsInput) {
    InputSystem& s = MakeInput(false);
    in.SetPointerPosition({500, 500});
    in.SetButton(0, true);
    in.SetButton(0, false);
    Step();
    // Both events are raised although no frame ever shows the button as held. The flags stay
    // false, so code that only polls them doesn't notice such a click.
    EXPECT_EQ(Journal::inputStarted, 1);
    EXPECT_EQ(Journal::inputEnded, 1);
    EXPECT_FALSE(s.isTouching);
    EXPECT_FALSE(s.isTouchDown);
    EXPECT_FALSE(s.isTouchUp);
    EXPECT_EQ(s.TouchId(), InputSystem::NO_TOUCH);
}

TEST_F(InputSystemTest, TheKeyboardSteersWhileNothingIsTracked) {
    struct Case {
        const char* name;
        float limit;
        float length;
    } cases[] = {{"limit 1", 1, 1},
                 {"limit 3", 3, 3},
                 {"no limit: length 1", std::numeric_limits<float>::infinity(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputSystem& s = MakeInput(false, c.limit);
        in.SetKey(Key::Right, true);
        in.SetKey(Key::Up, true);
        Step();
        // Two keys give a diagonal with equal sides of length / sqrt(2): about 0.707 for limit 1
        // and 2.121 for limit 3. An infinite limit can't serve as a length, so 1 is used instead.
        const float side = c.length / std::sqrt(2.0f);
        ExpectVec(s.dir, {side, side}, "45 degrees up-right");
        ExpectVec(s.deltaDir, {0, 0}, "deltaDir");
        EXPECT_FALSE(s.isTouching);
        // The input object is shared by all rounds, so keys left down would steer the next
        // InputSystem from its first frame.
        in.SetKey(Key::Right, false);
        in.SetKey(Key::Up, false);
        rt.Destroy(s.Object());
        Step();
    }
}

TEST_F(InputSystemTest, JoystickModeReadsTheOnScreenJoystick) {
    // The joystick answers GetJoystick once it is enabled, so the hooks are installed before the
    // pad is created.
    InstallJoystickHooks();
    // A 400-pixel pad centred at (540, 384) of the 1080 x 1920 screen.
    SceneObject& parent = rt.CreateObject("Joystick parent");
    SceneObject& pad = rt.CreateObject("Joystick", &parent.GetTransform());
    ScreenRect& r = pad.AddComponent<ScreenRect>();
    r.anchorMin = r.anchorMax = {0.5f, 0.2f};
    r.size = {400, 400};
    pad.AddComponent<OnScreenJoystick>();
    in.SetTouchPlatform(true);
    InputSystem& s = rt.CreateObject("Input").AddComponent<InputSystem>();
    s.inputType = InputSystem::InputType::Joystick;
    Step();
    ASSERT_NE(s.joystick.Get(), nullptr) << "the joystick answered GetJoystick when it was enabled";
    Step();
    ExpectVec(s.dir, {0, 0}, "at rest");
    EXPECT_FALSE(s.isTouching);

    in.TouchEvent(0, TouchPhase::Began, {540, 384});
    Step();
    // The pad reaches 200 pixels from its centre and the finger goes 300 to the right, so the
    // result is held at length 1.
    in.TouchEvent(0, TouchPhase::Moved, {540 + 300, 384});
    Step();
    ExpectVec(s.dir, {1, 0}, "pushed fully right");
    EXPECT_TRUE(s.isTouching);
    ExpectVec(EventManager::GetInput.Call(), {1, 0}, "GetInput");

    in.TouchEvent(0, TouchPhase::Ended, {540 + 300, 384});
    Step();
    ExpectVec(s.dir, {0, 0}, "let go");
    // Unlike a drag, the joystick does report the way back on release: 0 - 1 = -1.
    ExpectVec(s.deltaDir, {-1, 0}, "deltaDir");
    EXPECT_FALSE(s.isTouching);
}

TEST_F(InputSystemTest, InTheDesignerTheJoystickIsShownOnlyInJoystickMode) {
    rt.designerMode = true;
    for (auto type : {InputSystem::InputType::Joystick, InputSystem::InputType::Touch}) {
        rt.SetBuildList(
            {{"Designed", [type](Runtime& r) {
                  SceneObject& parent = r.CreateObject("Joystick parent");
                  // The parent starts in the opposite of the expected state, so the check passes
                  // only if the InputSystem switches it in both modes.
                  parent.SetActive(type != InputSystem::InputType::Joystick);
                  r.CreateObject("Joystick", &parent.GetTransform()).AddComponent<OnScreenJoystick>();
                  r.CreateObject("Input").AddComponent<InputSystem>().inputType = type;
              }}});
        rt.LoadScene(0);
        Step();
        // Without this flag the test would pass if the scene held no such parent.
        bool found = false;
        for (SceneObject* o : rt.Objects()) {
            if (o->name != "Joystick parent") continue;
            found = true;
            EXPECT_EQ(o->ActiveSelf(), type == InputSystem::InputType::Joystick);
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(InputSystemTest, ASecondInputSystemTakesOverTheAnswers) {
    InputSystem& first = MakeInput(false);
    first.dir = {1, 2};
    InputSystem& second = rt.CreateObject("Second").AddComponent<InputSystem>();
    second.inputType = InputSystem::InputType(7); // updates nothing
    second.dir = {3, 4};
    // The newest InputSystem answers the query. Disabling it doesn't hand the answer back to the
    // first one, which would give (1, 2).
    ExpectVec(EventManager::GetInput.Call(), {3, 4}, "the second answers");
    second.SetEnabled(false);
    ExpectVec(EventManager::GetInput.Call(), {3, 4}, "and keeps answering when disabled");
}

} // namespace
