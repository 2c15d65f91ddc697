/*
 * Turns screen points into ray hits, objects and world positions, and two points into a unit
 * direction. The overloads without a camera look up the main one and pass it on, so a missing main
 * camera ends in the same null check as a null argument.
 */
#include "game/util/Utils.h"

namespace game {

np::SceneObject* Utils::ScreenToObject(const np::Vec3& screenPosition, const np::Camera* worldCamera) {
    np::RayHit hit = ScreenToRay(screenPosition, worldCamera);
    np::Collider* collider = hit.collider.Get();
    return collider ? &collider->Object() : nullptr;
}

np::SceneObject* Utils::ScreenToObject(const np::Vec3& screenPosition) {
    return ScreenToObject(screenPosition, np::Camera::Main());
}

np::RayHit Utils::ScreenToRay(const np::Vec3& screenPosition, const np::Camera* worldCamera) {
    // ScreenToRayHit falls back to the main camera; a caller that passed no camera asked for none.
    if (!worldCamera) return {};
    return np::ScreenToRayHit(np::Vec2(screenPosition.x, screenPosition.y), worldCamera);
}

np::RayHit Utils::ScreenToRay(const np::Vec3& screenPosition) {
    return ScreenToRay(screenPosition, np::Camera::Main());
}

np::Vec3 Utils::ScreenToWorldPosition(const np::Vec3& screenPosition, const np::Camera* worldCamera,
                                      float z) {
    if (!worldCamera) return np::Vec3(0);
    // The depth counts from the camera, so the near distance is added: near 0.3 and z 10 ask for
    // depth 10.3.
    return worldCamera->ScreenToWorld(
        np::Vec3(screenPosition.x, screenPosition.y, worldCamera->EffectiveNear() + z));
}

np::Vec3 Utils::ScreenToWorldPosition(const np::Vec3& screenPosition, float z) {
    return ScreenToWorldPosition(screenPosition, np::Camera::Main(), z);
}

np::Vec3 Utils::GetDirection(const np::Vec3& fromPosition, const np::Vec3& toPosition) {
    np::Vec3 d = toPosition - fromPosition;
    float length = glm::length(d);
    // Negated because a comparison with NaN is false; the division below then gets no zero or NaN
    // length.
    if (!(length > 0.00001f)) return np::Vec3(0); // NaN too
    return d / length;
}

} // namespace game
