/*
 * Overwrites the object's rotation with one fixed value late in every frame, so no earlier turn
 * survives.
 */
#include "game/player/CanvasGimbal.h"

#include "engine/assets/Registry.h"
#include "engine/core/Transform.h"

namespace game {

void CanvasGimbal::OnLateFrame() {
    GetTransform().SetRotation(np::Quat(1, 0, 0, 0));
}

void CanvasGimbal::Register(np::ComponentRegistry& r) {
    r.Component<CanvasGimbal>("CanvasGimbal");
}

} // namespace game
