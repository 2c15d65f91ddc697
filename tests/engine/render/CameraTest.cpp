/*
 * Checks how a camera maps between screen pixels and world units, how the main camera is picked,
 * and what comes of broken settings. The fixture gives each test its own runtime, and Make adds a
 * tagged camera whose fields the test then changes directly. Several tests send a screen point out
 * with ScreenToWorld and compare it with a hand-worked position, or with what WorldToScreen makes
 * of it on the way back. The screen size source is shared by all cameras, so the test that
 * installs one sets it back to null.
 */
#include "engine/render/Camera.h"

#include "engine/assets/Json.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <limits>

using namespace np;

namespace {

constexpr Vec2 SCREEN{1080, 1920};

struct CameraFixture : ::testing::Test {
    Runtime rt;
    // The object carries the main tag, so Camera::Main can find the camera made here. The runtime
    // owns it: a test that wants it gone destroys its object through rt.
    Camera& Make(Vec3 position, Vec3 euler, CameraProjection projection = CameraProjection::Perspective) {
        SceneObject& o = rt.CreateObject("cam");
        o.tag = Camera::MAIN_TAG;
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        Camera& c = o.AddComponent<Camera>();
        c.projection = projection;
        return c;
    }
};

// Compares the distance between the points, not each component, so eps bounds the whole error. A
// NaN in either point fails too, because NaN is never less than eps.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_LT(glm::length(a - b), eps) << a.x << " " << a.y << " " << a.z;
}

TEST_F(CameraFixture, LookingDownTheScreenMapsOntoTheBoard) {
    Camera& cam = Make({0, 20, 0}, {90, 0, 0});
    // The centre at depth 10 is straight below; screen right is +x, screen up is +z.
    ExpectNear(cam.ScreenToWorld({540, 960, 10}, SCREEN), {0, 10, 0});
    Vec3 topRight = cam.ScreenToWorld({1080, 1920, 20}, SCREEN);
    // Half of a 60 degree vertical view at depth 20: 20 * 0.577 = 11.55 units up, and 11.55 * 1080
    // / 1920 = 6.5 units to the right.
    float halfHeight = 20 * std::tan(30 * DEG2RAD);
    ExpectNear(topRight, {halfHeight * 1080 / 1920, 0, halfHeight});
}

TEST_F(CameraFixture, ConversionsRoundTripInBothProjections) {
    for (CameraProjection p : {CameraProjection::Perspective, CameraProjection::Orthographic}) {
        Camera& cam = Make({1, 2, -10}, {20, 30, 10}, p);
        for (Vec3 screen : {Vec3(0, 0, 5), Vec3(1080, 0, 0.3f), Vec3(300, 1700, 42), Vec3(540, 960, 100)}) {
            Vec3 world = cam.ScreenToWorld(screen, SCREEN);
            ExpectNear(cam.WorldToScreen(world, SCREEN), screen, 1e-2f);
            // The ray through the point passes through it.
            Ray r = cam.ScreenPointToRay({screen.x, screen.y}, SCREEN);
            Vec3 toPoint = world - r.origin;
            // The dot product is a distance along the ray only if direction has unit length; with
            // another length PointAt would miss the point.
            float along = glm::dot(toPoint, r.direction);
            ExpectNear(r.PointAt(along), world, 1e-2f);
            EXPECT_NEAR(glm::dot(r.origin - cam.GetTransform().Position(), cam.GetTransform().Forward()),
                        cam.nearClip, 1e-4f)
                << "rays start on the near plane";
        }
        rt.Destroy(cam.Object());
        rt.Step(0.02f);
    }
}

TEST_F(CameraFixture, OrthographicSizeIsHalfTheHeight) {
    Camera& cam = Make({0, 0, 0}, {0, 0, 0}, CameraProjection::Orthographic);
    cam.orthographicSize = 4;
    // The middle of the top edge lies orthographicSize above the axis, at depth 7 as at depth 70.
    ExpectNear(cam.ScreenToWorld({540, 1920, 7}, SCREEN), {0, 4, 7});
    ExpectNear(cam.ScreenToWorld({540, 1920, 70}, SCREEN), {0, 4, 70});
}

