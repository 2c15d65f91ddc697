#pragma once
// AnalyticManager reports the start, completion and failure of every level to the analytics service,
// named "Level " and the active scene's build index: the level's place in the scene sequence, not the
// number the player sees. Every raise reports; there is no once-only guard.
#include "engine/core/Component.h"
#include "game/services/Analytics.h"

namespace game {

class AnalyticManager : public np::Component {
  public:
    SceneRef thisScene; // the scene that was active at the last report

    void LevelStarted();
    void LevelWin();
    void LevelFail();

  protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    void Report(ProgressionStatus status);
    bool startedInScene_ = false; // a StartLevel has been heard since the scene was built
};

} // namespace game
