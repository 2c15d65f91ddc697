/*
 * Animation states are turned into movement of a visual object here, and an on-screen joystick
 * into drawn circles. Bools set on the controller choose a state per layer, the poses of the
 * layers are summed, and Step applies the sum on top of the visual's resting transform. Most
 * expectations are therefore the resting value plus the offsets, bob and lean from SetUp. The
 * joystick test goes from touch events through Step to the operations a RecordingCanvas stores.
 */
#include "engine/render/AnimationController.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/render/OnScreenJoystickView.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace np;

namespace {

constexpr float FRAME = 1 / 60.f;

// Empty lists set no condition, so such a state matches whatever the bools are. Fields not passed
// here keep their defaults.
AnimationState State(const char* name, std::vector<std::string> whenTrue, std::vector<std::string> whenFalse,
                     int32_t layer = 0) {
    AnimationState s;
    s.name = name;
    s.whenTrue = std::move(whenTrue);
    s.whenFalse = std::move(whenFalse);
    s.layer = layer;
    return s;
}

struct AnimationTest : ::testing::Test {
    // Must stay the first member: the two objects below are created from it, and members are
    // initialised in order of declaration.
    Runtime rt;
    SceneObject& player = rt.CreateObject("Player");
    SceneObject& visual = rt.CreateObject("Visual", &player.GetTransform());
    AnimationController* a = nullptr;

