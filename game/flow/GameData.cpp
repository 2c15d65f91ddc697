#include "game/flow/GameData.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/flow/EventManager.h"
#include "game/flow/SaveManager.h"

namespace game {

GameData::GameData() {
    name = "GameData";
}

// A copy holds the values only; the hub stays attached to the loaded original alone.
GameData::GameData(const GameData& other) : np::DataAsset(other) { *this = other; }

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
    return *this;
}

// The hub would otherwise keep calling a record that no longer exists.
GameData::~GameData() {
    Detach();
}

void GameData::ResetData() {
    fakeLevelIndex = 0;
    realLevelIndex = 0;
    isAllLevelsPlayed = false;
    ResetIncrementalIdleData();
    totalMoneyAmount = 0;
    np::PreferenceStore::Active().DeleteAll();
    SaveManager::SaveGameData(*this);
}

void GameData::ResetIncrementalIdleData() {
    for (IncrementalIdleValues& v : upgradeValues) {
        v.currentUpgradeLevel = 0;
        v.totalUpgradeGainValue = 0;
        v.isMaximized = false;
    }
}

std::string GameData::Validate() const {
    if (levelLoopValue < 1)
        return "field \"levelLoopValue\": must be at least 1, is " + std::to_string(levelLoopValue);
    if (restartLoopFrom < 0 || restartLoopFrom >= levelLoopValue)
        return "field \"restartLoopFrom\": must be from 0 to levelLoopValue - 1 (" +
               std::to_string(levelLoopValue - 1) + "), is " + std::to_string(restartLoopFrom);
    return {};
}

void GameData::KeepValidValues(const GameData& before) {
    std::string problem = Validate();
    if (problem.empty()) return;
    np::Log::Error("Stored record \"" + DisplayString() + "\", " + problem + "; the loop keeps " +
                   std::to_string(before.levelLoopValue) + " levels from " +
                   std::to_string(before.restartLoopFrom));
    levelLoopValue = before.levelLoopValue;
    restartLoopFrom = before.restartLoopFrom;
}

void GameData::OnLoaded() {
    if (attached_) return;
    EventManager::ResetProgressData.Attach<&GameData::ResetData>(this);
    attached_ = true;
}

void GameData::OnUnloaded() {
    Detach();
}

void GameData::Detach() {
    if (!attached_) return;
    EventManager::ResetProgressData.Detach<&GameData::ResetData>(this);
    attached_ = false;
}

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
