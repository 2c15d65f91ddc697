/*
 * Describes the movement settings to the asset system by pairing each field's name with its
 * member, and registers the asset type under the name that TypeName returns.
 */
#include "game/player/PlayerMovementSettings.h"

#include "engine/assets/Registry.h"

namespace game {

const np::RecordLayout& PlayerMovementSettings::Layout() {
    using S = PlayerMovementSettings;
    // Built on the first call and shared from then on, so the returned reference stays valid. A
    // new setting needs a line here as well as a member to be part of the layout. The joystick
    // controllers pass swaySpeed to FaceInput as the share of the turn made per call, where 1 or
    // more faces the input at once.
    static const np::RecordLayout layout = np::LayoutOf<S>()
                                               .Field("forwardSpeed", &S::forwardSpeed)
                                               .Field("horizontalSpeed", &S::horizontalSpeed)
                                               .Field("swaySpeed", &S::swaySpeed)
                                               .Field("animationSpeed", &S::animationSpeed)
                                               .Field("horizontalDamping", &S::horizontalDamping)
                                               .Field("isClamped", &S::isClamped)
                                               .Field("defaultMinXClampValue", &S::defaultMinXClampValue)
                                               .Field("defaultMaxXClampValue", &S::defaultMaxXClampValue)
                                               .Field("defaultMinZClampValue", &S::defaultMinZClampValue)
                                               .Field("defaultMaxZClampValue", &S::defaultMaxZClampValue)
                                               .Field("minXClampValue", &S::minXClampValue)
                                               .Field("maxXClampValue", &S::maxXClampValue);
    return layout;
}

void PlayerMovementSettings::Register(np::ComponentRegistry& registry) {
    registry.DataAsset<PlayerMovementSettings>("PlayerMovementSettings");
}

} // namespace game
