#pragma once
// Screen-to-world conversions and directions. Each conversion comes twice: with a camera, and without
// one, where the scene's main camera is used. Screen positions are pixels (origin bottom left); their z
// is carried but not used.
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace game {

class Utils {
  public:
    // The object whose collider a ray through the point hits first (unlimited length, every layer but
    // the one ray casts ignore); nullptr on a miss or without a camera.
    static np::SceneObject* ScreenToObject(const np::Vec3& screenPosition, const np::Camera* worldCamera);
    static np::SceneObject* ScreenToObject(const np::Vec3& screenPosition);
    // The same cast's whole record; the empty record on a miss or without a camera.
    static np::RayHit ScreenToRay(const np::Vec3& screenPosition, const np::Camera* worldCamera);
    static np::RayHit ScreenToRay(const np::Vec3& screenPosition);
    // The world point under the screen point at `z` beyond the near clipping plane, along the view
    // direction. The zero vector without a camera.
    static np::Vec3 ScreenToWorldPosition(const np::Vec3& screenPosition, const np::Camera* worldCamera,
                                          float z);
    static np::Vec3 ScreenToWorldPosition(const np::Vec3& screenPosition, float z);
    // The unit vector from one point towards another; zero when they are no more than 0.00001 apart.
    static np::Vec3 GetDirection(const np::Vec3& fromPosition, const np::Vec3& toPosition);
};

} // namespace game
