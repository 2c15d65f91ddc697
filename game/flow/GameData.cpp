/*
 * Keeps the progress record usable through loading, resetting and copying. OnLoaded notes the
 * designers' level count and attaches ResetData to the hub; unloading or destruction detaches it.
 * Stored text must be read only after OnLoaded, because KeepValidValues measures the stored loop
 * against BuildLevels, which starts from that noted count.
 */
#include "game/flow/GameData.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "game/flow/EventManager.h"
#include "game/flow/SaveManager.h"

#include <algorithm>

namespace game {

GameData::GameData() {
    name = "GameData";
}

// A copy holds the values only; the hub stays attached to the loaded original alone.
GameData::GameData(const GameData& other) : np::DataAsset(other) { *this = other; }

// Copies every value but attached_, so the target keeps its own hub state. A new field has to be
// added here as well, or copies would miss it.
GameData& GameData::operator=(const GameData& other) {
    if (this == &other) return *this;
    np::DataAsset::operator=(other);
    fakeLevelIndex = other.fakeLevelIndex;
    realLevelIndex = other.realLevelIndex;
    levelLoopValue = other.levelLoopValue;
    restartLoopFrom = other.restartLoopFrom;
    isAllLevelsPlayed = other.isAllLevelsPlayed;
    finiteTutorial = other.finiteTutorial;
    tutorialLevelCount = other.tutorialLevelCount;
    totalMoneyAmount = other.totalMoneyAmount;
    upgradeValues = other.upgradeValues;
    designedLevels_ = other.designedLevels_;
    return *this;
}

// The hub would otherwise keep calling a record that no longer exists.
GameData::~GameData() {
    Detach();
}

// Clears the player's progress but leaves the loop and tutorial settings as they are. The upgrade
// entries stay in the list with their progress zeroed.
void GameData::ResetData() {
    fakeLevelIndex = 0;
    realLevelIndex = 0;
    isAllLevelsPlayed = false;
    ResetIncrementalIdleData();
    totalMoneyAmount = 0;
    // One batch: a kill in between must not leave a wiped store without its record.
    np::PreferenceStore& store = np::PreferenceStore::Active();
    np::PreferenceStore::Batch batch(store);
    store.DeleteAll();
    // Has to follow DeleteAll, which would otherwise erase the record just saved. The fields are
    // already reset, so the reset values are what is stored.
    SaveManager::SaveGameData(*this);
}

void GameData::ResetIncrementalIdleData() {
    for (IncrementalIdleValues& v : upgradeValues) {
        v.currentUpgradeLevel = 0;
        v.totalUpgradeGainValue = 0;
        v.isMaximized = false;
    }
}

// Returns the first problem found, or an empty string when the loop is usable. With levelLoopValue
// 5, restartLoopFrom may be 0 to 4; this keeps levelLoopValue - restartLoopFrom at 1 or more, so
// neither divisor of the level loop is zero.
std::string GameData::Validate() const {
    if (levelLoopValue < 1)
        return "field \"levelLoopValue\": must be at least 1, is " + std::to_string(levelLoopValue);
    if (restartLoopFrom < 0 || restartLoopFrom >= levelLoopValue)
        return "field \"restartLoopFrom\": must be from 0 to levelLoopValue - 1 (" +
               std::to_string(levelLoopValue - 1) + "), is " + std::to_string(restartLoopFrom);
    return {};
}

// Takes the smaller of the two counts when both are known: 12 designed levels and 11 scenes give
// 10, as the start-up scene is not a level. With no runtime, or one scene or fewer, the designed
// count stands alone.
int32_t GameData::BuildLevels() const {
    int32_t levels = designedLevels_;
    if (const np::Runtime* runtime = np::Runtime::Current(); runtime && runtime->SceneCount() > 1) {
        const int32_t scenes = int32_t(runtime->SceneCount()) - 1; // after the start-up scene
        levels = levels > 0 ? std::min(levels, scenes) : scenes;
    }
    return levels;
}

bool GameData::KeepValidValues(const GameData& before) {
    std::string problem = Validate();
    // A stored loop longer than the build would load scenes that are not levels, or none at all.
    if (const int32_t built = BuildLevels(); problem.empty() && built > 0 && levelLoopValue > built)
        problem = "field \"levelLoopValue\": the build holds " + std::to_string(built) + " levels, not " +
                  std::to_string(levelLoopValue);
    if (problem.empty()) return true;
    np::Log::Error("Stored record \"" + DisplayString() + "\", " + problem + "; the loop keeps " +
                   std::to_string(before.levelLoopValue) + " levels from " +
                   std::to_string(before.restartLoopFrom));
    // Restored as a pair, because restartLoopFrom is only valid against its own levelLoopValue.
    // Everything else read from the stored text stays.
    levelLoopValue = before.levelLoopValue;
    restartLoopFrom = before.restartLoopFrom;
    return false;
}

void GameData::OnLoaded() {
    // Noted before the early return, so a repeated load refreshes the count without attaching a
    // second handler, which would run the reset twice.
    designedLevels_ = levelLoopValue; // as the designers' file gives it, before any stored text
    if (attached_) return;
    EventManager::ResetProgressData.Attach<&GameData::ResetData>(this);
    attached_ = true;
}

void GameData::OnUnloaded() {
    Detach();
}

// Reached from both OnUnloaded and the destructor; the flag makes the second call do nothing.
void GameData::Detach() {
    if (!attached_) return;
    EventManager::ResetProgressData.Detach<&GameData::ResetData>(this);
    attached_ = false;
}

// Built on the first call and shared afterwards. attached_ and designedLevels_ are not in it,
// being state of the loaded object and not of the record.
const np::RecordLayout& GameData::Layout() {
    static const np::RecordLayout layout = np::LayoutOf<GameData>()
                                               .Field("fakeLevelIndex", &GameData::fakeLevelIndex)
                                               .Field("realLevelIndex", &GameData::realLevelIndex)
                                               .Field("levelLoopValue", &GameData::levelLoopValue)
                                               .Field("restartLoopFrom", &GameData::restartLoopFrom)
                                               .Field("isAllLevelsPlayed", &GameData::isAllLevelsPlayed)
                                               .Field("finiteTutorial", &GameData::finiteTutorial)
                                               .Field("tutorialLevelCount", &GameData::tutorialLevelCount)
                                               .Field("totalMoneyAmount", &GameData::totalMoneyAmount)
                                               .Field("upgradeValues", &GameData::upgradeValues);
    return layout;
}

void GameData::Register(np::ComponentRegistry& registry) {
    registry.DataAsset<GameData>("GameData");
}

} // namespace game
