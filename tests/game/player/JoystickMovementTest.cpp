/*
 * Tests the two joystick controllers, one that moves the transform itself and one that sets a
 * rigid body's velocity. The stick and the game's completed state come from Journal fields that
 * the fixture installs as the EventManager's answers. A test sets those fields, steps whole frames
 * and reads the position, rotation, velocity and list of animation requests. The speed is 4 units
 * a second and a frame lasts 1/60 second, which gives the distances expected below.
 */
#include "PlayerFixture.h"

#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/player/PlayerJoystickController.h"
#include "game/player/PlayerJoystickControllerWithPhysics.h"

using namespace np;
using namespace game;
using namespace player_test;

namespace {

struct JoystickMovementTest : PlayerTest {
    SceneObject* player = nullptr;
    SceneObject* body = nullptr; // the rotate target

    void SetUp() override {
        PlayerTest::SetUp();
        // The controllers ask the EventManager for input, so changing Journal::input between steps
        // is all it takes to move the stick.
        EventManager::GetInput.Provide(&Journal::Input);
        EventManager::IsGameCompleted.Provide(&Journal::IsGameCompleted);
        EventManager::SetAnimation.Attach(&Journal::OnAnimation);
        settings->forwardSpeed = 4;
        settings->swaySpeed = 1;
        player = &rt.CreateObject("Player");
        body = &rt.CreateObject("Body", &player->GetTransform());
    }
    // Completes the setup before the first Step, so the controller has its settings and rotate
    // target from its first frame. It returns the component so that a test can read or change its
    // flags.
    template <class C>
    C& Controller() {
        C& c = player->AddComponent<C>();
        c.playerSettings = settings;
        c.rotateTarget.object = body;
        c.isRotatable = true;
        return c;
    }
    Vec3 Position() const { return player->GetTransform().Position(); }
};

TEST_F(JoystickMovementTest, FullyRightMovesFourUnitsASecondWithoutPhysics) {
    Controller<PlayerJoystickController>();
    Journal::input = {1, 0};
    Step(60);
    // 60 frames at 4 units a second cover 4 units.
    EXPECT_NEAR(Position().x, 4, 1e-3f);
    EXPECT_NEAR(Position().z, 0, 1e-5f);
    // Facing +x, turned in one update with the fraction 1.
    EXPECT_NEAR(body->GetTransform().LocalEulerAngles().y, 90, 0.01f);
}

TEST_F(JoystickMovementTest, FullyRightGivesTheVelocityFourWithPhysics) {
    RigidBody& rb = player->AddComponent<RigidBody>();
    Controller<PlayerJoystickControllerWithPhysics>();
    Journal::input = {1, 0};
    Step(60);
    EXPECT_EQ(rb.velocity, Vec3(4, 0, 0));
    // The tolerance is wider than in the test without physics, because physics steps needn't line
    // up with frames and the body may be slightly ahead or behind.
    EXPECT_NEAR(Position().x, 4, 0.1f) << "the physics moved it";
    Journal::input = {0, 0};
    Step(2); // at least one physics step
    EXPECT_EQ(rb.velocity, Vec3(0));
    EXPECT_EQ(rb.angularVelocity, Vec3(0));
}

TEST_F(JoystickMovementTest, UpMovesAlongZAndFacesIt) {
    Controller<PlayerJoystickController>();
    // Starts turned well away from +z, so that the body has to turn to pass. Its local rotation
    // must end at the identity.
    body->GetTransform().SetLocalEulerAngles({0, 120, 0});
    Journal::input = {0, 1};
    Step(30);
    // 30 frames are half a second, and 0.5 * 4 = 2.
    EXPECT_NEAR(Position().z, 2, 1e-3f);
    EXPECT_LT(Angle(body->GetTransform().LocalRotation(), Quat(1, 0, 0, 0)), 0.05f);
}

TEST_F(JoystickMovementTest, OneAnimationRequestPerTransitionInBothVariants) {
    for (bool physics : {false, true}) {
        SCOPED_TRACE(physics ? "with physics" : "without physics");
        // The Journal's list is shared, so it is emptied to let each variant's requests be counted
        // alone.
        Journal::animations.clear();
        SceneObject& p = rt.CreateObject("Walker");
        if (physics) {
            p.AddComponent<RigidBody>();
            auto& c = p.AddComponent<PlayerJoystickControllerWithPhysics>();
            c.playerSettings = settings;
            c.defaultMoveAnimationType = MoveAnimationType::Run;
        } else {
            auto& c = p.AddComponent<PlayerJoystickController>();
            c.playerSettings = settings;
            c.defaultMoveAnimationType = MoveAnimationType::Run;
        }
        Journal::input = {0.5f, 0.5f};
        // The stick is held for 20 frames, yet only the first may ask for Run; likewise only the
        // first frame at rest asks for Idle. That leaves two requests in all.
        Step(20);
        Journal::input = {0, 0};
        Step(20);
        ASSERT_EQ(Journal::animations.size(), 2u);
        EXPECT_EQ(Journal::animations[0], std::make_pair(AnimationType::Run, 1.0f));
        EXPECT_EQ(Journal::animations[1], std::make_pair(AnimationType::Idle, 1.0f));
        // Removes this walker before the next round, whose input would otherwise drive it too and
        // add its requests to the list.
        rt.Destroy(p);
        Step();
    }
}

TEST_F(JoystickMovementTest, ACompletedGameStopsTheCharacterThoughTheStickIsHeld) {
    auto& c = Controller<PlayerJoystickController>();
    Journal::input = {1, 0};
    Step(10);
    // Taken before the game is completed. The exact comparison below means that not even one more
    // frame of movement is allowed.
    const float x = Position().x;
    Journal::gameCompleted = true;
    Step(10);
    EXPECT_FLOAT_EQ(Position().x, x);
    EXPECT_FALSE(c.isMoving);
    // One request came from starting to run and one from being stopped, though the stick never
    // returned to zero.
    ASSERT_EQ(Journal::animations.size(), 2u);
    EXPECT_EQ(Journal::animations[1].first, AnimationType::Idle);
}

TEST_F(JoystickMovementTest, WithoutControlAHeldStickDoesNothingInBothVariants) {
    for (bool physics : {false, true}) {
        SCOPED_TRACE(physics ? "with physics" : "without physics");
        Journal::animations.clear();
        SceneObject& p = rt.CreateObject("Walker");
        // Stays null in the round without physics, where there is no velocity to check.
        RigidBody* rb = physics ? &p.AddComponent<RigidBody>() : nullptr;
        if (physics) {
            auto& c = p.AddComponent<PlayerJoystickControllerWithPhysics>();
            c.playerSettings = settings;
            c.canControl = false;
        } else {
            auto& c = p.AddComponent<PlayerJoystickController>();
            c.playerSettings = settings;
            c.canControl = false;
        }
        Journal::input = {1, 0};
        Step(10);
        EXPECT_EQ(p.GetTransform().Position(), Vec3(0));
        if (rb) {
            EXPECT_EQ(rb->velocity, Vec3(0));
        }
        EXPECT_TRUE(Journal::animations.empty());
        rt.Destroy(p);
        Step();
    }
}

TEST_F(JoystickMovementTest, TheGroundRectangleHoldsTheCharacter) {
    settings->isClamped = true;
    settings->defaultMinXClampValue = -5;
    settings->defaultMaxXClampValue = 5;
    settings->defaultMinZClampValue = 0;
    settings->defaultMaxZClampValue = 20;
    settings->defaultMaxZClampValue = 4;
    Controller<PlayerJoystickController>();
    // x starts 0.1 from its limit and z has room left, which shows that each axis is held on its
    // own.
    player->GetTransform().SetPosition({4.9f, 0, 1});
    Journal::input = {1, 1};
    Step(30);
    EXPECT_FLOAT_EQ(Position().x, 5);
    // z goes from 1 to 1 + 0.5 * 4 = 3. The diagonal stick is not shortened to length 1, so each
    // axis moves at the full 4 units a second.
    EXPECT_NEAR(Position().z, 3, 1e-3f) << "still moving along z";
    Step(30);
    // Another half second would take z to 5, but it stops at the upper limit 4.
    EXPECT_FLOAT_EQ(Position().z, 4);
    Journal::input = {-1, -1};
    // Three seconds allow 12 units per axis, more than the 10 between the x limits, so both lower
    // limits are reached.
    Step(180);
    EXPECT_FLOAT_EQ(Position().x, -5);
    EXPECT_FLOAT_EQ(Position().z, 0);
}

TEST_F(JoystickMovementTest, EnabledTwiceIsSubscribedOnce) {
    auto& c = Controller<PlayerJoystickController>();
    c.SetEnabled(false);
    c.SetEnabled(true);
    // Disabling must remove the subscription that enabling adds; otherwise the count would grow
    // with each cycle and one event would reach the controller more than once.
    EXPECT_EQ(EventManager::SwitchPlayerCanControl.Count(), 1u);
    EventManager::SwitchPlayerCanControl.Raise();
    EXPECT_FALSE(c.canControl);
}

} // namespace
