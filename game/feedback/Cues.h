#pragma once
// The game's cues: the sounds of assets/sounds.json that answer what happens in a level, each played
// at a moment the game already has (an event of the hub, a contact, a button), and the vibrations
// that go with a few of them. Both respect the player's settings (FeedbackSettings.h).
#include <string_view>
#include <vector>

namespace np {
class Runtime;
}

namespace game {

namespace cue {
constexpr const char* DRAW = "draw";         // a point added to the path being drawn
constexpr const char* GATE_ADD = "gate_add"; // a gate passed, one sound per operation
constexpr const char* GATE_SUB = "gate_sub";
constexpr const char* GATE_MUL = "gate_mul";
constexpr const char* GATE_DIV = "gate_div";
constexpr const char* COIN = "coin";
constexpr const char* WALL = "wall";       // a mover knocked back by a wall
constexpr const char* CRASH = "crash";     // two movers collide
constexpr const char* SUCCESS = "success"; // a route's mover at its ring with the target number
constexpr const char* WRONG = "wrong";     // ... with another number
constexpr const char* WIN = "win";
constexpr const char* FINISH = "finish"; // the win of a level with a finish line (the runner's)
constexpr const char* BUTTON = "button";
constexpr const char* UPGRADE = "upgrade"; // an upgrade bought
constexpr const char* STACK = "stack";     // a product taken onto the stack
constexpr const char* UNLOAD = "unload";   // a product unloaded
} // namespace cue

// Vibration patterns (milliseconds on, off, on...).
namespace buzz {
inline const std::vector<int> CRASH{45};
inline const std::vector<int> WALL{25};
inline const std::vector<int> WIN{30, 70, 30, 70, 80};
} // namespace buzz

// Plays a cue, unless the sound is off. False when nothing was played.
bool PlayCue(np::Runtime& runtime, std::string_view cue, float volume = 1, float pitch = 1);
// Vibrates, unless vibration is off.
void Vibrate(np::Runtime& runtime, const std::vector<int>& pattern);

} // namespace game
