#pragma once
// What a game-flow button does when it is pressed (stored as a 32-bit integer in designer data).
#include <cstdint>

namespace game {

enum class ButtonTypes : int32_t {
    StartLevel = 0,
    RestartLevel = 1,
    OpenNextLevel = 2,
    PauseLevel = 3,
    ResetProgressData = 4,
};

} // namespace game
