#pragma once
// The camera: where the world is seen from, and the conversions between the screen and the world that
// input and physics need. A camera looks along its transform's forward (+z), with its up (+y) up on the
// screen and its right (+x) to the right.
//
// Screen points are in pixels, origin at the bottom left, y up. "Depth" is the distance in front of the
// camera measured along its view direction (not along the ray).
//
//   Camera::Main(runtime)          the active, enabled camera on the first active object tagged "MainCamera"
//   ScreenToWorld(x, y, depth)     the world point under a screen point at a depth
//   WorldToScreen(point)           the screen point of a world point, its depth in z
//   ScreenPointToRay(x, y)         the ray from the near plane through a screen point
//   Camera::ScreenSize(runtime)    the screen size the conversions use (see SetScreenSizeSource)
//
// The view fits the screen's shape without cutting the scene: a scene is composed for a screen of
// `referenceAspect` (width over height; 9:16, the 1080 x 1920 of the UI's layouts). On a screen of that
// shape or a wider one the vertical extent is the field of view (or the orthographic size) and the
// sides show more; on a narrower one the view keeps the reference width and shows more above and
// below. Either way the whole reference view is seen. A referenceAspect of 0 keeps the vertical extent
// on every screen.
//
// Bad values are tamed, never trusted: a field of view is held to [0.01, 179] degrees, a near plane to at
// least 0.001, an orthographic size to at least 0.0001 (with a warning, once), a screen side to at least one
// pixel. A world point in the camera's own plane (depth 0) maps to the screen's centre.
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace np {

enum class CameraProjection : int32_t { Perspective = 0, Orthographic = 1 };

class Camera : public Component {
  public:
    static constexpr const char* MAIN_TAG = "MainCamera";

    CameraProjection projection = CameraProjection::Perspective;
    float fieldOfView = 60;     // vertical, degrees (perspective)
    float orthographicSize = 5; // half the visible height in world units (orthographic)
    float nearClip = 0.3f;
    float farClip = 1000;
    float referenceAspect = 9.0f / 16.0f;

    static Camera* Main(const Runtime& runtime);
    static Camera* Main(); // of the current runtime; null when there is none

    Vec3 ScreenToWorld(const Vec3& screen) const { return ScreenToWorld(screen, ScreenSize()); }
    Vec3 ScreenToWorld(const Vec3& screen, Vec2 screenSize) const;
    Vec3 WorldToScreen(const Vec3& world) const { return WorldToScreen(world, ScreenSize()); }
    Vec3 WorldToScreen(const Vec3& world, Vec2 screenSize) const;
    Ray ScreenPointToRay(const Vec2& screen) const { return ScreenPointToRay(screen, ScreenSize()); }
    Ray ScreenPointToRay(const Vec2& screen, Vec2 screenSize) const;

    // The size the conversions use: the runtime's Input's screen size, unless a source is set (tests
    // and tools that have no Input). When neither answers, or the answer is zero, 1080 x 1920.
    using ScreenSizeSource = Vec2 (*)(const Runtime&);
    static void SetScreenSizeSource(ScreenSizeSource source);
    static Vec2 ScreenSize(const Runtime& runtime);
    Vec2 ScreenSize() const;

    float EffectiveFieldOfView() const;
    float EffectiveNear() const;

  private:
    struct Frame {
        Vec3 position, right, up, forward;
        float halfWidth, halfHeight; // at depth 1 (perspective) or absolute (orthographic)
    };
    Frame ViewFrame(Vec2 screenSize) const;
    mutable bool warnedSize_ = false;
};

} // namespace np
