#pragma once
// numpaths math: vectors, rotations, rays and colours, a thin layer over glm.
//
// Axes: x right, y up, z forward. A rotation turns +z (forward), +y (up) and +x (right) of an object
// into the world. Euler angles are in degrees and are applied in the order z, then x, then y (roll,
// then pitch, then yaw, about the world axes): Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right)
// * AngleAxis(z, forward). So a camera with Euler (90, 0, 0) looks straight down, and a yaw of 90 turns
// forward into +x. The same order is used everywhere: scene files, tweens and EulerAngles().
//
//   Vec2 Vec3 Vec4 Quat              glm types (floats)
//   Color                             r, g, b, a from 0 to 1
//   Ray                               origin and unit direction
//   Euler(deg) / EulerAngles(q)       rotation from and to Euler angles
//   AngleAxis(deg, axis)              rotation about an axis
//   LookRotation(forward, up)         rotation whose forward is `forward`, up as close to `up` as it can be
//   Slerp(a, b, t) / Lerp(a, b, t)    interpolation, t clamped to [0, 1]
//   MoveTowards, Distance, Normalized, Clamp01, InverseLerp, Approximately
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>

namespace np {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float PI = 3.14159265358979f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;

namespace axis {
constexpr Vec3 Right{1, 0, 0};
constexpr Vec3 Up{0, 1, 0};
constexpr Vec3 Forward{0, 0, 1};
} // namespace axis

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

Color Lerp(const Color& a, const Color& b, float t);

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 PointAt(float distance) const { return origin + direction * distance; }
};

Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
// Angles in [0, 360), the inverse of Euler() in the order documented above.
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = axis::Up);
Quat Slerp(const Quat& a, const Quat& b, float t);
float Angle(const Quat& a, const Quat& b); // degrees between two rotations

inline float Clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec2 Lerp(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
float InverseLerp(float a, float b, float value);
inline float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}
inline float Distance(const Vec2& a, const Vec2& b) {
    return glm::length(a - b);
}
// The zero vector stays zero instead of turning into NaNs.
Vec3 Normalized(const Vec3& v);
Vec2 Normalized(const Vec2& v);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxStep);
float MoveTowards(float current, float target, float maxStep);
bool Approximately(float a, float b, float epsilon = 1e-5f);
inline bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Wraps an angle in degrees to (-180, 180].
float WrapAngle(float degrees);

} // namespace np
