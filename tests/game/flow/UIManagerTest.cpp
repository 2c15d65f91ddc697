// UIManager in a level scene: what it shows at creation, the level texts, the progress bar and its
// win, pause, the end panels' fades, the tutorial's close routine, and the designer arrangement.
#include "game/flow/UIManager.h"
#include "engine/ui/UI.h"
#include "game/flow/ProgressBarController.h"
#include "tests/game/flow/FlowFixture.h"

#include <stdexcept>

using namespace game;

namespace {

// Loads a level scene with the panels UIManager refers to, then raises events and reads back which
// objects are active, their texts, fills and alpha. UIManager arranges its panels while the scene
// comes up, so GameData, designer mode and the component's fields must be set before Load.
// CountWin counts the wins, including those UIManager raises itself. A Step lasts a tenth of a
// second and Load takes one, so the timed tests turn delays into frame counts.
int g_wins = 0;
void CountWin() {
    ++g_wins;
}

struct UIPanelsTest : FlowFixture {
    void SetUp() override {
        FlowFixture::SetUp();
        g_wins = 0;
    }
    // One level scene: every panel of the UIManager, with `fields` added to its component.
    void Load(const std::string& fields, bool refused = false) {
        // The fill images start at 0.25 and the level label at "?", so an untouched value can be
        // told from one that UIManager wrote. The extra fields come last and open with their own
        // comma; a test that gives progressPanel again repeats the references it needs.
        AddScene("Level", R"(
        {"id": "start", "name": "Start"}, {"id": "game", "name": "Game"},
        {"id": "tutorial", "name": "Tutorial", "active": false, "children": [
            {"id": "tap", "name": "Tap", "active": false}, {"id": "draw", "name": "Draw", "active": false}]},
        {"id": "pause", "name": "Pause", "active": false},
        {"id": "win", "name": "Win", "active": false, "components": [{"type": "FadingGroup", "alpha": 0}]},
        {"id": "fail", "name": "Fail", "active": false, "components": [{"type": "FadingGroup", "alpha": 0}]},
        {"id": "levelPanel", "name": "LevelPanel", "active": false, "children": [
            {"id": "levelLabel", "name": "LevelLabel", "components": [{"type": "TextLabel", "text": "?"}]}]},
        {"id": "progress", "name": "Progress", "active": false, "children": [
            {"id": "current", "name": "Current", "components": [{"type": "TextLabel"}]},
            {"id": "next", "name": "Next", "components": [{"type": "TextLabel"}]},
            {"id": "fill1", "name": "Fill1", "components": [{"type": "UIImage", "fillAmount": 0.25}]},
            {"id": "fill2", "name": "Fill2", "components": [{"type": "UIImage", "fillAmount": 0.25}]},
            {"id": "l2l", "name": "LevelToLevel", "active": false}, {"id": "fillOnly", "name": "FillOnly"}]},
        {"id": "idle", "name": "Idle"},
        {"id": "ui", "name": "UI", "components": [{"type": "UIManager", "gameData": {"asset": "GameData"},
            "startPanel": {"ref": "start"}, "gamePanel": {"ref": "game"}, "tutorialPanel": {"ref": "tutorial"},
            "pausePanel": {"ref": "pause"}, "winPanel": {"ref": "win"}, "failPanel": {"ref": "fail"},
            "levelPanel": {"panel": {"ref": "levelPanel"}, "currentLevel": {"ref": "levelLabel"}},
            "progressPanel": {"panel": {"ref": "progress"}, "currentLevel": {"ref": "current"},
                "nextLevel": {"ref": "next"}, "fillImage1": {"ref": "fill1"}, "fillImage2": {"ref": "fill2"},
                "levelToLevelBar": {"ref": "l2l"}, "onlyFillBar": {"ref": "fillOnly"}},
            "tutorialPanels": [{"panelName": "Tap", "panelGameObject": {"ref": "tap"}},
                               {"panelName": "Draw", "panelGameObject": {"ref": "draw"}}],
            "isIncrementalIdlePanel": {"ref": "idle"})" +
                              fields + "}]}");
        rt.LoadScene(int(scenes.size()) - 1);
        Step();
        ui = rt.FindComponent<UIManager>();
        if (refused) return;
        ASSERT_NE(ui, nullptr) << FirstProblem();
        EventManager::SetWin.Attach(&CountWin);
    }
    // ActiveSelf is the object's own flag and says nothing of its parents, so a child can read
    // active under a hidden panel. The list holds inactive objects too, which the checks for
    // hidden panels rely on.
    bool Active(const char* name) {
        for (np::SceneObject* o : rt.Objects())
            if (o->name == name) return o->ActiveSelf();
        ADD_FAILURE() << "no object " << name;
        return false;
    }
    np::SceneObject& Obj(const char* name) {
        for (np::SceneObject* o : rt.Objects())
            if (o->name == name) return *o;
        // A reference can't stand for a missing object, so a wrong name ends the test with an
        // exception, where Active adds a failure and goes on.
        throw std::runtime_error(name);
    }
    std::string Text(const char* name) { return Obj(name).GetComponent<np::TextLabel>()->text; }
    float Fill(const char* name) { return Obj(name).GetComponent<np::UIImage>()->fillAmount; }
    float Alpha(const char* name) { return Obj(name).GetComponent<np::FadingGroup>()->alpha; }

    UIManager* ui = nullptr;
};

} // namespace

TEST_F(UIPanelsTest, BothDisplaysShowTheLevelNumberAndTheEmptyBarToTheNext) {
    // The counter starts at 0 while the shown number starts at 1, so 11 reads as level 12, with 13
    // to come.
    Data().fakeLevelIndex = 11;
    Load(R"(, "isShowProgress": true, "inGamePanelType": "Both")");
    EXPECT_TRUE(Active("LevelPanel"));
    EXPECT_EQ(Text("LevelLabel"), "Lvl 12");
    EXPECT_TRUE(Active("Progress"));
    EXPECT_EQ(Text("Current"), "12");
    EXPECT_EQ(Text("Next"), "13");
    EXPECT_EQ(Fill("Fill1"), 0);
    EXPECT_EQ(Fill("Fill2"), 0);
    // The scene does not list this component: UIManager adds it when the bar is to be shown.
    EXPECT_NE(Obj("UI").GetComponent<ProgressBarController>(), nullptr);
}

TEST_F(UIPanelsTest, EachInGameTypeShowsItsDisplaysOnly) {
    struct Case {
        const char* fields;
        bool level, progress;
    } cases[] = {
        {R"(, "isShowProgress": true, "inGamePanelType": "OnlyLevel")", true, false},
        {R"(, "isShowProgress": true, "inGamePanelType": "ProgressBar")", false, true},
        {R"(, "isShowProgress": false, "inGamePanelType": "Both")", false, false},
    };
    for (const Case& c : cases) {
        // Load opens the last scene in the list, so clearing the list makes the new one index 0.
        // The events are cleared after each case because CountWin would otherwise stay attached
        // when the next Load attaches it again.
        scenes.clear();
        Load(c.fields);
        EXPECT_EQ(Active("LevelPanel"), c.level) << c.fields;
        EXPECT_EQ(Active("Progress"), c.progress) << c.fields;
        EXPECT_EQ(Obj("UI").GetComponent<ProgressBarController>() != nullptr, c.progress) << c.fields;
        EventManager::Clear();
    }
}

TEST_F(UIPanelsTest, AFillOfAlmostOneWinsOnceAndThenTheBarStays) {
    Load(R"(, "isShowProgress": true, "inGamePanelType": "ProgressBar")");
    // The scene has no Player or FinishLine, so ProgressBarController raises nothing and these
    // raises are the only ones. 0.995 is taken as full: it still goes into the bar and raises the
    // win, after which 1.0 changes nothing.
    EventManager::ChangeProgressBarFillAmount.Raise(0.5f);
    EXPECT_EQ(Fill("Fill1"), 0.5f);
    EXPECT_EQ(Fill("Fill2"), 0.5f);
    EXPECT_EQ(g_wins, 0);
    EventManager::ChangeProgressBarFillAmount.Raise(0.995f);
    EXPECT_EQ(g_wins, 1);
    EXPECT_TRUE(ui->_isProgress);
    EventManager::ChangeProgressBarFillAmount.Raise(1.0f);
    EXPECT_EQ(Fill("Fill1"), 0.995f);
    EXPECT_EQ(g_wins, 1);
    EXPECT_TRUE(Active("Win")) << "the UIManager's own raise shows the win panel";
}

TEST_F(UIPanelsTest, AFullBarWithoutTheWinTriggerOnlyStops) {
    Load(R"(, "inGamePanelType": "Both", "progressPanel": {"isProgressWinTrigger": false,
             "fillImage1": {"ref": "fill1"}, "fillImage2": {"ref": "fill2"}})");
    // 0.99 already counts as full, so the bar takes it and then ignores 0.3, with no win raised.
    EventManager::ChangeProgressBarFillAmount.Raise(0.99f);
    EventManager::ChangeProgressBarFillAmount.Raise(0.3f);
    EXPECT_EQ(g_wins, 0);
    EXPECT_EQ(Fill("Fill2"), 0.99f) << "filled although the display is not shown";
}

TEST_F(UIPanelsTest, OnlyTheLevelNumberIgnoresTheBar) {
    Load(R"(, "isShowProgress": true, "inGamePanelType": "OnlyLevel")");
    EventManager::ChangeProgressBarFillAmount.Raise(1.0f);
    EXPECT_EQ(Fill("Fill1"), 0.25f);
    EXPECT_EQ(g_wins, 0);
}

TEST_F(UIPanelsTest, PauseTogglesThePanelAndTheTimeScale) {
    rt.time.timeScale = 0; // left behind by a pause in the last level
    Load("");
    EXPECT_EQ(rt.time.timeScale, 1) << "a new level runs";
    EventManager::SwitchPauseLevel.Raise();
    EXPECT_TRUE(Active("Pause"));
    EXPECT_EQ(rt.time.timeScale, 0);
    EventManager::SwitchPauseLevel.Raise();
    EXPECT_FALSE(Active("Pause"));
    EXPECT_EQ(rt.time.timeScale, 1);
}

TEST_F(UIPanelsTest, AWinWhilePausedClosesEveryPanelButTheWinAndKeepsTimeStopped) {
    Load(R"(, "winPanelDelay": 0.5)");
    EventManager::SwitchPauseLevel.Raise();
    EventManager::SetWin.Raise();
    for (const char* hidden : {"Start", "Game", "Pause", "Tutorial", "Fail"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_TRUE(Active("Win"));
    EXPECT_EQ(rt.time.timeScale, 0);
    // The time scale is 0 throughout these 1.6 s, which hold the 0.5 s delay and the whole fade.
    Step(16);
    EXPECT_EQ(Alpha("Win"), 1) << "the fade runs on real time, or the win would stay unseen";
}

TEST_F(UIPanelsTest, TheEndPanelsFadeInAfterTheirDelay) {
    Load(R"(, "winPanelDelay": 0.5, "failPanelDelay": 0)");
    EventManager::SetWin.Raise();
    // After 0.4 s the 0.5 s delay still runs, at 1.2 s the fade is under way, and by 1.7 s it is
    // done. The fail panel has no delay, so 1.2 s are enough for it.
    Step(4);
    EXPECT_EQ(Alpha("Win"), 0) << "still in its delay";
    Step(8);
    EXPECT_GT(Alpha("Win"), 0);
    EXPECT_LT(Alpha("Win"), 1);
    Step(5);
    EXPECT_EQ(Alpha("Win"), 1);

    EventManager::SetLose.Raise();
    EXPECT_FALSE(Active("Win"));
    EXPECT_TRUE(Active("Fail"));
    Step(12);
    EXPECT_EQ(Alpha("Fail"), 1);
}

TEST_F(UIPanelsTest, TheTutorialPanelClosesAfterThreeSecondsOfUnpausedGameTime) {
    Load(R"(, "tutorialType": "Draw", "tutorialTimeType": "Time", "tutorialTime": 3)");
    EXPECT_TRUE(Active("Tutorial"));
    EXPECT_TRUE(Active("Draw"));
    EXPECT_FALSE(Active("Tap"));
    Step(19); // 2 s since creation
    EXPECT_TRUE(Active("Draw"));
    EventManager::SwitchPauseLevel.Raise();
    // The pause lasts 4 s, longer than the whole tutorial time, yet adds nothing: 5 frames after
    // it the routine stands at 2.5 s, and 8 more bring it to 3.3 s, past the 3 s at which the
    // panel closes.
    Step(40);
    EXPECT_TRUE(Active("Draw")) << "a pause holds the routine";
    EventManager::SwitchPauseLevel.Raise();
    Step(5);
    EXPECT_TRUE(Active("Draw"));
    Step(8);
    EXPECT_FALSE(Active("Draw"));
    EXPECT_TRUE(Active("Tutorial")) << "the container stays until StartLevel";
    EventManager::StartLevel.Raise();
    EXPECT_FALSE(Active("Tutorial"));
    EXPECT_FALSE(Active("Start"));
}

TEST_F(UIPanelsTest, TheCloseRoutineEndsWithItsOwner) {
    Load(R"(, "tutorialType": "Tap", "tutorialTimeType": "Time", "tutorialTime": 1)");
    ASSERT_TRUE(Active("Tap"));
    // Off and on again with no frame between: 2 s later, twice the tutorial time, the panel is
    // still open, and the count of 0 shows that the routine is gone and not just held.
    Obj("UI").SetActive(false);
    Obj("UI").SetActive(true);
    Step(20);
    EXPECT_TRUE(Active("Tap")) << "a deactivated owner ends the routine for good";
    EXPECT_EQ(rt.RoutineCount(), 0u);
}

TEST_F(UIPanelsTest, WhichTutorialPanelShows) {
    // The counter is zero-based, so 0 and 1 are the two tutorial levels and 2 is the first past
    // them.
    struct Case {
        int32_t fake;
        const char* type;
        bool tap, draw;
    } cases[] = {
        {1, "Tap", true, false},   // within the two tutorial levels
        {2, "Tap", false, false},  // finite tutorial: past its levels
        {0, "Drag", false, false}, // no panel for this tutorial
        {0, "Draw", false, true},
    };
    for (const Case& c : cases) {
        scenes.clear();
        Data().fakeLevelIndex = c.fake;
        Load(std::string(R"(, "tutorialType": ")") + c.type + "\"");
        EXPECT_EQ(Active("Tap"), c.tap) << c.fake << " " << c.type;
        EXPECT_EQ(Active("Draw"), c.draw) << c.fake << " " << c.type;
        EXPECT_TRUE(Active("Tutorial")) << "the container is shown in every case";
        EventManager::Clear();
    }
}

TEST_F(UIPanelsTest, TheDesignerArrangementRunsInDesignerModeOnly) {
    // Outside designer mode FillOnly and Idle keep the active flags of the scene, whatever the
    // fields say. In designer mode the bar type picks one of the two bars: the third case leaves
    // it at LevelToLevel, whose own flag is set although Progress is hidden, and the second shows
    // neither because progress is off. Idle follows isIncrementalIdle, which the last case leaves
    // out, so it is hidden there.
    struct Case {
        bool designer;
        const char* fields;
        bool level, progress, l2l, fillOnly, idle;
    } cases[] = {
        {false, R"(, "isIncrementalIdle": false)", false, false, false, true, true},
        {true, R"(, "isIncrementalIdle": false)", false, false, false, false, false},
        {true, R"(, "isShowProgress": true, "inGamePanelType": "OnlyLevel", "isIncrementalIdle": true)", true,
         false, true, false, true},
        {true,
         R"(, "isShowProgress": true, "inGamePanelType": "Both", "progressPanel": {"progressBarType": "OnlyFillBar",
             "panel": {"ref": "progress"}, "levelToLevelBar": {"ref": "l2l"}, "onlyFillBar": {"ref": "fillOnly"}})",
         true, true, false, true, false},
    };
    for (const Case& c : cases) {
        scenes.clear();
        rt.designerMode = c.designer;
        Load(c.fields);
        EXPECT_EQ(Active("LevelPanel"), c.level) << c.fields;
        EXPECT_EQ(Active("Progress"), c.progress) << c.fields;
        EXPECT_EQ(Active("LevelToLevel"), c.l2l) << c.fields;
        EXPECT_EQ(Active("FillOnly"), c.fillOnly) << c.fields;
        EXPECT_EQ(Active("Idle"), c.idle) << c.fields;
        EventManager::Clear();
    }
}

// A number that names no bar type is refused with the scene that holds it, before the designer
// arrangement could meet it.
TEST_F(UIPanelsTest, AnUnknownBarTypeIsRefusedNamingTheField) {
    rt.designerMode = true;
    Load(R"(, "isShowProgress": true, "progressPanel": {"progressBarType": 7})", true);
    // Load returned early, so ui holds what its search found: null, as the refused scene created
    // no UIManager.
    EXPECT_EQ(ui, nullptr);
    EXPECT_TRUE(
        np::Log::Contains("field \"progressPanel.progressBarType\": the number 7 is not a value of this "
                          "enumeration (LevelToLevel, OnlyFillBar)"))
        << FirstProblem();
}
