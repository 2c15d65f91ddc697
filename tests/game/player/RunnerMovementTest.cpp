/*
 * Tests the runner's steering, sway and forward travel, and the area that reports its size. Delta
 * stands in for the touch input by answering the hub's GetInputDelta and IsTouching, and Drag
 * feeds it one frame's change. Movement needs control, which StartLevel switches, so tests take a
 * first Step, raise StartLevel and then drag.
 */
#include "PlayerFixture.h"

#include "engine/core/Transform.h"
#include "game/player/ClampedArea.h"
#include "game/player/ForwardMovement.h"
#include "game/player/HorizontalMovement.h"

using namespace np;
using namespace game;
using namespace player_test;

namespace {

struct Delta {
    // Static because the hub is given plain functions, so SetUp has to reset both values for every
    // test.
    static inline Vec2 delta{0};
    static inline bool touching = false;
    static Vec2 Get() { return delta; }
    static bool Touching() { return touching; }
};

struct RunnerTest : PlayerTest {
    SceneObject* player = nullptr;
    SceneObject* visual = nullptr;
    HorizontalMovement* steer = nullptr;

    void SetUp() override {
        // Has to come first: it empties the hub and would drop the two providers set below.
        PlayerTest::SetUp();
        Delta::delta = Vec2(0);
        Delta::touching = false;
        EventManager::GetInputDelta.Provide(&Delta::Get);
        EventManager::IsTouching.Provide(&Delta::Touching);
        settings->horizontalSpeed = 1;
        settings->defaultMinXClampValue = -3;
        settings->defaultMaxXClampValue = 3;
        player = &rt.CreateObject("Player");
        visual = &rt.CreateObject("Visual", &player->GetTransform());
        steer = &player->AddComponent<HorizontalMovement>();
        steer->playerSettings = settings;
        // The tilt goes to the child, so the sway can be read apart from the player's own
        // transform.
        steer->swayTarget.object = visual;
    }
    float X() const { return player->GetTransform().Position().x; }
    // One frame with this input change.
    void Drag(float dx, float dt = FRAME) {
        Delta::delta = {dx, 0};
        rt.Step(dt);
        // Back to zero, so that a plain Step afterwards is a frame without a drag.
        Delta::delta = Vec2(0);
    }
};

// The share grows in proportion to the frame time. With damping 0.5 and a goal of 2, one frame at
// 1/60 s moves x to 0.5, and the next leaves 1.5 * 0.75 = 1.125 of the gap. Two such frames leave
// 0.5625 of it, where a single frame at 1/30 s leaves 0.5, so the motion is not exactly the same
// at every frame rate.
TEST_F(RunnerTest, DampingClosesAShareOfTheGapThatDependsOnTheFrameRate) {
    struct Case {
        const char* name;
        float damping, dt, share;
    } cases[] = {{"no damping: at the goal at once", 0, 1 / 60.f, 1},
                 {"0.5 at 30 frames a second: a half", 0.5f, 1 / 30.f, 0.5f},
                 {"0.5 at 60 frames a second: a quarter", 0.5f, 1 / 60.f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->horizontalDamping = c.damping;
        // The rows share one player. The goal has to start again from 0 here: carried over from
        // the last row's 2, a drag of 2 would end at the limit of 3.
        player->GetTransform().SetPosition({0, 0, 0});
        rt.Step(c.dt); // first frame: the goal is the current x
        EventManager::StartLevel.Raise();
        ASSERT_TRUE(steer->canControl);
        Drag(2, c.dt);
        EXPECT_NEAR(steer->XGoal(), 2, 1e-5f);
        EXPECT_NEAR(X(), 2 * c.share, 1e-4f);
        const float gap = 2 - X();
        // No drag in this frame, so the goal stays at 2 and only the damping moves the player.
        rt.Step(c.dt);
        EXPECT_NEAR(2 - X(), gap * (1 - c.share), 1e-4f) << "and again of what is left";
        EventManager::StartLevel.Raise(); // a second start turns control off again
        EXPECT_FALSE(steer->canControl);
    }
}

TEST_F(RunnerTest, TheGoalStopsAtTheLimitWithNoDeadTravel) {
    Step();
    EventManager::StartLevel.Raise();
    Drag(10);
    EXPECT_FLOAT_EQ(steer->XGoal(), 3);
    EXPECT_FLOAT_EQ(X(), 3);
    // The goal itself is clamped, so the 7 units beyond the limit are forgotten. Were they kept,
    // the goal would go from 10 to 9 and the player would stay at 3.
    Drag(-1);
    EXPECT_FLOAT_EQ(steer->XGoal(), 2) << "dragging back moves away from the limit at once";
    EXPECT_FLOAT_EQ(X(), 2);
    Step(5);
    EXPECT_FLOAT_EQ(X(), 2) << "a lifted finger leaves the last goal";
    EXPECT_FLOAT_EQ(settings->minXClampValue, -3) << "working limits copied at the first frame";
}

TEST_F(RunnerTest, TheSwayIsLimitedTo40Degrees) {
    settings->swaySpeed = 2;
    steer->canSway = true;
    Step();
    EventManager::StartLevel.Raise();
    Delta::touching = true;
    // An input change of 1 every frame asks for 60 degrees; each frame's half-second tilt starts again
    // from where the last one got to, so the tilt closes in on the limit and settles there.
    for (int i = 0; i < 200; ++i) {
        Drag(1);
        ASSERT_LE(visual->GetTransform().LocalEulerAngles().y, 40.001f) << "frame " << i;
    }
    // The goal is at its limit, so the character has stopped, but the sway still follows the change.
    EXPECT_NEAR(visual->GetTransform().LocalEulerAngles().y, 40, 0.01f);
    // The tilt turns about y alone.
    EXPECT_NEAR(visual->GetTransform().LocalEulerAngles().x, 0, 0.01f);
    // The input change is already 0 after the last Drag; with the touch ended as well, the tilt
    // has to return to straight.
    Delta::touching = false;
    Step(200);
    // An angle just below zero may read as about 360, so it is wrapped before it is compared with
    // 0.
    EXPECT_NEAR(WrapAngle(visual->GetTransform().LocalEulerAngles().y), 0, 0.01f) << "back to straight";
}

TEST_F(RunnerTest, ForwardMovementRunsAlongWorldZWhileControlIsOn) {
    settings->forwardSpeed = 6;
    ForwardMovement& forward = player->AddComponent<ForwardMovement>();
    forward.playerSettings = settings;
    player->GetTransform().SetEulerAngles({0, 90, 0}); // turned: travel is still along z
    Step(30);
    EXPECT_FLOAT_EQ(player->GetTransform().Position().z, 0) << "off until the level starts";
    EventManager::StartLevel.Raise();
    Step(30);
    // 30 frames of 1/60 s at speed 6 make 3 units. Along the turned player's own forward axis they
    // would show up in x, which is checked next.
    EXPECT_NEAR(player->GetTransform().Position().z, 3, 1e-3f);
    EXPECT_NEAR(player->GetTransform().Position().x, 0, 1e-5f);
    EventManager::SetWin.Raise();
    Step(30);
    EXPECT_NEAR(player->GetTransform().Position().z, 3, 1e-3f) << "the win turns it off";
}

TEST_F(RunnerTest, AClampedAreaReportsItsHalfExtents) {
    SceneObject& ground = rt.CreateObject("Ground");
    ground.GetTransform().SetLocalScale({2, 1, 3});
    ClampedArea& area = ground.AddComponent<ClampedArea>();
    // The scale of 2 by 3 gives 10 by 15, so each unit of scale counts for 5 units of half extent;
    // the z scale ends up in the vector's y.
    EXPECT_EQ(area.GetSize(), Vec2(10, 15));
    EXPECT_EQ(ClampedArea::GetArea(), Vec2(10, 15));
    // The enabled component answers GetArea for everyone, and disabling it has to withdraw that
    // answer.
    area.SetEnabled(false);
    EXPECT_TRUE(ClampedArea::GetArea.Empty());
}

} // namespace
