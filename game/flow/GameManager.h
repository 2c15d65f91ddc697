#pragma once
// GameManager holds the state of the level being played: started, completed, and whether its win has
// been counted. It advances and saves the level counter once per won level, reports the level's
// start, completion and failure to analytics under the scene's name, and answers the hub's
// IsGameStarted and IsGameCompleted. A new one comes with every scene load.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "game/flow/GameData.h"
#include "game/services/Analytics.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class GameManager : public np::Component {
  public:
    np::AssetRef<GameData> gameData;
    bool _isProgress = false; // the level's win has advanced and saved the counter
    bool isGameCompleted = false;
    bool isGameStarted = false;
    SceneRef thisScene; // the scene that was active when the level started

    void LevelStarted();
    void SetWinGame();
    void SetLoseGame();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    bool AnswerIsGameCompleted() { return isGameCompleted; }
    bool AnswerIsGameStarted() { return isGameStarted; }
    void Report(ProgressionStatus status);
};

} // namespace game
