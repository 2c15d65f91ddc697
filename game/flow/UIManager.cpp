/*
 * Drives the level's panels from hub events. On creation it sets time running, fills in the level
 * number or progress bar and opens the tutorial that matches tutorialType; from then on the
 * handlers attached in OnEnabled change the panels. Progress makes a round trip: a
 * ProgressBarController added to this object raises the fraction through the hub, it comes back as
 * a fill amount, and a full bar can raise SetWin. The tutorial's timed close is prepared during
 * creation but may have to wait for OnEnabled, so closePending_, closeTime_ and closePanel_ carry
 * it between the two.
 */
#include "game/flow/UIManager.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/FadingGroup.h"
#include "game/flow/EventManager.h"
#include "game/flow/ProgressBarController.h"

#include <string>

namespace game {

namespace {
// An empty handle is skipped without a message, here and in the two helpers below, so a scene may
// leave out panels, labels and images it does not use.
void SetActive(const np::Handle<np::SceneObject>& object, bool active) {
    if (np::SceneObject* o = object.Get()) o->SetActive(active);
}
void SetText(const np::Handle<np::TextLabel>& label, const std::string& text) {
    if (np::TextLabel* l = label.Get()) l->text = text;
}
void SetFill(const np::Handle<np::UIImage>& image, float amount) {
    if (np::UIImage* i = image.Get()) i->SetFillAmount(amount);
}
} // namespace

void UIManager::OnCreated() {
    // Whatever an earlier level's pause left behind, a new level runs.
    Object().GetRuntime().time.timeScale = 1;
    ArrangeFirstAppearance();
    // The outer panel opens whatever the tutorial choice above came to; only the chosen entry's
    // own panel depends on the type and the level count.
    ShowTutorialPanel();
}

void UIManager::OnEnabled() {
    EventManager::StartLevel.Attach<&UIManager::SetStartLevel>(this);
    EventManager::SetWin.Attach<&UIManager::ShowWinPanel>(this);
    EventManager::SetLose.Attach<&UIManager::ShowFailPanel>(this);
    EventManager::SwitchPauseLevel.Attach<&UIManager::SwitchPausePanel>(this);
    EventManager::ChangeProgressBarFillAmount.Attach<&UIManager::ChangeProgressBarFillAmount>(this);
    // Picks up a close that ArrangeFirstAppearance prepared before this component was enabled.
    StartPendingClose();
}

// Called from both OnEnabled and ArrangeFirstAppearance. Clearing the flag before the start means
// one prepared close starts one routine, whichever call comes first.
void UIManager::StartPendingClose() {
    if (!closePending_) return;
    closePending_ = false;
    Object().GetRuntime().StartRoutine(*this, TutorialPanelCloseRoutine(closeTime_, closePanel_));
}

// Mirrors OnEnabled: the hub is given this object's pointer there, so a handler added to that list
// needs its Detach here.
void UIManager::OnDisabled() {
    EventManager::StartLevel.Detach<&UIManager::SetStartLevel>(this);
    EventManager::SetWin.Detach<&UIManager::ShowWinPanel>(this);
    EventManager::SetLose.Detach<&UIManager::ShowFailPanel>(this);
    EventManager::SwitchPauseLevel.Detach<&UIManager::SwitchPausePanel>(this);
    EventManager::ChangeProgressBarFillAmount.Detach<&UIManager::ChangeProgressBarFillAmount>(this);
    // A close that never got to start ends with the rest of the owner's routines.
    closePending_ = false;
}

// Two independent steps: the level display, then the tutorial. Without gameData the counter is
// taken as 0 and the tutorial has no level limit.
void UIManager::ArrangeFirstAppearance() {
    const GameData* data = gameData.Get();
    if (!data) np::Log::Error("UIManager on " + Object().Path() + ": no gameData; showing level 1");
    const int32_t fake = data ? data->fakeLevelIndex : 0;
    // Shown as 64-bit numbers: a counter at the top of the range still reads as one more.
    const int64_t shown = int64_t(fake) + 1;

    if (isShowProgress) {
        switch (inGamePanelType) {
        case InGamePanelTypes::OnlyLevel:
            ShowLevelNumber(shown);
            break;
        case InGamePanelTypes::ProgressBar:
            ShowProgress(shown);
            break;
        case InGamePanelTypes::Both:
            ShowLevelNumber(shown);
            ShowProgress(shown);
            break;
        }
    }

    // The counter starts at 0, so a tutorialLevelCount of 3 lets the tutorial through for counters
    // 0, 1 and 2, shown as levels 1 to 3.
    if (data && data->finiteTutorial && fake >= data->tutorialLevelCount) return;
    const TutorialPanels* chosen = nullptr;
    // The first entry of the wanted type wins; later duplicates are ignored.
    for (const TutorialPanels& entry : tutorialPanels) {
        if (entry.panelName == tutorialType) {
            chosen = &entry;
            break;
        }
    }
    if (!chosen) return;
    SetActive(chosen->panelGameObject, true);
    SetActive(tutorialPanel, true);
    if (tutorialTimeType == TutorialTimeTypes::Time) {
        closePending_ = true;
        closeTime_ = tutorialTime;
        closePanel_ = chosen->panelGameObject;
        // During creation the component may not be enabled yet, and OnEnabled then starts the
        // close. When this method is called by name later, OnEnabled has already run, so it must
        // start here.
        if (IsActiveAndEnabled()) StartPendingClose();
    }
}

void UIManager::ShowLevelNumber(int64_t shownLevel) {
    SetActive(levelPanel.panel, true);
    SetText(levelPanel.currentLevel, "Lvl " + std::to_string(shownLevel));
}

// Adding the controller here means that the OnlyLevel layout does not start one. A counter of 4
// arrives as 5 and labels the bar 5 and 6; both fills stay at 0 until the first fraction is
// raised.
void UIManager::ShowProgress(int64_t shownLevel) {
    Object().AddComponent<ProgressBarController>();
    SetActive(progressPanel.panel, true);
    SetText(progressPanel.currentLevel, std::to_string(shownLevel));
    SetText(progressPanel.nextLevel, std::to_string(shownLevel + 1));
    SetFill(progressPanel.fillImage1, 0);
    SetFill(progressPanel.fillImage2, 0);
}

void UIManager::ShowTutorialPanel() {
    SetActive(tutorialPanel, true);
}

// Leaves the level and progress panels as they are, and does not touch the time scale: hiding the
// pause panel this way does not resume the level.
void UIManager::CloseAllPanels() {
    SetActive(startPanel, false);
    SetActive(gamePanel, false);
    SetActive(pausePanel, false);
    SetActive(tutorialPanel, false);
    SetActive(winPanel, false);
    SetActive(failPanel, false);
}

void UIManager::SetStartLevel() {
    SetActive(startPanel, false);
    SetActive(tutorialPanel, false);
}

void UIManager::ShowWinPanel() {
    ShowEndPanel(winPanel, winPanelDelay, "winPanel");
}

void UIManager::ShowFailPanel() {
    ShowEndPanel(failPanel, failPanelDelay, "failPanel");
}

// The panel becomes active at once and `delay` holds back only the fade, which starts from the
// opacity the group already has. The other panels close even when this one is missing. `field`
// serves only the warning.
void UIManager::ShowEndPanel(const np::Handle<np::SceneObject>& panel, float delay, const char* field) {
    CloseAllPanels();
    np::SceneObject* o = panel.Get();
    if (!o) return;
    o->SetActive(true);
    np::FadingGroup* group = o->GetComponent<np::FadingGroup>();
    if (!group) {
        np::Log::Warning("UIManager on " + Object().Path() + ": " + field + " \"" + o->Path() +
                         "\" has no FadingGroup; shown without a fade");
        return;
    }
    // On real time: a win that comes while the level is paused must still show its panel, since the
    // pause panel that could resume the level has just been closed.
    np::tween::Fade(*group, 1, PANEL_FADE_SECONDS).WithDelay(delay).Unscaled();
}

void UIManager::SwitchPausePanel() {
    np::Time& time = Object().GetRuntime().time;
    np::SceneObject* panel = pausePanel.Get();
    // Without a panel the time scale alone says whether the level is paused, so a second press still
    // resumes it.
    const bool paused = panel ? panel->ActiveSelf() : time.timeScale == 0;
    if (panel) panel->SetActive(!paused);
    // Resuming sets the scale to 1, not to whatever it was before the pause.
    time.timeScale = paused ? 1.0f : 0.0f;
}

// The fraction arrives every frame, so _isProgress latches the first full bar; without it SetWin
// would be raised again on each later frame.
void UIManager::ChangeProgressBarFillAmount(float value) {
    if (_isProgress || inGamePanelType == InGamePanelTypes::OnlyLevel) return;
    SetFill(progressPanel.fillImage1, value);
    SetFill(progressPanel.fillImage2, value);
    // The test uses the amount the image holds after the call, not the raw value. A NaN fails
    // every comparison, so left as it is it would pass for a full bar; it counts as 0 instead.
    const np::UIImage* first = progressPanel.fillImage1.Get();
    // Without a first image the value itself, as that image would have stored it.
    const float fill = first ? first->fillAmount : (value == value ? value : 0.0f);
    if (fill < PROGRESS_FULL) return;
    // Set before the raise, so a fraction raised from inside a SetWin handler is turned away.
    // Without isProgressWinTrigger the bar still stops at full, but declares no win.
    _isProgress = true;
    if (progressPanel.isProgressWinTrigger) EventManager::SetWin.Raise();
}

// The returned function is called twice: first it asks to wait closeTime seconds, then it hides
// the panel and ends. `waited` lives in the mutable lambda and so survives between the calls; the
// handle lets a panel destroyed meanwhile be skipped.
np::RoutineFn UIManager::TutorialPanelCloseRoutine(float closeTime,
                                                   np::Handle<np::SceneObject> _tutorialPanel) {
    bool waited = false;
    return [closeTime, _tutorialPanel, waited]() mutable -> np::Wait {
        if (!waited) {
            waited = true;
            return np::Wait::Seconds(closeTime);
        }
        SetActive(_tutorialPanel, false);
        return np::Wait::Done();
    };
}

// Switches both panels off before turning on the chosen ones, so a changed inGamePanelType leaves
// no earlier choice showing. Unlike ArrangeFirstAppearance it writes no text and adds no
// controller.
void UIManager::OnDesignerArrange() {
    SetActive(levelPanel.panel, false);
    SetActive(progressPanel.panel, false);
    if (isShowProgress) {
        switch (inGamePanelType) {
        case InGamePanelTypes::Both:
            SetActive(levelPanel.panel, true);
            SetActive(progressPanel.panel, true);
            break;
        case InGamePanelTypes::ProgressBar:
            SetActive(progressPanel.panel, true);
            break;
        case InGamePanelTypes::OnlyLevel:
            SetActive(levelPanel.panel, true);
            break;
        }
        switch (progressPanel.progressBarType) {
        case ProgressBarTypes::OnlyFillBar:
            SetActive(progressPanel.levelToLevelBar, false);
            SetActive(progressPanel.onlyFillBar, true);
            break;
        case ProgressBarTypes::LevelToLevel:
            SetActive(progressPanel.levelToLevelBar, true);
            SetActive(progressPanel.onlyFillBar, false);
            break;
        // A number outside the enum is reported and both bars keep their present state.
        default:
            np::Log::Error("UIManager on " + Object().Path() + ": field \"progressPanel.progressBarType\": " +
                           std::to_string(int32_t(progressPanel.progressBarType)) +
                           " is out of range (LevelToLevel or OnlyFillBar)");
            break;
        }
    } else {
        SetActive(progressPanel.levelToLevelBar, false);
        SetActive(progressPanel.onlyFillBar, false);
    }
    if (np::SceneObject* panel = isIncrementalIdlePanel.Get()) panel->SetActive(isIncrementalIdle);
}

// The quoted names are what designer data refers to, so renaming one cuts off the data that uses
// it. The closePending_ group is not listed, being set only while the level runs.
void UIManager::Register(np::ComponentRegistry& registry) {
    RegisterUIPanelTypes(registry);
    registry.Component<UIManager>("UIManager")
        .Field("gameData", &UIManager::gameData)
        .Field("startPanel", &UIManager::startPanel)
        .Field("gamePanel", &UIManager::gamePanel)
        .Field("tutorialPanel", &UIManager::tutorialPanel)
        .Field("pausePanel", &UIManager::pausePanel)
        .Field("winPanel", &UIManager::winPanel)
        .Field("failPanel", &UIManager::failPanel)
        .Field("winPanelDelay", &UIManager::winPanelDelay)
        .Field("failPanelDelay", &UIManager::failPanelDelay)
        .Field("isShowProgress", &UIManager::isShowProgress)
        .Field("inGamePanelType", &UIManager::inGamePanelType)
        .Field("levelPanel", &UIManager::levelPanel)
        .Field("progressPanel", &UIManager::progressPanel)
        .Field("tutorialType", &UIManager::tutorialType)
        .Field("tutorialTimeType", &UIManager::tutorialTimeType)
        .Field("tutorialTime", &UIManager::tutorialTime)
        .Field("tutorialPanels", &UIManager::tutorialPanels)
        .Field("isIncrementalIdle", &UIManager::isIncrementalIdle)
        .Field("isIncrementalIdlePanel", &UIManager::isIncrementalIdlePanel)
        .Field("_isProgress", &UIManager::_isProgress)
        .Call<&UIManager::ArrangeFirstAppearance>("ArrangeFirstAppearance")
        .Call<&UIManager::ShowTutorialPanel>("ShowTutorialPanel")
        .Call<&UIManager::CloseAllPanels>("CloseAllPanels")
        .Call<&UIManager::SetStartLevel>("SetStartLevel")
        .Call<&UIManager::ShowWinPanel>("ShowWinPanel")
        .Call<&UIManager::ShowFailPanel>("ShowFailPanel")
        .Call<&UIManager::SwitchPausePanel>("SwitchPausePanel")
        .Call<&UIManager::ChangeProgressBarFillAmount>("ChangeProgressBarFillAmount");
}

} // namespace game
