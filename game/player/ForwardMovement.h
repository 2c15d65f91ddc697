#pragma once
// Runner levels: pushes the player forward along world +z at the settings' forward speed while control
// is on. Control flips at every StartLevel, SwitchPlayerCanControl and SetWin, so the level start turns
// it on and the win turns it off again.
#include "engine/assets/References.h"
#include "engine/core/Component.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class PlayerMovementSettings;

class ForwardMovement : public np::Component {
  public:
    np::AssetRef<PlayerMovementSettings> playerSettings;
    bool isMoveStraight = true;
    bool canControl = false;

    void SwitchCanControl() { canControl = !canControl; }

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;
};

} // namespace game
