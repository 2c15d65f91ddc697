/*
 * Tests the components that place a camera or a label relative to a moving player. The fixture
 * puts the camera at (0, 5, -10) and the player at its default place. Each test then adds the
 * component under test, moves the player and steps the runtime. The followers take their offset
 * from where both objects stand on the first step, so a test has to set the starting positions
 * before it and move the player after it.
 */
#include "PlayerFixture.h"

#include "engine/core/Transform.h"
#include "game/player/CameraFollow.h"
#include "game/player/CameraFollowTween.h"
#include "game/player/CanvasGimbal.h"

using namespace np;
using namespace game;
using namespace player_test;

namespace {

// Moves its object every frame, fast.
struct Runner : Component {
    Vec3 velocity{0};
    void OnFrame() override { GetTransform().Translate(velocity * Object().GetRuntime().time.deltaTime); }
};

struct CameraRigTest : PlayerTest {
    SceneObject* player = nullptr;
    SceneObject* camera = nullptr;
    void SetUp() override {
        PlayerTest::SetUp();
        camera = &rt.CreateObject("Camera");
        camera->GetTransform().SetPosition({0, 5, -10});
        player = &rt.CreateObject("Player");
        player->tag = "Player";
    }
};

TEST_F(CameraRigTest, FollowKeepsHeightAndDistanceExactlyWhileThePlayerMovesFast) {
    CameraFollow& follow = camera->AddComponent<CameraFollow>();
    // At 60 frames a second the player moves 2 units along z per frame. A camera that used last
    // frame's position would be 2 units off, so the exact comparisons also prove the order of
    // updates.
    player->AddComponent<Runner>().velocity = {30, 7, 120};
    for (int i = 0; i < 120; ++i) {
        Step();
        const Vec3 p = player->GetTransform().Position();
        const Vec3 c = camera->GetTransform().Position();
        ASSERT_FLOAT_EQ(c.z, p.z - 10) << "frame " << i;
        ASSERT_FLOAT_EQ(c.y, p.y + 5) << "frame " << i;
    }
    EXPECT_LT(camera->GetTransform().Position().x, player->GetTransform().Position().x) << "x lags";
    // The test never sets the target, so the component must have found the player itself.
    EXPECT_EQ(follow.target.Get(), &player->GetTransform());
}

TEST_F(CameraRigTest, FollowLerpSpeedLimits) {
    struct Case {
        const char* name;
        float lerpSpeed;
        float x;
    } cases[] = {{"0: never sideways", 0, 0},
                 {"60 at 60 fps: snaps", 60, 8},
                 {"300 at 60 fps: a fraction of 5 stops on the player, not past it", 300, 8},
                 {"3 at 60 fps: 5 percent", 3, 0.4f}};
    // The sideways fraction per frame is lerpSpeed / 60, held to at most 1. With 3 it is 0.05, and
    // 0.05 * 8 = 0.4; with 300 it would be 5, but the camera stops at 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->GetTransform().SetPosition({0, 5, -10});
        player->GetTransform().SetPosition({0, 0, 0});
        SceneObject& cam = rt.CreateObject("Rig");
        cam.GetTransform().SetPosition({0, 5, -10});
        cam.AddComponent<CameraFollow>().lerpSpeed = c.lerpSpeed;
        // Lets the new rig take its offset while the player is still at the origin, before the
        // jump to x = 8.
        Step();
        player->GetTransform().SetPosition({8, 0, 0});
        Step();
        EXPECT_NEAR(cam.GetTransform().Position().x, c.x, 1e-4f);
        rt.Destroy(cam);
        Step();
    }
}

TEST_F(CameraRigTest, TweenFollowSettlesOnTheOffsetGoal) {
    CameraFollowTween& follow = camera->AddComponent<CameraFollowTween>();
    follow.target.object = player;
    follow.lerpSpeed = 0.5f;
    player->GetTransform().SetPosition({1, 0, 2});
    Step();
    // x and z are player minus camera, 1 - 0 and 2 - (-10), while y is the camera's height above
    // the player. The later goal is therefore (4 - 1, 1 + 5, 6 - 12) = (3, 6, -6).
    EXPECT_FLOAT_EQ(follow.xOffset, 1);
    EXPECT_FLOAT_EQ(follow.yOffset, 5);
    EXPECT_FLOAT_EQ(follow.zOffset, 12);
    player->GetTransform().SetPosition({4, 1, 6});
    Step(600);
    const Vec3 c = camera->GetTransform().Position();
    EXPECT_NEAR(c.x, 3, 1e-3f);
    EXPECT_NEAR(c.y, 6, 1e-3f);
    EXPECT_NEAR(c.z, -6, 1e-3f);
}

TEST_F(CameraRigTest, GimbalKeepsAWorldSpaceUIUnturned) {
    SceneObject& label = rt.CreateObject("Label", &player->GetTransform());
    label.AddComponent<CanvasGimbal>();
    player->GetTransform().SetEulerAngles({0, 90, 0});
    Step();
    // Quat takes w first, so this is the identity: the label's world rotation stays unturned under
    // a parent turned by 90 degrees.
    EXPECT_LT(Angle(label.GetTransform().Rotation(), Quat(1, 0, 0, 0)), 0.01f);
}

} // namespace
