#include "game/player/HorizontalMovement.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/player/PlayerMovementSettings.h"

#include <algorithm>
#include <limits>

namespace game {

void HorizontalMovement::OnEnabled() {
    EventManager::StartLevel.Attach<&HorizontalMovement::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanControl.Attach<&HorizontalMovement::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanSway.Attach<&HorizontalMovement::SwitchCanSway>(this);
    EventManager::SetWin.Attach<&HorizontalMovement::SwitchCanControl>(this);
}

void HorizontalMovement::OnDisabled() {
    EventManager::StartLevel.Detach<&HorizontalMovement::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanControl.Detach<&HorizontalMovement::SwitchCanControl>(this);
    EventManager::SwitchPlayerCanSway.Detach<&HorizontalMovement::SwitchCanSway>(this);
    EventManager::SetWin.Detach<&HorizontalMovement::SwitchCanControl>(this);
}

void HorizontalMovement::SwitchCanControl() {
    canControl = !canControl;
    // Re-based so that a change of control never makes the character jump.
    _xGoal = GetTransform().Position().x;
}

void HorizontalMovement::OnFirstFrame() {
    _xGoal = GetTransform().Position().x;
    if (PlayerMovementSettings* s = playerSettings.Get()) {
        s->minXClampValue = s->defaultMinXClampValue;
        s->maxXClampValue = s->defaultMaxXClampValue;
    }
}

void HorizontalMovement::OnFrame() {
    const PlayerMovementSettings* s = playerSettings.Get();
    if (!canControl || !s) return;
    const float d = EventManager::GetInputDelta.Call().x;
    _xGoal += d * s->horizontalSpeed;
    // Clamping the goal itself (not only the position) leaves no dead travel when dragging back.
    _xGoal = std::max(s->minXClampValue, std::min(_xGoal, s->maxXClampValue));

    np::Transform& t = GetTransform();
    const np::Vec3 p = t.Position();
    float x = _xGoal;
    // No damping (zero, negative, or not a number) follows the goal at once.
    if (s->horizontalDamping >= std::numeric_limits<float>::denorm_min()) {
        const float dt = Object().GetRuntime().time.deltaTime;
        x = np::Lerp(p.x, _xGoal, (1 - s->horizontalDamping) * dt * 30);
    }
    t.SetPosition(np::Vec3(x, p.y, p.z));
}

void HorizontalMovement::OnLateFrame() {
    const PlayerMovementSettings* s = playerSettings.Get();
    np::Transform* target = swayTarget.Get();
    if (!canControl || !canSway || !s || !target) return;
    float a = 0;
    if (EventManager::IsTouching.Call())
        a = EventManager::GetInputDelta.Call().x * s->swaySpeed * SWAY_FRAME_FACTOR;
    a = std::max(-MAX_SWAY, std::min(a, MAX_SWAY));
    // Each frame's sway replaces the last one's: the newest tween is the one written last anyway, and
    // it starts from the rotation of the moment either way.
    sway_.Kill();
    sway_ = np::tween::RotateLocal(*target, np::Vec3(0, a, 0), SWAY_SECONDS).WithId("Sway");
}

void HorizontalMovement::Register(np::ComponentRegistry& r) {
    r.Component<HorizontalMovement>("HorizontalMovement")
        .Field("playerSettings", &HorizontalMovement::playerSettings)
        .Field("canControl", &HorizontalMovement::canControl)
        .Field("canSway", &HorizontalMovement::canSway)
        .Field("swayTarget", &HorizontalMovement::swayTarget)
        .Call<&HorizontalMovement::SwitchCanControl>("SwitchCanControl")
        .Call<&HorizontalMovement::SwitchCanSway>("SwitchCanSway");
}

} // namespace game
