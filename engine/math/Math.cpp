#include "engine/math/Math.h"

#include <algorithm>

namespace np {

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat AngleAxis(float degrees, const Vec3& axisVec) {
    return glm::angleAxis(degrees * DEG2RAD, Normalized(axisVec));
}

Quat Euler(const Vec3& d) {
    return AngleAxis(d.y, axis::Up) * AngleAxis(d.x, axis::Right) * AngleAxis(d.z, axis::Forward);
}

static float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 EulerAngles(const Quat& qIn) {
    // R = Ry * Rx * Rz. Its third column (forward) is (sy*cx, -sx, cy*cx) and its second row is
    // (cx*sz, cx*cz, -sx), which gives pitch directly and yaw and roll from atan2.
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        z = 0;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(x * RAD2DEG), Wrap360(y * RAD2DEG), Wrap360(z * RAD2DEG)};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = Normalized(forwardIn);
    if (glm::length(f) == 0) return Quat(1, 0, 0, 0);
    Vec3 up = Normalized(upIn);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: any right vector will do; pick one that keeps the rotation continuous.
        r = glm::cross(std::fabs(f.y) < 0.9f ? axis::Up : axis::Forward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

float Angle(const Quat& a, const Quat& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.0f * std::acos(std::min(d, 1.0f)) * RAD2DEG;
}

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0;
    return Clamp01((value - a) / (b - a));
}

Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec3(0);
}

Vec2 Normalized(const Vec2& v) {
    float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec2(0);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxStep) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxStep || len == 0) return target;
    return current + d / len * maxStep;
}

float MoveTowards(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

bool Approximately(float a, float b, float epsilon) {
    return std::fabs(a - b) <= std::max(epsilon, epsilon * std::max(std::fabs(a), std::fabs(b)));
}

float WrapAngle(float degrees) {
    float a = Wrap360(degrees);
    return a > 180.0f ? a - 360.0f : a;
}

} // namespace np
