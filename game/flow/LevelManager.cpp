#include "game/flow/LevelManager.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/tween/Tween.h"
#include "game/flow/EventManager.h"
#include "game/flow/LevelLoop.h"
#include "game/flow/SaveManager.h"

#include <algorithm>

namespace game {

void LevelManager::OnEnabled() {
    EventManager::RestartLevel.Attach<&LevelManager::ResetLevel>(this);
    EventManager::OpenNextLevel.Attach<&LevelManager::LoadNextLevel>(this);
}

void LevelManager::OnDisabled() {
    EventManager::RestartLevel.Detach<&LevelManager::ResetLevel>(this);
    EventManager::OpenNextLevel.Detach<&LevelManager::LoadNextLevel>(this);
}

GameData* LevelManager::Data(const char* doing) {
    GameData* data = gameData.Get();
    if (!data) np::Log::Error("LevelManager on " + Object().Path() + ": no gameData; cannot " + doing);
    return data;
}

void LevelManager::OnFirstFrame() {
    GameData* data = Data("start the game");
    if (!data) return;
    np::PreferenceStore& store = np::PreferenceStore::Active();
    if (!store.HasKey(FIRST_LAUNCH_KEY)) {
        // One batch: a kill in the middle must not leave half a set-up.
        np::PreferenceStore::Batch batch(store);
        store.DeleteAll();
        store.SetInt(FIRST_LAUNCH_KEY, 1);
        data->fakeLevelIndex = 0;
        data->realLevelIndex = 0;
        data->ResetIncrementalIdleData();
        data->totalMoneyAmount = 0;
        SaveManager::SaveGameData(*data);
    }
    SaveManager::LoadGameData(*data);
    if (np::Runtime::Get().ActiveScene().BuildIndex() == 0) LoadLevel();
}

int32_t LevelManager::CalculateLevel() {
    GameData* data = Data("choose a level");
    if (!data) return 1;
    SaveManager::LoadGameData(*data);
    data->realLevelIndex = LoopedLevelIndex(*data, data->isAllLevelsPlayed, "LevelManager");
    SaveManager::SaveGameData(*data);
    return data->realLevelIndex + 1;
}

void LevelManager::LoadLevel() {
    np::Runtime::Get().LoadScene(CalculateLevel());
}

void LevelManager::LoadNextLevel() {
    // Every raise until the new scene replaces this one would otherwise recompute and load again.
    if (_isLevelChanged) return;
    _isLevelChanged = true;
    np::tween::KillAll(false);
    np::Runtime::Get().LoadScene(CalculateLevel());
}

void LevelManager::ResetLevel() {
    np::tween::KillAll(false);
    GameData* data = Data("restart the level");
    if (!data) return;
    // A scene outside the level sequence (the framework's runner and joystick levels, started at their
    // own build index) is restarted as itself: the record's level is not the one being played.
    np::Runtime& rt = np::Runtime::Get();
    const int32_t active = rt.ActiveScene().BuildIndex();
    if (active > std::max(data->levelLoopValue, int32_t(1))) {
        rt.LoadScene(active);
        return;
    }
    // As the record holds it now: a restart neither reloads nor recomputes the counter.
    int32_t index = data->realLevelIndex;
    if (index < 0 || index >= std::max(data->levelLoopValue, int32_t(1))) {
        np::Log::Error("LevelManager: record \"" + data->DisplayString() + "\", field \"realLevelIndex\": " +
                       std::to_string(index) + " names no level; restarting the first level");
        index = 0;
    }
    np::Runtime::Get().LoadScene(index + 1);
}

void LevelManager::Register(np::ComponentRegistry& registry) {
    registry.Component<LevelManager>("LevelManager")
        .Field("gameData", &LevelManager::gameData)
        .Field("_isLevelChanged", &LevelManager::_isLevelChanged)
        .Call<&LevelManager::LoadLevel>("LoadLevel")
        .Call<&LevelManager::LoadNextLevel>("LoadNextLevel")
        .Call<&LevelManager::ResetLevel>("ResetLevel");
}

} // namespace game
