#pragma once
// Accessors to the shared records, installed by ScriptableManager at its creation. Both are empty at
// program start; an accessor whose manager is gone answers nullptr.
#include <functional>

namespace game {

class GameData;
class PlayerMovementSettings; // game/player

struct Scriptable {
    static inline std::function<game::GameData*()> GameData;
    static inline std::function<game::PlayerMovementSettings*()> PlayerSettings;

    // Empties both slots, as at program start (tests).
    static void Clear() {
        GameData = nullptr;
        PlayerSettings = nullptr;
    }
};

} // namespace game
