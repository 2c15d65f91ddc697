/*
 * Makes the player's components, settings and easing names known to the registry, and connects the
 * engine's on-screen joystick to the game. The engine side calls back through two static hooks:
 * one offers a joystick to the hub, where InputSystem looks for it at its first frame, and the
 * other works out where the pad lies from the UI layout. RegisterPlayerComponents is the entry
 * point and sets the hooks before it registers anything.
 */
#include "game/player/Registration.h"

#include "engine/assets/Registry.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/tween/Ease.h"
#include "engine/ui/UISystem.h"
#include "game/flow/EventManager.h"
#include "game/flow/ScriptableManager.h"
#include "game/player/CameraFollow.h"
#include "game/player/CameraFollowTween.h"
#include "game/player/CanvasGimbal.h"
#include "game/player/ClampedArea.h"
#include "game/player/ForwardMovement.h"
#include "game/player/HorizontalMovement.h"
#include "game/player/InputSystem.h"
#include "game/player/PlayerAnimation.h"
#include "game/player/PlayerJoystickController.h"
#include "game/player/PlayerJoystickControllerWithPhysics.h"
#include "game/player/PlayerMovementSettings.h"

#include <algorithm>

namespace game {

namespace {
// The hub is given the joystick's address, not a copy, so a caller reads its live state.
void ProvideJoystick(np::OnScreenJoystick& joystick) {
    EventManager::GetJoystick.Provide<&np::OnScreenJoystick::Itself>(&joystick);
}

// The pad is the largest circle in the joystick object's UI rect.
bool JoystickAreaFromLayout(const np::OnScreenJoystick& joystick, const np::Input& input,
                            np::JoystickArea& out) {
    // The rect is worked out from the current screen size and safe area on each call, so the pad
    // follows a resize or rotation.
    const np::Rect r = np::UISystem::LayoutOf(joystick.Object(), input.ScreenSize(), input.SafeArea());
    out.centre = r.Center();
    // Half the shorter side keeps the circle inside the rect: 300 by 200 gives a radius of 100. A
    // rect with no width or height gives 0, and the result is false though out has been filled in.
    out.radius = std::min(r.width, r.height) / 2;
    return out.radius > 0;
}

// Pairs each easing value with its name. An easing added to the enum needs a line here too before
// it can be found by name.
void RegisterEase(np::ComponentRegistry& r) {
    using np::Ease;
    r.Enum<Ease>({{"Default", Ease::Default},
                  {"Linear", Ease::Linear},
                  {"InSine", Ease::InSine},
                  {"OutSine", Ease::OutSine},
                  {"InOutSine", Ease::InOutSine},
                  {"InQuad", Ease::InQuad},
                  {"OutQuad", Ease::OutQuad},
                  {"InOutQuad", Ease::InOutQuad},
                  {"InCubic", Ease::InCubic},
                  {"OutCubic", Ease::OutCubic},
                  {"InOutCubic", Ease::InOutCubic},
                  {"InQuart", Ease::InQuart},
                  {"OutQuart", Ease::OutQuart},
                  {"InOutQuart", Ease::InOutQuart},
                  {"InQuint", Ease::InQuint},
                  {"OutQuint", Ease::OutQuint},
                  {"InOutQuint", Ease::InOutQuint},
                  {"InExpo", Ease::InExpo},
                  {"OutExpo", Ease::OutExpo},
                  {"InOutExpo", Ease::InOutExpo},
                  {"InCirc", Ease::InCirc},
                  {"OutCirc", Ease::OutCirc},
                  {"InOutCirc", Ease::InOutCirc},
                  {"InBack", Ease::InBack},
                  {"OutBack", Ease::OutBack},
                  {"InOutBack", Ease::InOutBack},
                  {"InElastic", Ease::InElastic},
                  {"OutElastic", Ease::OutElastic},
                  {"InOutElastic", Ease::InOutElastic},
                  {"InBounce", Ease::InBounce},
                  {"OutBounce", Ease::OutBounce},
                  {"InOutBounce", Ease::InOutBounce}});
}
} // namespace

void InstallJoystickHooks() {
    // These are static members, so one assignment serves every joystick, and calling this again
    // only stores the same functions.
    np::OnScreenJoystick::whenEnabled = &ProvideJoystick;
    np::OnScreenJoystick::areaFinder = &JoystickAreaFromLayout;
}

// Shared types go first, the easing enum and the settings asset, followed by the components that
// use them. A new player component needs its Register call here, unless it is registered elsewhere
// as PlayerInteraction is.
void RegisterPlayerComponents(np::ComponentRegistry& r) {
    InstallJoystickHooks();
    RegisterEase(r);
    PlayerMovementSettings::Register(r);
    // ScriptableManager belongs to game/flow but is registered here, beside the settings type that
    // its field refers to.
    r.Component<ScriptableManager>("ScriptableManager")
        .Field("PlayerMovementSettings", &ScriptableManager::PlayerMovementSettings);
    InputSystem::Register(r);
    ForwardMovement::Register(r);
    HorizontalMovement::Register(r);
    ClampedArea::Register(r);
    PlayerJoystickController::Register(r);
    PlayerJoystickControllerWithPhysics::Register(r);
    PlayerAnimation::Register(r);
    CameraFollow::Register(r);
    CameraFollowTween::Register(r);
    CanvasGimbal::Register(r);
}

} // namespace game
