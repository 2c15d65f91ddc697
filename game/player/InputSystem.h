#pragma once
// The level's one reader of the player's finger, mouse, keyboard or on-screen joystick. It turns them
// into a drag direction, its change since the previous frame and whether a touch is held, and publishes
// them through the hub (GetInput, GetInputDelta, IsTouching, IsPointerOverUI; InputStarted and
// InputEnded).
//
// Touch mode works like a joystick centred where the finger landed: the direction is the finger's
// offset from that point, in screen widths, times dirMultiplier, at most dirMaxMagnitude long. A press
// that lands on the UI is not tracked. With nothing tracked the keyboard's axes steer; with the default,
// unlimited dirMaxMagnitude the keyboard direction is 1 long. Joystick mode reads the on-screen joystick
// that the hub's GetJoystick names at the first frame.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <limits>

namespace np {
class ComponentRegistry;
}

namespace game {

class InputSystem : public np::Component {
  public:
    enum class InputType : int32_t { Touch = 0, Joystick = 1 };

    np::Handle<np::OnScreenJoystick> joystick;
    np::Vec2 dir{0};
    np::Vec2 deltaDir{0};
    bool isTouchDown = false;
    bool isTouchUp = false;
    bool isTouching = false;
    bool isPointerOverUI = false;
    // Game Settings
    InputType inputType = InputType::Touch;
    float dirMaxMagnitude = std::numeric_limits<float>::infinity();
    float dirMultiplier = 10;

    static constexpr int NO_TOUCH = -1;

    void GetTouchInput();
    void GetJoystickInput();
    np::Vec2 GetTouchPos(int touchId) const;
    np::Vec2 GetTouchPos() const { return GetTouchPos(touchId); }
    bool IsPointerOverUIObject(int touchId);

    // The hub's answers.
    np::Vec2 GetDir() const { return dir; }
    np::Vec2 GetDeltaDir() const { return deltaDir; }
    bool GetIsTouching() const { return isTouching; }
    bool GetIsPointerOverUI() const { return isPointerOverUI; }

    int TouchId() const { return touchId; }
    bool TouchControls() const { return touchControls; }

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDesignerArrange() override;

  private:
    np::Vec2 dirOld{0};
    int touchId = NO_TOUCH;
    np::Vec2 joystickCenterPos{0};
    bool touchControls = false;
};

} // namespace game
