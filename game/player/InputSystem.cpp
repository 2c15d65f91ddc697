/*
 * Samples the chosen input source once a frame and keeps the result in members that the hub's
 * providers hand out on request, so a caller that runs before OnFrame gets the previous frame's
 * values. Touch mode follows one press at a time: touchId names it, joystickCenterPos holds where
 * it landed, and NO_TOUCH hands the steering to the axes. OnCreated picks fingers or mouse,
 * OnFirstFrame fetches the joystick, and OnFrame then runs the reader for inputType, which saves
 * dir in dirOld before replacing it.
 */
#include "game/player/InputSystem.h"

#include "engine/assets/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/ui/UISystem.h"
#include "game/flow/EventManager.h"

#include <cmath>

namespace game {

void InputSystem::OnCreated() {
    touchId = NO_TOUCH;
    const np::Input* in = np::Input::Current();
    // With no input system this is false, which leads to the mouse path; GetTouchInput tests for
    // null again there.
    touchControls = in && in->IsTouchPlatform();
}

void InputSystem::OnEnabled() {
    EventManager::GetInput.Provide<&InputSystem::GetDir>(this);
    EventManager::GetInputDelta.Provide<&InputSystem::GetDeltaDir>(this);
    EventManager::IsTouching.Provide<&InputSystem::GetIsTouching>(this);
    EventManager::IsPointerOverUI.Provide<&InputSystem::GetIsPointerOverUI>(this);
}

void InputSystem::OnFirstFrame() {
    // A joystick offers itself to the hub through the hook that InstallJoystickHooks sets, so the
    // lookup waits for the first frame. With no provider the handle is empty and joystick mode
    // reads a zero direction.
    joystick = EventManager::GetJoystick.HasProvider() ? EventManager::GetJoystick.Call() : nullptr;
}

void InputSystem::OnFrame() {
    if (inputType == InputType::Joystick)
        GetJoystickInput();
    else if (inputType == InputType::Touch)
        GetTouchInput();
}

void InputSystem::GetTouchInput() {
    // Kept so that the end of the method can tell a press or a release from a hold by comparing
    // the id before and after.
    const int previousId = touchId;
    dirOld = dir;

    const np::Input* in = np::Input::Current();
    if (in && touchControls) {
        for (const np::Touch& t : in->Touches()) {
            switch (t.phase) {
            case np::TouchPhase::Began:
                // The first finger to land off the UI wins. While it is tracked, later ones
                // neither move the centre nor get the UI test.
                if (touchId == NO_TOUCH && !IsPointerOverUIObject(t.fingerId)) {
                    touchId = t.fingerId;
                    joystickCenterPos = t.position;
                    if (EventManager::InputStarted.HasHandlers()) EventManager::InputStarted.Raise();
                }
                break;
            case np::TouchPhase::Ended:
            case np::TouchPhase::Cancelled:
                // Any finger that lifts ends the tracking, the tracked one or not.
                touchId = NO_TOUCH;
                if (EventManager::InputEnded.HasHandlers()) EventManager::InputEnded.Raise();
                break;
            default:
                break;
            }
        }
    } else if (in) {
        if (in->ButtonWentDown(0) && !IsPointerOverUIObject(0)) {
            touchId = 0;
            joystickCenterPos = in->PointerPosition();
            if (EventManager::InputStarted.HasHandlers()) EventManager::InputStarted.Raise();
        }
        if (in->ButtonWentUp(0)) {
            touchId = NO_TOUCH;
            if (EventManager::InputEnded.HasHandlers()) EventManager::InputEnded.Raise();
        }
    }

    if (touchId == NO_TOUCH) {
        dir = np::Vec2(0);
        const float h = in ? in->GetAxisRaw("Horizontal") : 0.0f;
        const float v = in ? in->GetAxisRaw("Vertical") : 0.0f;
        if (h != 0 || v != 0) {
            // An unlimited length has no keyboard equivalent: a full key press then reads as 1.
            const float length = std::isfinite(dirMaxMagnitude) ? dirMaxMagnitude : 1.0f;
            dir = np::Normalized(np::Vec2(h, v)) * length;
        }
        // Zero rather than dir - dirOld: otherwise letting go would report the whole drag
        // backwards as one frame's movement.
        deltaDir = np::Vec2(0);
    } else {
        const float width = in ? in->ScreenSize().x : 0.0f;
        // A screen with no width (a window being minimised) has no drag to measure.
        const float k = width > 0 ? dirMultiplier / width : 0.0f;
        const np::Vec2 p = GetTouchPos(touchId);
        // With dirMultiplier 10 and a screen 1000 wide, k is 0.01 and a drag of 200 gives 2. A
        // dirMaxMagnitude of 1 then shortens that to 1 and keeps its angle.
        dir = np::Vec2(k * (p.x - joystickCenterPos.x), k * (p.y - joystickCenterPos.y));
        const float m = glm::length(dir);
        if (m > dirMaxMagnitude) dir = np::Vec2(dirMaxMagnitude * dir.x / m, dirMaxMagnitude * dir.y / m);
        deltaDir = dir - dirOld;
    }

    // If one finger lifts and another then lands within the same frame, both flags stay false: the
    // id passes from finger to finger without ending on NO_TOUCH.
    if (previousId == NO_TOUCH) {
        isTouchDown = touchId != NO_TOUCH;
        isTouchUp = false;
    } else {
        isTouchDown = false;
        isTouchUp = touchId == NO_TOUCH;
    }
    isTouching = touchId != NO_TOUCH;
}

void InputSystem::GetJoystickInput() {
    dirOld = dir;
    const np::OnScreenJoystick* j = joystick.Get();
    dir = j ? np::Vec2(j->Horizontal(), j->Vertical()) : np::Vec2(0);
    deltaDir = dir - dirOld;
    // This compares the squared length, so the cut-off is a length of 0.00001, the same as in
    // IsZeroInput.
    isTouching = !(dir.x * dir.x + dir.y * dir.y < 1e-10f);
}

// Falls back to the landing point when the finger is not in the list, which makes the offset zero
// instead of a jump.
np::Vec2 InputSystem::GetTouchPos(int id) const {
    const np::Input* in = np::Input::Current();
    if (!in) return joystickCenterPos;
    if (!touchControls) return in->PointerPosition();
    for (const np::Touch& t : in->Touches())
        if (t.fingerId == id) return t.position;
    return joystickCenterPos;
}

// Stores its answer as well as returning it, so isPointerOverUI describes the last press tested,
// not where the pointer is now.
bool InputSystem::IsPointerOverUIObject(int id) {
    isPointerOverUI = false;
    const np::Input* in = np::Input::Current();
    const np::UISystem* ui = Object().GetRuntime().GetSystem<np::UISystem>();
    if (touchControls && ui && ui->IsFingerOverUI(id)) {
        isPointerOverUI = true;
        return true;
    }
    if (in && in->IsPointerOverUI()) {
        isPointerOverUI = true;
        return true;
    }
    return false;
}

// While a level is being designed, the joystick's parent is shown only in joystick mode.
void InputSystem::OnDesignerArrange() {
    for (np::SceneObject* o : Object().GetRuntime().Objects()) {
        if (!o->GetComponent<np::OnScreenJoystick>()) continue;
        if (np::Transform* parent = o->GetTransform().Parent())
            parent->Object().SetActive(inputType == InputType::Joystick);
        // The first joystick found settles it, even one without a parent; further joysticks are
        // left as they are.
        return;
    }
}

void InputSystem::Register(np::ComponentRegistry& r) {
    r.Enum<InputType>({{"Touch", InputType::Touch}, {"Joystick", InputType::Joystick}});
    r.Component<InputSystem>("InputSystem")
        .Field("inputType", &InputSystem::inputType)
        .Field("dirMaxMagnitude", &InputSystem::dirMaxMagnitude)
        .Field("dirMultiplier", &InputSystem::dirMultiplier)
        .Field("touchControls", &InputSystem::touchControls);
}

} // namespace game
