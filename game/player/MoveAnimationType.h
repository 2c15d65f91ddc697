#pragma once
// Which moving animation a joystick controller asks for. The numbers differ from AnimationType's for
// the same names (Walk is 1 there, Run 2): ToAnimationType maps one onto the other.
#include "game/flow/HubTypes.h"

#include <cstdint>

namespace game {

enum class MoveAnimationType : int32_t { Walk = 0, Run = 1 };

inline AnimationType ToAnimationType(MoveAnimationType type) {
    return type == MoveAnimationType::Run ? AnimationType::Run : AnimationType::Walk;
}

} // namespace game
