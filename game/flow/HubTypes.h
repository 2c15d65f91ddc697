#pragma once
// The types that the event hub's signatures name. The subsystems that give them their behaviour (player
// animation, product stacking, the on-screen joystick) include this header instead of the hub pulling
// them in, so the hub depends on nothing but the engine core.
#include <cstdint>

namespace np {
class OnScreenJoystick; // engine/input: the on-screen joystick control
class Transform;
} // namespace np

namespace game {

// What the player's character should play (stored as a 32-bit integer in designer data).
enum class AnimationType : int32_t {
    Idle = 0,
    Walk = 1,
    Run = 2,
    Stuble = 3,
    StartCarrying = 4,
    StopCarrying = 5,
    Win = 6,
    Fail = 7,
};

// The kinds of product that stack and unload areas deal in.
enum class ProductTypes : int32_t {
    Type_1 = 0,
    Type_2 = 1,
    Type_3 = 2,
};

class UnloadArea; // game/idle

} // namespace game
