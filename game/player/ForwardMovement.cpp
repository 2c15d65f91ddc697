/*
 * Moves the object by speed times frame time while canControl is set, a flag that three events
 * toggle through one handler. The subscriptions last only while the component is enabled.
 */
#include "game/player/ForwardMovement.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/player/PlayerMovementSettings.h"

namespace game {

void ForwardMovement::OnEnabled() {
    // Every event inverts the flag instead of setting it, so the count matters: from false,
    // StartLevel gives true and SetWin false, while two SwitchPlayerCanControl calls cancel out.
    EventManager::StartLevel.Attach<&ForwardMovement::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanControl.Attach<&ForwardMovement::SwitchCanControl>(this);
    EventManager::SetWin.Attach<&ForwardMovement::SwitchCanControl>(this);
}

void ForwardMovement::OnDisabled() {
    // Mirrors OnEnabled; canControl keeps its value while detached.
    EventManager::StartLevel.Detach<&ForwardMovement::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanControl.Detach<&ForwardMovement::SwitchCanControl>(this);
    EventManager::SetWin.Detach<&ForwardMovement::SwitchCanControl>(this);
}

void ForwardMovement::OnFrame() {
    const PlayerMovementSettings* s = playerSettings.Get();
    if (!s || !canControl || !isMoveStraight) return;
    const float dt = Object().GetRuntime().time.deltaTime;
    // At speed 5, a 0.02 second frame advances 0.1.
    GetTransform().Translate(np::Vec3(0, 0, s->forwardSpeed * dt));
}

void ForwardMovement::Register(np::ComponentRegistry& r) {
    r.Component<ForwardMovement>("ForwardMovement")
        .Field("playerSettings", &ForwardMovement::playerSettings)
        .Field("isMoveStraight", &ForwardMovement::isMoveStraight)
        .Field("canControl", &ForwardMovement::canControl)
        .Call<&ForwardMovement::SwitchCanControl>("SwitchCanControl");
}

} // namespace game
