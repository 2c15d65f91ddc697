/*
 * Moves the player by writing its position directly each frame, from the direction that the hub's
 * GetInput returns. OnFrame first decides whether the player is moving at all; isMoving remembers
 * the last answer so that animations are requested only on a change. The settings are read afresh
 * each frame, so edits to them take effect at once. FaceInput is shared with the physics
 * controller.
 */
#include "game/player/PlayerJoystickController.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/player/PlayerMovementSettings.h"

#include <algorithm>

namespace game {

// Input y becomes world z, so pushing up faces forward. The fraction is taken of the angle still
// left: 0.25 towards a target 90 degrees away turns 22.5 degrees, and the next call turns a
// quarter of the remaining 67.5. The input must not be zero, since it would give no direction;
// both controllers rule that out first.
void FaceInput(np::Transform& target, np::Vec2 input, float fraction) {
    const np::Quat wanted = np::LookRotation(np::Vec3(input.x, 0, input.y), np::axis::Up);
    target.SetLocalRotation(np::Slerp(target.LocalRotation(), wanted, np::Clamp01(fraction)));
}

void PlayerJoystickController::OnEnabled() {
    // Subscribed once however often it is enabled, and kept while disabled; the hub forgets it when the
    // component is destroyed.
    EventManager::SwitchPlayerCanControl.Detach<&PlayerJoystickController::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanControl.Attach<&PlayerJoystickController::SwitchCanControl>(this);
}

void PlayerJoystickController::OnFrame() {
    input = EventManager::GetInput.Call();
    const PlayerMovementSettings* s = playerSettings.Get();
    // Missing settings count as standing still, which is why s can be used unchecked below.
    const bool moving = !EventManager::IsGameCompleted.Call() && !IsZeroInput(input) && canControl && s;
    if (!moving) {
        if (isMoving) EventManager::SetAnimation.Raise(AnimationType::Idle, 1);
        isMoving = false;
        return;
    }
    if (!isMoving) {
        EventManager::SetAnimation.Raise(ToAnimationType(defaultMoveAnimationType), 1);
        isMoving = true;
    }
    if (isRotatable)
        if (np::Transform* target = rotateTarget.Get()) FaceInput(*target, input, s->swaySpeed);

    np::Transform& t = GetTransform();
    const float dt = Object().GetRuntime().time.deltaTime;
    // Speed grows with the input's length: input 0.6 at forwardSpeed 5 over 0.02 seconds moves
    // 0.06. Height is left unchanged.
    np::Vec3 p = t.Position() + np::Vec3(input.x * s->forwardSpeed * dt, 0, input.y * s->forwardSpeed * dt);
    if (s->isClamped) {
        // The lower limit is applied last, so it wins if the two are crossed.
        p.x = std::max(s->defaultMinXClampValue, std::min(p.x, s->defaultMaxXClampValue));
        p.z = std::max(s->defaultMinZClampValue, std::min(p.z, s->defaultMaxZClampValue));
    }
    t.SetPosition(p);
}

void PlayerJoystickController::Register(np::ComponentRegistry& r) {
    r.Enum<MoveAnimationType>({{"Walk", MoveAnimationType::Walk}, {"Run", MoveAnimationType::Run}});
    r.Component<PlayerJoystickController>("PlayerJoystickController")
        .Field("playerSettings", &PlayerJoystickController::playerSettings)
        .Field("defaultMoveAnimationType", &PlayerJoystickController::defaultMoveAnimationType)
        .Field("isRotatable", &PlayerJoystickController::isRotatable)
        .Field("rotateTarget", &PlayerJoystickController::rotateTarget)
        .Field("canControl", &PlayerJoystickController::canControl)
        .Call<&PlayerJoystickController::SwitchCanControl>("SwitchCanControl");
}

} // namespace game