    void SetUp() override {
        Log::Clear();
        // A resting height other than 0 shows that poses are added to the visual's own position
        // and don't replace it.
        visual.GetTransform().SetLocalPosition({0, 1, 0});
        a = &player.AddComponent<AnimationController>();
        a->parameters = {"walk", "run", "carry"};
        AnimationState run = State("Run", {"run"}, {});
        run.bobHeight = 0.2f;
        run.bobRate = 3;
        run.lean = 10;
        AnimationState walk = State("Walk", {"walk"}, {});
        walk.bobHeight = 0.1f;
        walk.bobRate = 2;
        // Without conditions it would match as Idle does; playedOnly reserves it for Play, and
        // length is how many seconds it then holds the layer.
        AnimationState win = State("Win", {}, {});
        win.playedOnly = true;
        win.length = 1;
        win.offset = {0, 0.5f, 0};
        AnimationState carry = State("Carry", {"carry"}, {}, 1);
        carry.offset = {0, 0, -0.1f};
        carry.lean = -5;
        // The order is the priority within a layer. Run stands before Walk so that it wins when
        // both bools are set, and Idle comes after them as the fallback. Layer 1 has no fallback,
        // so its current state is an empty name unless "carry" is set.
        a->states = {run, walk, State("Idle", {}, {}), win, carry};
        a->visual.object = &visual;
        // Created now; the states above are the designer's description.
        rt.Step(FRAME);
    }
};

TEST_F(AnimationTest, BoolsChooseTheFirstMatchingStateOfEachLayer) {
    struct Case {
        bool walk, run, carry;
        const char* layer0;
        const char* layer1;
    } cases[] = {{false, false, false, "Idle", ""},
                 {true, false, false, "Walk", ""},
                 {true, true, false, "Run", ""},
                 {false, false, true, "Idle", "Carry"}};
    for (const Case& c : cases) {
        a->SetBool("walk", c.walk);
        a->SetBool("run", c.run);
        a->SetBool("carry", c.carry);
        // No Step lies between the setters and this check, so a changed bool must show in
        // CurrentState at once.
        EXPECT_EQ(a->CurrentState(0), c.layer0);
        EXPECT_EQ(a->CurrentState(1), c.layer1);
    }
}

TEST_F(AnimationTest, WalkingBobsTheVisualAndFasterPlaybackBobsFaster) {
    a->SetBool("walk", true);
    // Half a bounce at rate 2 is 1/4 s: the top of the bob.
    rt.Step(0.25f);
    EXPECT_NEAR(visual.GetTransform().LocalPosition().y, 1.1f, 1e-4f);
    a->SetBool("walk", false);
    // One idle frame brings the visual back to rest and ends the first bounce. The second walk
    // must start from phase zero: 0.125 s at speed 2 and rate 2 is again half a bounce, while a
    // kept phase would put the visual back near the bottom.
    rt.Step(FRAME);
    EXPECT_NEAR(visual.GetTransform().LocalPosition().y, 1, 1e-5f) << "idle: at rest";
    a->SetBool("walk", true);
    a->SetSpeed(2);
    rt.Step(0.125f);
    EXPECT_NEAR(visual.GetTransform().LocalPosition().y, 1.1f, 1e-4f) << "twice the speed, half the time";
}

TEST_F(AnimationTest, RunningLeansAndCarryingAddsItsPose) {
    a->SetBool("run", true);
    a->SetBool("carry", true);
    rt.Step(FRAME);
    // Run leans 10 and Carry -5, so the sum is 5 about the x axis, reached within a single frame.
    EXPECT_NEAR(visual.GetTransform().LocalEulerAngles().x, 5, 1e-3f);
    EXPECT_NEAR(visual.GetTransform().LocalPosition().z, -0.1f, 1e-5f);
    EXPECT_NEAR(a->CurrentPose().lean, 5, 1e-5f);
}

TEST_F(AnimationTest, APlayedStateHoldsItsLayerForItsLength) {
    a->SetBool("walk", true);
    ASSERT_TRUE(a->Play("Win", 0));
    EXPECT_EQ(a->CurrentState(0), "Win");
    rt.Step(0.3f);
    EXPECT_EQ(a->CurrentState(0), "Win") << "the bools wait";
    // Height 1.5 is the rest at 1 plus Win's offset of 0.5, with no bob from Walk although its
    // bool is set.
    EXPECT_NEAR(visual.GetTransform().LocalPosition().y, 1.5f, 1e-5f);
    rt.Step(0.3f);
    rt.Step(0.3f);
    // Four steps of 0.3 s make 1.2 s and pass Win's length of 1 s only here. The layer then goes
    // by the bools again and finds Walk.
    rt.Step(0.3f);
    EXPECT_EQ(a->CurrentState(0), "Walk");
}

TEST_F(AnimationTest, UnknownNamesAreRefusedWithAWarning) {
    EXPECT_FALSE(a->SetBool("jump", true));
    // Win exists on layer 0 only, so a name is looked up within the layer asked for.
    EXPECT_FALSE(a->Play("Win", 3));
    EXPECT_FALSE(a->Play("Dance", 0));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(Log::Contains("no bool parameter \"jump\""));
    EXPECT_TRUE(Log::Contains("no state \"Dance\" on layer 0"));
}

TEST_F(AnimationTest, AConditionOnAnUndeclaredBoolIsAnErrorAtCreation) {
    SceneObject& o = rt.CreateObject("Other");
    rt.BeginBuild();
    AnimationController& b = o.AddComponent<AnimationController>();
    b.parameters = {"walk"};
    b.states = {State("Walk", {"wlak"}, {})};
    // The fields are filled in between BeginBuild and EndBuild, so the check has the complete
    // description by the time EndBuild returns; no Step is needed for the error.
    rt.EndBuild();
    EXPECT_TRUE(Log::Contains("state \"Walk\" names the bool \"wlak\", which is not one of its parameters"));
}

bool Area(const OnScreenJoystick&, const Input&, JoystickArea& out) {
    out = {{200, 200}, 100};
    return true;
}

TEST(OnScreenJoystickView, DrawsThePadAndTheHandleWhereItIsHeld) {
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    // The finder is static and shared by all joysticks, so the test sets it back to null at its
    // end.
    OnScreenJoystick::areaFinder = &Area;
    SceneObject& o = rt.CreateObject("Joystick");
    o.AddComponent<OnScreenJoystick>();
    OnScreenJoystickView& view = o.AddComponent<OnScreenJoystickView>();
    view.handleSize = 0.5f;
    in.TouchEvent(0, TouchPhase::Began, {200, 200});
    rt.Step(FRAME);
    // The touch moves 50 px from the centre, inside the radius of 100, so the handle's centre
    // follows the finger exactly.
    in.TouchEvent(0, TouchPhase::Moved, {250, 200});
    rt.Step(FRAME);
    RecordingCanvas canvas;
    RenderSystem::Of(rt).DrawFrame(canvas);
    std::vector<RecordingCanvas::Op> circles;
    for (const auto& op : canvas.Ops())
        if (op.kind == RecordingCanvas::Kind::FillCircle) circles.push_back(op);
    // Operations are kept in drawing order: the pad first, then the handle over it with radius 0.5
    // * 100 = 50.
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].points[0], Vec2(200, 200));
    EXPECT_FLOAT_EQ(circles[0].radius, 100);
    EXPECT_EQ(circles[1].points[0], Vec2(250, 200));
    EXPECT_FLOAT_EQ(circles[1].radius, 50);
    o.SetActive(false);
    canvas.Reset();
    RenderSystem::Of(rt).DrawFrame(canvas);
    for (const auto& op : canvas.Ops()) EXPECT_NE(op.kind, RecordingCanvas::Kind::FillCircle);
    OnScreenJoystick::areaFinder = nullptr;
}

} // namespace
