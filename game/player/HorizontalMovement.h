#pragma once
// Runner levels: steers the player sideways towards a goal that follows the finger's horizontal drag,
// within the settings' working limits, and tilts the sway target into the turn. The follow is damped
// per frame at a rate scaled to 30 frames a second, so it looks the same at any frame rate.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class PlayerMovementSettings;

class HorizontalMovement : public np::Component {
  public:
    static constexpr float MAX_SWAY = 40;          // degrees either way
    static constexpr float SWAY_FRAME_FACTOR = 30; // a frame's input change to degrees, with swaySpeed
    static constexpr float SWAY_SECONDS = 0.5f;

    np::AssetRef<PlayerMovementSettings> playerSettings;
    bool canControl = false;
    bool canSway = false;
    np::TransformRef swayTarget;

    void SwitchCanControl();
    void SwitchCanSway() { canSway = !canSway; }
    float XGoal() const { return _xGoal; }

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    float _xGoal = 0;
    np::Tween sway_;
};

} // namespace game
