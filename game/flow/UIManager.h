#pragma once
// UIManager runs a level's screen-space panels: start, in-game, tutorial, pause, win and fail, and the
// heads-up display with the level number, a progress bar, or both. It arranges them when the level is
// created, follows the level's events, pauses and resumes game time, and wins the level itself when
// the progress bar fills (0.99 counts as full).
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "game/flow/GameData.h"
#include "game/flow/UIPanels.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class UIManager : public np::Component {
  public:
    static constexpr float PROGRESS_FULL = 0.99f;
    static constexpr float PANEL_FADE_SECONDS = 1;

    np::AssetRef<GameData> gameData;
    np::Handle<np::SceneObject> startPanel;
    np::Handle<np::SceneObject> gamePanel;
    np::Handle<np::SceneObject> tutorialPanel;
    np::Handle<np::SceneObject> pausePanel;
    np::Handle<np::SceneObject> winPanel;  // carries a FadingGroup
    np::Handle<np::SceneObject> failPanel; // carries a FadingGroup
    float winPanelDelay = 0;
    float failPanelDelay = 0;
    bool isShowProgress = false;
    InGamePanelTypes inGamePanelType = InGamePanelTypes::OnlyLevel;
    OnlyLevelPanel levelPanel;
    ProgressPanel progressPanel;
    TutorialTypes tutorialType = TutorialTypes::Swerve;
    TutorialTimeTypes tutorialTimeType = TutorialTimeTypes::Infinite;
    float tutorialTime = 0;
    std::vector<TutorialPanels> tutorialPanels;
    bool isIncrementalIdle = false;
    np::Handle<np::SceneObject> isIncrementalIdlePanel;
    bool _isProgress = false; // the progress bar has been seen full

    void ArrangeFirstAppearance();
    void ShowTutorialPanel();
    void CloseAllPanels();
    void SetStartLevel();
    void ShowWinPanel();
    void ShowFailPanel();
    void SwitchPausePanel();
    void ChangeProgressBarFillAmount(float value);
    // Waits closeTime seconds of game time, then hides the panel. Run it through StartRoutine with this
    // UIManager as the owner, so that it ends unfinished with it.
    static np::RoutineFn TutorialPanelCloseRoutine(float closeTime,
                                                   np::Handle<np::SceneObject> _tutorialPanel);

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDesignerArrange() override;

  private:
    void ShowLevelNumber(int64_t shownLevel);
    void ShowProgress(int64_t shownLevel);
    void ShowEndPanel(const np::Handle<np::SceneObject>& panel, float delay, const char* field);
    void StartPendingClose();

    // A routine cannot run before its owner is enabled, so the close asked for at creation starts at
    // the enable that follows it.
    bool closePending_ = false;
    float closeTime_ = 0;
    np::Handle<np::SceneObject> closePanel_;
};

} // namespace game
