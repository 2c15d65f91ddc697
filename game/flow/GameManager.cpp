#include "game/flow/GameManager.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/flow/LevelLoop.h"
#include "game/flow/SaveManager.h"
#include "game/services/Services.h"

#include <cstdint>

namespace game {

void GameManager::OnCreated() {
    Services::Analytics().Initialize();
}

void GameManager::OnEnabled() {
    EventManager::StartLevel.Attach<&GameManager::LevelStarted>(this);
    EventManager::SetWin.Attach<&GameManager::SetWinGame>(this);
    EventManager::SetLose.Attach<&GameManager::SetLoseGame>(this);
    EventManager::IsGameCompleted.Provide<&GameManager::AnswerIsGameCompleted>(this);
    EventManager::IsGameStarted.Provide<&GameManager::AnswerIsGameStarted>(this);
}

void GameManager::OnDisabled() {
    EventManager::StartLevel.Detach<&GameManager::LevelStarted>(this);
    EventManager::SetWin.Detach<&GameManager::SetWinGame>(this);
    EventManager::SetLose.Detach<&GameManager::SetLoseGame>(this);
}

void GameManager::LevelStarted() {
    isGameStarted = true;
    EventManager::OnGameStarted.Raise();
    thisScene = SceneRef::Of(np::Runtime::Get().ActiveScene());
    Report(ProgressionStatus::Start);
}

void GameManager::SetWinGame() {
    // The progress bar and the finish line may both declare the same win.
    if (_isProgress) return;
    // Marked before anything is raised, so that a handler raising SetWin again cannot count it twice.
    _isProgress = true;
    isGameCompleted = true;
    EventManager::OnGameCompleted.Raise();
    Report(ProgressionStatus::Complete);

    GameData* data = gameData.Get();
    if (!data) {
        np::Log::Error("GameManager on " + Object().Path() + ": no gameData; the win is not counted");
        return;
    }
    // Wrapping: a stored counter at the top of the range must not overflow.
    data->fakeLevelIndex = int32_t(uint32_t(data->fakeLevelIndex) + 1u);
    if (data->levelLoopValue == data->fakeLevelIndex) data->isAllLevelsPlayed = true;
    // The plain remainder: LevelManager folds it onto the repeating tail before it loads a level.
    data->realLevelIndex = LoopedLevelIndex(*data, false, "GameManager");
    SaveManager::SaveGameData(*data);
}

void GameManager::SetLoseGame() {
    isGameCompleted = true;
    EventManager::OnGameCompleted.Raise();
    Report(ProgressionStatus::Fail);
}

void GameManager::Report(ProgressionStatus status) {
    const std::string name = status == ProgressionStatus::Start
                                 ? thisScene.name
                                 : ProgressionSceneName(thisScene, status, "GameManager");
    Services::Analytics().NewProgressionEvent(status, name);
}

void GameManager::Register(np::ComponentRegistry& registry) {
    registry.Component<GameManager>("GameManager")
        .Field("gameData", &GameManager::gameData)
        .Field("_isProgress", &GameManager::_isProgress)
        .Field("isGameCompleted", &GameManager::isGameCompleted)
        .Field("isGameStarted", &GameManager::isGameStarted)
        .Call<&GameManager::LevelStarted>("LevelStarted")
        .Call<&GameManager::SetWinGame>("SetWinGame")
        .Call<&GameManager::SetLoseGame>("SetLoseGame");
}

} // namespace game
