#pragma once
// The player's movement tuning: one shared data asset that the runner movement, the joystick movement
// and the player animation all read. Every field is designer-set; an unset one is 0 or false.
#include "engine/assets/DataAsset.h"
#include "engine/assets/Fields.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class PlayerMovementSettings : public np::DataAsset {
  public:
    float forwardSpeed = 0;
    float horizontalSpeed = 0;
    float swaySpeed = 0;
    float animationSpeed = 0;
    float horizontalDamping = 0; // 0 to 0.99
    bool isClamped = false;
    float defaultMinXClampValue = 0;
    float defaultMaxXClampValue = 0;
    float defaultMinZClampValue = 0;
    float defaultMaxZClampValue = 0;
    // The runner's working limits, copied from the defaults at the start of each level.
    float minXClampValue = 0;
    float maxXClampValue = 0;

    const char* TypeName() const override { return "PlayerMovementSettings"; }

    static const np::RecordLayout& Layout();
    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
