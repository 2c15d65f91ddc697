#include "game/flow/LevelLoop.h"

#include "engine/core/Log.h"
#include "game/flow/GameData.h"

namespace game {

namespace {
// The remainder of 32-bit division, truncated towards zero, with the subtraction before it wrapping
// instead of overflowing on a counter near the ends of the range.
int32_t Wrapped(int64_t value) {
    return int32_t(uint32_t(uint64_t(value)));
}
} // namespace

int32_t LoopedLevelIndex(const GameData& data, bool allLevelsPlayed, std::string_view who) {
    const std::string problem = data.Validate();
    if (!problem.empty()) {
        np::Log::Error(std::string(who) + ": record \"" + data.DisplayString() + "\", " + problem +
                       "; playing the first level");
        return 0;
    }
    const int32_t loop = data.levelLoopValue;
    const int32_t from = data.restartLoopFrom;
    int32_t index;
    if (!allLevelsPlayed) {
        index = data.fakeLevelIndex % loop;
    } else {
        const int32_t offset = Wrapped(int64_t(data.fakeLevelIndex) - int64_t(from));
        index = from + offset % (loop - from);
    }
    if (index < 0) {
        // Only a stored counter below zero gets here; its remainder would name no level.
        np::Log::Error(std::string(who) + ": record \"" + data.DisplayString() +
                       "\", field \"fakeLevelIndex\": must not be negative, is " +
                       std::to_string(data.fakeLevelIndex) + "; counting it from the loop's start");
        index += allLevelsPlayed ? loop - from : loop;
    }
    return index;
}

} // namespace game
