/*
 * Steers the rigid body from the hub's input in the physics step rather than the frame.
 * OnFirstFrame must have fetched the body and speeds before a step can move anything. Each step
 * then either stops the body or gives it a new velocity, with isMoving limiting animation requests
 * to changes. Without a body, the animation and turning still run.
 */
#include "game/player/PlayerJoystickControllerWithPhysics.h"

#include "engine/assets/Registry.h"
#include "engine/physics/RigidBody.h"
#include "game/flow/EventManager.h"
#include "game/player/PlayerJoystickController.h"
#include "game/player/PlayerMovementSettings.h"

namespace game {

void PlayerJoystickControllerWithPhysics::OnEnabled() {
    // Detaching first leaves a single subscription after repeated enabling; two would flip
    // canControl twice per event and cancel out.
    EventManager::SwitchPlayerCanControl.Detach<&PlayerJoystickControllerWithPhysics::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanControl.Attach<&PlayerJoystickControllerWithPhysics::SwitchCanControl>(this);
}

void PlayerJoystickControllerWithPhysics::OnFirstFrame() {
    rb = GetComponent<np::RigidBody>();
    if (const PlayerMovementSettings* s = playerSettings.Get()) {
        movementSpeed = s->forwardSpeed;
        rotationSpeed = s->swaySpeed;
    }
}

void PlayerJoystickControllerWithPhysics::OnPhysicsStep() {
    input = EventManager::GetInput.Call();
    np::RigidBody* body = rb.Get();
    const bool moving = !EventManager::IsGameCompleted.Call() && !IsZeroInput(input) && canControl;
    if (!moving) {
        if (isMoving) EventManager::SetAnimation.Raise(AnimationType::Idle, 1);
        isMoving = false;
        if (body) {
            // Written on every standing step, so a push from a contact does not keep the player
            // sliding or spinning.
            body->velocity = np::Vec3(0);
            body->angularVelocity = np::Vec3(0);
        }
        return;
    }
    if (!isMoving) {
        EventManager::SetAnimation.Raise(ToAnimationType(defaultMoveAnimationType), 1);
        isMoving = true;
    }
    // A velocity needs no time step: input 0.5 at movementSpeed 6 gives 3 units a second. The
    // vertical part is set to 0 on each walking step.
    if (body) body->velocity = np::Vec3(input.x * movementSpeed, 0, input.y * movementSpeed);
    if (isRotatable)
        if (np::Transform* target = rotateTarget.Get()) FaceInput(*target, input, rotationSpeed);
}

void PlayerJoystickControllerWithPhysics::Register(np::ComponentRegistry& r) {
    using C = PlayerJoystickControllerWithPhysics;
    // The names of MoveAnimationType are registered by PlayerJoystickController::Register, which
    // RegisterPlayerComponents calls just before this.
    r.Component<C>("PlayerJoystickControllerWithPhysics")
        .Field("playerSettings", &C::playerSettings)
        .Field("defaultMoveAnimationType", &C::defaultMoveAnimationType)
        .Field("isRotatable", &C::isRotatable)
        .Field("rotateTarget", &C::rotateTarget)
        .Field("canControl", &C::canControl)
        .Call<&C::SwitchCanControl>("SwitchCanControl");
}

} // namespace game
