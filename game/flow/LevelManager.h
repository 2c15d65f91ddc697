#pragma once
// LevelManager decides which level scene is played and loads it. The progress is one growing counter
// of won levels; the scene is derived from it, straight through the sequence the first time and then
// round the tail that starts at restartLoopFrom. It also does the first-launch set-up, leaves the
// start-up scene (build index 0) for the current level, and answers OpenNextLevel and RestartLevel.
// Level index i is build index i + 1.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "game/flow/GameData.h"

#include <cstdint>

namespace np {
class ComponentRegistry;
}

namespace game {

class LevelManager : public np::Component {
  public:
    static constexpr const char* FIRST_LAUNCH_KEY = "FirstLaunch";

    np::AssetRef<GameData> gameData;
    bool _isLevelChanged = false; // this scene has started its one next-level load

    void LoadLevel();
    // The build index of the level to play, recomputed from the stored counter and saved.
    int32_t CalculateLevel();
    void LoadNextLevel();
    void ResetLevel();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

  private:
    GameData* Data(const char* doing);
};

} // namespace game
