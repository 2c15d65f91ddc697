#pragma once
// Joystick levels: walks the player over the ground in the input direction by moving its position
// every frame, turns the rotate target to face the way it walks, may hold it inside the settings'
// ground rectangle, and asks for the moving animation when it starts and Idle when it stops.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "game/player/MoveAnimationType.h"

namespace np {
class ComponentRegistry;
class Transform;
} // namespace np

namespace game {

class PlayerMovementSettings;

// An input this short counts as none.
inline bool IsZeroInput(np::Vec2 v) {
    return v.x * v.x + v.y * v.y < 1e-10f;
}
// Turns `target` (locally) through the share `fraction` of the way to face along (input x, 0, input y).
void FaceInput(np::Transform& target, np::Vec2 input, float fraction);

class PlayerJoystickController : public np::Component {
  public:
    np::AssetRef<PlayerMovementSettings> playerSettings;
    MoveAnimationType defaultMoveAnimationType = MoveAnimationType::Walk;
    bool isRotatable = false;
    np::TransformRef rotateTarget;
    bool canControl = true;
    bool isMoving = false;
    np::Vec2 input{0};

    void SwitchCanControl() { canControl = !canControl; }

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnFrame() override;
};

} // namespace game
