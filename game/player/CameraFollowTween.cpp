#include "game/player/CameraFollowTween.h"

#include "engine/assets/Registry.h"
#include "engine/core/Transform.h"

namespace game {

void CameraFollowTween::OnFirstFrame() {
    const np::Transform* t = target.Get();
    if (!t) return;
    const np::Vec3 p = t->Position();
    const np::Vec3 c = GetTransform().Position();
    xOffset = p.x - c.x;
    yOffset = c.y - p.y;
    zOffset = p.z - c.z;
}

void CameraFollowTween::OnFrame() {
    const np::Transform* t = target.Get();
    if (!t) return;
    const np::Vec3 p = t->Position();
    const np::Vec3 goal(p.x - xOffset, p.y + yOffset, p.z - zOffset);
    // Each frame's move replaces the last one's: of overlapping moves the newest is written last, so
    // the camera eases towards the latest goal either way, without a pile of moves a frame.
    follow_.Kill();
    follow_ = np::tween::Move(GetTransform(), goal, lerpSpeed, false).WithEase(ease);
}

void CameraFollowTween::Register(np::ComponentRegistry& r) {
    r.Component<CameraFollowTween>("CameraFollowTween")
        .Field("target", &CameraFollowTween::target)
        .Field("lerpSpeed", &CameraFollowTween::lerpSpeed)
        .Field("ease", &CameraFollowTween::ease);
}

} // namespace game
