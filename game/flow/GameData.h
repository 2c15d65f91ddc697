#pragma once
// The game's progress record: one shared data asset for the whole run. It keeps the level counters that
// drive the level loop, the tutorial limits, the money and the upgrade entries, and answers the hub's
// ResetProgressData while it is loaded.
#include "engine/assets/DataAsset.h"
#include "engine/assets/Fields.h"
#include "game/flow/IncrementalIdleValues.h"

#include <cstdint>
#include <string>
#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class GameData : public np::DataAsset {
  public:
    GameData();
    GameData(const GameData& other);
    GameData& operator=(const GameData& other);
    ~GameData() override;

    int32_t fakeLevelIndex = 0;
    int32_t realLevelIndex = 0;
    int32_t levelLoopValue = 0;
    int32_t restartLoopFrom = 0;
    bool isAllLevelsPlayed = false;
    bool finiteTutorial = false;
    int32_t tutorialLevelCount = 0;
    int32_t totalMoneyAmount = 0;
    std::vector<IncrementalIdleValues> upgradeValues;

    void ResetData();
    void ResetIncrementalIdleData();

    const char* TypeName() const override { return "GameData"; }
    // The level loop divides by levelLoopValue and by levelLoopValue - restartLoopFrom.
    std::string Validate() const override;
    // After a stored text was read over `before`: loop values that the level loop could not use, or
    // that name more levels than the build holds, are given back their earlier values, with an error
    // in the log. False when it had to.
    bool KeepValidValues(const GameData& before);
    // The levels the build holds: the designers' levelLoopValue as their file gives it, within the
    // scenes of the running build list. 0 when neither is known.
    int32_t BuildLevels() const;

    static const np::RecordLayout& Layout();
    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnLoaded() override;
    void OnUnloaded() override;

  private:
    void Detach();
    bool attached_ = false;
    int32_t designedLevels_ = 0;
};

} // namespace game
