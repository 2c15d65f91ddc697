#pragma once
// Where the level counter points in the scene sequence. Shared by GameManager (which steps the counter
// on a win) and LevelManager (which turns it into the scene to load).
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class GameData;

// fakeLevelIndex mod levelLoopValue, or, once every level has been played, the same counter folded
// onto the repeating tail from restartLoopFrom. With a valid record the result is from 0 to
// levelLoopValue - 1. A record the loop cannot use (loop values out of range, a negative counter) is
// reported in the log under `who`, and the answer is still a level of the sequence (0 when the loop
// values themselves are unusable) rather than a division by zero or a negative index.
int32_t LoopedLevelIndex(const GameData& data, bool allLevelsPlayed, std::string_view who);

} // namespace game
