/*
 * Measures the camera's offset from the player once, then splits the follow in two: OnFrame
 * changes only x, and OnLateFrame rewrites y and z from the stored offsets. With no tagged player,
 * target is null and both steps leave the camera still.
 */
#include "game/player/CameraFollow.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"

namespace game {

void CameraFollow::OnFirstFrame() {
    np::SceneObject* player = Object().GetRuntime().FindWithTag("Player");
    target.object = player;
    if (!player) return;
    const np::Vec3 t = player->GetTransform().Position();
    const np::Vec3 c = GetTransform().Position();
    // Positive when the camera is behind: player z 0 and camera z -8 give 8, so at player z 20 the
    // camera sits at 12.
    zOffset = t.z - c.z;
    yOffset = c.y - t.y;
}

void CameraFollow::OnFrame() {
    const np::Transform* t = target.Get();
    if (!t) return;
    np::Transform& cam = GetTransform();
    const np::Vec3 c = cam.Position();
    const float x = np::Lerp(c.x, t->Position().x, lerpSpeed * Object().GetRuntime().time.deltaTime);
    cam.SetPosition(np::Vec3(x, c.y, c.z));
}

void CameraFollow::OnLateFrame() {
    const np::Transform* t = target.Get();
    if (!t) return;
    np::Transform& cam = GetTransform();
    const np::Vec3 p = t->Position();
    cam.SetPosition(np::Vec3(cam.Position().x, p.y + yOffset, p.z - zOffset));
}

void CameraFollow::Register(np::ComponentRegistry& r) {
    r.Component<CameraFollow>("CameraFollow").Field("lerpSpeed", &CameraFollow::lerpSpeed);
}

} // namespace game
