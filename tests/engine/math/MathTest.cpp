#include "engine/math/Math.h"

#include <gtest/gtest.h>

using namespace np;

namespace {
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.z, b.z, eps) << "z";
}
} // namespace

TEST(Math, EulerAnglesFollowTheDocumentedOrder) {
    ExpectNear(Euler(90, 0, 0) * axis::Forward, {0, -1, 0}); // pitch 90: looks down
    ExpectNear(Euler(0, 90, 0) * axis::Forward, {1, 0, 0});  // yaw 90: forward turns to +x
    ExpectNear(Euler(0, 0, 90) * axis::Right, {0, 1, 0});    // roll 90: right turns up
    // Roll first, then pitch, then yaw: the yawed camera looking down still looks down.
    ExpectNear(Euler(90, 90, 0) * axis::Forward, {0, -1, 0});
    ExpectNear(Euler(90, 90, 0) * axis::Up, {1, 0, 0});
}

TEST(Math, EulerAnglesReadBackWhatWasSet) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 270, 5}, {300, 10, 200}, {0, 180, 0}, {89, 30, 0}};
    for (const Vec3& e : cases) {
        Quat q = Euler(e);
        Quat back = Euler(EulerAngles(q));
        EXPECT_LT(Angle(q, back), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
    ExpectNear(EulerAngles(Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
    ExpectNear(EulerAngles(Euler(-10, 0, 0)), {350, 0, 0}, 1e-3f);
    // Straight down: yaw and roll share an axis, and the rotation still reads back.
    Quat down = Euler(90, 30, 0);
    EXPECT_LT(Angle(down, Euler(EulerAngles(down))), 0.05f);
}

TEST(Math, LookRotationPointsForwardWithUpAsClose) {
    Quat q = LookRotation({1, 0, 1});
    ExpectNear(q * axis::Forward, Normalized(Vec3{1, 0, 1}));
    ExpectNear(q * axis::Up, {0, 1, 0});
    Quat down = LookRotation({0, -1, 0}); // parallel to up: still a valid rotation
    ExpectNear(down * axis::Forward, {0, -1, 0});
    EXPECT_NEAR(glm::length(down), 1.0f, 1e-5f);
    ExpectNear(LookRotation(Vec3(0)) * axis::Forward, axis::Forward);
}

TEST(Math, InterpolationClampsAndZeroVectorsStayFinite) {
    Quat a = Euler(0, 0, 0), b = Euler(0, 90, 0);
    EXPECT_NEAR(Angle(Slerp(a, b, 0.5f), Euler(0, 45, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(Angle(Slerp(a, b, 2.0f), b), 0.0f, 0.01f);
    EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    ExpectNear(Normalized(Vec3(0)), Vec3(0));
    ExpectNear(MoveTowards(Vec3(0), {10, 0, 0}, 3), {3, 0, 0});
    ExpectNear(MoveTowards(Vec3(0), {1, 0, 0}, 3), {1, 0, 0});
    EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
    EXPECT_FLOAT_EQ(WrapAngle(270), -90);
    EXPECT_TRUE(Lerp(Color::Black(), Color::White(), 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
}
