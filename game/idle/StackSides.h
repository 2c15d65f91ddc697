#pragma once
// Which anchor the player's stack hangs from, and with it whether taking a product starts the carrying
// animation (stored as a 32-bit integer in designer data).
#include <cstdint>

namespace game {

enum class StackSides : int32_t {
    Front = 0,
    Back = 1,
};

} // namespace game