TEST_F(CameraFixture, MainCameraIsTheEnabledOneOnTheTaggedObject) {
    EXPECT_EQ(Camera::Main(rt), nullptr);
    SceneObject& other = rt.CreateObject("other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(rt), nullptr) << "an untagged camera is not the main one";
    Camera& cam = Make({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::Main(rt), &cam);
    EXPECT_EQ(Camera::Main(), &cam);
    cam.SetEnabled(false);
    EXPECT_EQ(Camera::Main(rt), nullptr);
}

TEST_F(CameraFixture, BadValuesGiveFiniteAnswers) {
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    Camera& cam = Make({0, 0, 0}, {0, 0, 0});
    // At 180 the tangent of the half angle blows up, at 0 the view has no height, and NaN slips
    // through a plain range check because its comparisons are false.
    for (float fov : {0.0f, -10.0f, 180.0f, NaN}) {
        cam.fieldOfView = fov;
        cam.nearClip = -1;
        EXPECT_TRUE(IsFinite(cam.ScreenToWorld({10, 10, 5}, SCREEN)));
        EXPECT_TRUE(IsFinite(cam.ScreenPointToRay({10, 10}, {0, 0}).direction));
        EXPECT_TRUE(IsFinite(cam.WorldToScreen({0, 0, 0}, SCREEN))) << "a point in the camera's plane";
    }
    // The field of view is still NaN and the near plane -1 here. The point is 3 units up but at
    // depth 0, where there is no depth to divide by, so the screen centre is the expected answer.
    EXPECT_EQ(cam.WorldToScreen({0, 3, 0}, SCREEN), Vec3(540, 960, 0));
}

// An orthographic size of 0 or below sees almost nothing: the screen is empty, and the log says which
// camera and why, once however often it is asked.
TEST_F(CameraFixture, AnOrthographicSizeThatIsNoSizeIsNamedOnce) {
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    for (float size : {0.0f, -5.0f, NaN}) {
        Log::Clear();
        Camera& cam = Make({0, 0, 0}, {0, 0, 0}, CameraProjection::Orthographic);
        cam.orthographicSize = size;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsFinite(cam.ScreenToWorld({10, 10, 5}, SCREEN)));
        EXPECT_EQ(Log::Count(LogLevel::Warning), 1u) << size;
        EXPECT_TRUE(
            Log::Contains("Camera on \"cam\": orthographicSize " + FormatFloat(size) + " is not a size"))
            << size;
    }
    Log::Clear();
    Make({0, 0, 0}, {0, 0, 0}, CameraProjection::Orthographic).ScreenToWorld({10, 10, 5}, SCREEN);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u) << "a size of 5 is one";
}

TEST_F(CameraFixture, ScreenSizeComesFromTheInstalledSource) {
    Camera& cam = Make({0, 0, 0}, {0, 0, 0});
    Camera::SetScreenSizeSource(nullptr);
    EXPECT_EQ(cam.ScreenSize(), Vec2(1080, 1920));
    Camera::SetScreenSizeSource([](const Runtime&) { return Vec2(800, 600); });
    EXPECT_EQ(cam.ScreenSize(), Vec2(800, 600));
    ExpectNear(cam.ScreenToWorld({400, 300, 3}), {0, 0, 3});
    // The source is static and outlives the fixture, so it would otherwise reach later tests.
    Camera::SetScreenSizeSource(nullptr);
}

TEST_F(CameraFixture, EveryScreenShapeShowsAtLeastTheViewTheSceneWasMadeFor) {
    // A board camera looking straight down from 20 units, 10 units of half height on a 9:16 screen, so
    // the reference view is 11.25 x 20 units. Each case gives the world point at the screen's top-right.
    struct Case {
        const char* what;
        Vec2 screen;
        float referenceAspect;
        // A screen narrower than the reference keeps the half width 10 * 9 / 16 = 5.625, so 390 x
        // 844 grows to 5.625 * 844 / 390 = 12.17 units of half height. A wider one keeps the half
        // height 10, so 768 x 1024 gets 10 * 0.75 = 7.5 to each side.
        float halfWidth, halfHeight;
    } cases[] = {
        {"the reference shape", {540, 960}, 9.0f / 16, 5.625f, 10},
        {"a taller phone keeps the width and shows more above and below",
         {390, 844},
         9.0f / 16,
         5.625f,
         5.625f * 844 / 390},
        {"a tablet keeps the height and shows more at the sides", {768, 1024}, 9.0f / 16, 7.5f, 10},
        {"a phone on its side", {844, 390}, 9.0f / 16, 10 * 844.0f / 390, 10},
        {"no reference keeps the height on every screen", {390, 844}, 0, 10 * 390.0f / 844, 10},
        {"a bad reference too", {390, 844}, std::numeric_limits<float>::quiet_NaN(), 10 * 390.0f / 844, 10},
    };
    for (CameraProjection p : {CameraProjection::Orthographic, CameraProjection::Perspective}) {
        Camera& cam = Make({0, 20, 0}, {90, 0, 0}, p);
        cam.orthographicSize = 10;
        cam.fieldOfView = 2 * std::atan(10.0f / 20) / DEG2RAD; // 10 units of half height at the board
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (p == CameraProjection::Perspective ? ", perspective" : ""));
            // One camera serves all cases, so a changed reference has to take effect on the very
            // next conversion.
            cam.referenceAspect = c.referenceAspect;
            ExpectNear(cam.ScreenToWorld({c.screen.x, c.screen.y, 20}, c.screen),
                       {c.halfWidth, 0, c.halfHeight});
            const Vec3 back = cam.WorldToScreen({c.halfWidth, 0, c.halfHeight}, c.screen);
            EXPECT_NEAR(back.x, c.screen.x, 0.05f);
            EXPECT_NEAR(back.y, c.screen.y, 0.05f);
        }
        rt.Destroy(cam.Object());
        rt.Step(0.02f);
    }
}

} // namespace
