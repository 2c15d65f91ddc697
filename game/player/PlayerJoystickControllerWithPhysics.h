#pragma once
// Joystick levels with physics: walks the player by setting its rigid body's velocity every physics
// step, so that the physics resolves its contacts; holds the body still while standing. Speeds are
// copied from the settings at the first frame.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "game/player/MoveAnimationType.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class PlayerMovementSettings;

class PlayerJoystickControllerWithPhysics : public np::Component {
  public:
    np::AssetRef<PlayerMovementSettings> playerSettings;
    MoveAnimationType defaultMoveAnimationType = MoveAnimationType::Walk;
    bool isRotatable = false;
    np::TransformRef rotateTarget;
    bool canControl = true;
    np::Handle<np::RigidBody> rb;
    float rotationSpeed = 0;
    float movementSpeed = 0;
    bool isMoving = false;
    np::Vec2 input{0};

    void SwitchCanControl() { canControl = !canControl; }

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
};

} // namespace game
