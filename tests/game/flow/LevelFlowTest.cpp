// GameManager and LevelManager together: the level loop, the first launch, the once-only win and
// next-level load, and what GameManager tells analytics.
#include "engine/tween/Tween.h"
#include "game/flow/ButtonController.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveManager.h"
#include "game/services/AnalyticManager.h"
#include "tests/game/flow/FlowFixture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace game;

namespace {

// Plays the level loop by raising events and stepping frames, then checks the active scene, the
// GameData asset, the saved record and the analytics events. A won level takes three stages:
// SetWin moves the counter on, OpenNextLevel turns it into a build index and asks for that scene,
// and the next Step opens it. Where AddStartAndLevels builds the scenes, index 0 is the start-up
// scene, so a level index is one less than its build index.
struct LevelFlow : FlowFixture {
    // Runs the start-up scene until the first level is on.
    void Launch() {
        // One frame opens the start-up scene, which asks for the level, and the second opens that
        // level.
        rt.LoadScene(0);
        Step(2);
        ASSERT_EQ(rt.ActiveScene().BuildIndex(), 1) << FirstProblem();
    }
    std::vector<ProgressionEvent> Events() { return Services::Analytics().Events(); }
    int Count(ProgressionStatus status, const std::string& name) {
        int n = 0;
        for (const auto& e : Events()) n += e.status == status && e.name == name;
        return n;
    }
};

// A store that notes each write it is given, and the batches around them.
class JournalStore final : public np::PreferenceStore {
  public:
    std::vector<std::string> journal;

    // The writes of the batch that holds the first write named `first`, from its beginning to its end.
    std::vector<std::string> BatchOf(const std::string& first) const {
        auto at = std::find(journal.begin(), journal.end(), first);
        if (at == journal.end()) return {"no " + first};
        // The search runs backwards from the entry before the write, and base() gives the position
        // after the marker it finds, so "begin" is left out, as "end" is by the half-open range.
        // For begin, wipe, set FirstLaunch, end and the write wipe, the result is wipe, set
        // FirstLaunch. With no marker on a side, the range runs to that edge of the journal.
        auto begin = std::find(std::make_reverse_iterator(at), journal.rend(), "begin").base();
        auto end = std::find(at, journal.end(), "end");
        return {begin, end};
    }

  protected:
    void Stored(const std::string& key, const np::PrefValue&) override { journal.push_back("set " + key); }
    void Deleted(const std::string& key) override { journal.push_back("delete " + key); }
    void DeletedAll() override { journal.push_back("wipe"); }
    void Kept(const std::string& name, const std::string&) override { journal.push_back("keep " + name); }
    void BatchBegan() override { journal.push_back("begin"); }
    void BatchEnded() override { journal.push_back("end"); }
};

} // namespace

TEST_F(LevelFlow, CalculateLevelFollowsTheLoopTable) {
    GameData& data = Data();
    LevelManager& manager = rt.CreateObject("m").AddComponent<LevelManager>();
    manager.gameData = library->Load<GameData>("GameData");
    // With a loop of 10 restarting from 3, the first pass plays indices 0 to 9 and later passes
    // repeat the seven from 3 to 9. Counter 16 therefore ends a repeat at index 9, build index 10,
    // and 17 wraps to index 3, build index 4.
    struct Case {
        int32_t loop, from, fake;
        bool allPlayed;
        int32_t buildIndex;
    } cases[] = {
        {10, 3, 0, false, 1}, {10, 3, 9, false, 10}, {10, 3, 10, true, 4}, {10, 3, 16, true, 10},
        {10, 3, 17, true, 4}, {10, 0, 10, true, 1},  {1, 0, 0, false, 1},  {1, 0, 7, true, 1},
    };
    for (const Case& c : cases) {
        // The case goes into a copy that is saved, not into the asset, so CalculateLevel has to
        // load the record to see it.
        GameData stored = data;
        stored.levelLoopValue = c.loop;
        stored.restartLoopFrom = c.from;
        stored.fakeLevelIndex = c.fake;
        stored.isAllLevelsPlayed = c.allPlayed;
        SaveManager::SaveGameData(stored);
        EXPECT_EQ(manager.CalculateLevel(), c.buildIndex)
            << c.loop << " from " << c.from << ", fake " << c.fake;
        EXPECT_EQ(data.realLevelIndex, c.buildIndex - 1);
        GameData saved;
        SaveManager::LoadGameData(saved);
        EXPECT_EQ(saved.realLevelIndex, c.buildIndex - 1) << "the recomputed index is saved";
    }
}

TEST_F(LevelFlow, ANegativeStoredCounterIsReportedAndStillPlaysALevelOfTheLoop) {
    GameData& data = Data();
    LevelManager& manager = rt.CreateObject("m").AddComponent<LevelManager>();
    manager.gameData = library->Load<GameData>("GameData");
    GameData stored = data;
    stored.fakeLevelIndex = -1;
    SaveManager::SaveGameData(stored);
    // The loop has ten levels, so -1 counts back from its start to index 9, build index 10.
    EXPECT_EQ(manager.CalculateLevel(), 10);
    EXPECT_EQ(data.fakeLevelIndex, -1) << "the stored counter is reported, not rewritten";
    EXPECT_TRUE(np::Log::Contains("field \"fakeLevelIndex\": must not be negative, is -1"));
}

TEST_F(LevelFlow, WinsPlayTheLevelsOnceThenLoopFromTheFourth) {
    AddStartAndLevels();
    Launch();
    std::vector<int> played{rt.ActiveScene().BuildIndex()};
    // Nine wins reach build index 10, the tenth goes back to 4, and the seven-level repeat brings
    // the seventeenth there again; with the opening level that makes 18 entries.
    for (int win = 0; win < 17; ++win) {
        EventManager::StartLevel.Raise();
        // The win must come before OpenNextLevel, which works from the counter the win has moved
        // on. The Step brings in a scene with its own GameManager, without which the next win
        // would be ignored.
        EventManager::SetWin.Raise();
        EventManager::OpenNextLevel.Raise();
        Step();
        played.push_back(rt.ActiveScene().BuildIndex());
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4, 5, 6, 7, 8, 9, 10, 4}));
    EXPECT_EQ(Data().fakeLevelIndex, 17);
    EXPECT_TRUE(Data().isAllLevelsPlayed);
}

TEST_F(LevelFlow, AWinRaisedTwiceInOneLevelAdvancesAndSavesOnce) {
    AddStartAndLevels();
    Launch();
    EventManager::StartLevel.Raise();
    // The first-launch set-up has already saved the record, so the count starts afresh before the
    // wins.
    store.ForgetWrites();
    EventManager::SetWin.Raise();
    EventManager::SetWin.Raise();
    EXPECT_EQ(Data().fakeLevelIndex, 1);
    EXPECT_EQ(Data().realLevelIndex, 1);
    EXPECT_EQ(store.Writes(RECORD_KEY), 1);
    EXPECT_EQ(Count(ProgressionStatus::Complete, "Level 1"), 1);
    auto* gm = rt.FindComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->_isProgress);
    EXPECT_TRUE(EventManager::IsGameCompleted.Call());
}

TEST_F(LevelFlow, TheTenthWinMarksEveryLevelPlayedAndTheRemainderIgnoresTheTail) {
    GameManager& gm = rt.CreateObject("gm").AddComponent<GameManager>();
    gm.gameData = library->Load<GameData>("GameData");
    Data().fakeLevelIndex = 9;
    EventManager::SetWin.Raise();
    EXPECT_EQ(Data().fakeLevelIndex, 10);
    EXPECT_TRUE(Data().isAllLevelsPlayed);
    // GameManager stores the plain remainder, 10 % 10 = 0 and later 11 % 10 = 1, without the
    // restart index. LevelManager applies that when it picks a scene, which gives index 3 for
    // counter 10.
    EXPECT_EQ(Data().realLevelIndex, 0);

    // The first GameManager has used up its one win, so a second has to take the eleventh. Destroy
    // takes effect during the Step, so gm is read before it and not touched afterwards.
    GameManager& next = rt.CreateObject("gm2").AddComponent<GameManager>();
    next.gameData = gm.gameData;
    rt.Destroy(gm.Object());
    Step();
    EventManager::SetWin.Raise();
    EXPECT_EQ(Data().fakeLevelIndex, 11);
    EXPECT_EQ(Data().realLevelIndex, 1);
}

TEST_F(LevelFlow, TheGameStateQueriesFollowTheLevel) {
    AddStartAndLevels();
    Launch();
    EXPECT_FALSE(EventManager::IsGameStarted.Call());
    EXPECT_FALSE(EventManager::IsGameCompleted.Call());
    EventManager::StartLevel.Raise();
    EXPECT_TRUE(EventManager::IsGameStarted.Call());
    EXPECT_FALSE(EventManager::IsGameCompleted.Call());
    EventManager::SetLose.Raise();
    EventManager::SetLose.Raise();
    EXPECT_TRUE(EventManager::IsGameCompleted.Call());
    EXPECT_EQ(Count(ProgressionStatus::Fail, "Level 1"), 2) << "a loss has no once-only guard";
    EXPECT_EQ(Data().fakeLevelIndex, 0);
}

TEST_F(LevelFlow, AFreshInstallRunsTheFirstLaunchSetUpAndOpensTheFirstLevel) {
    // The store has an entry but no FirstLaunch key, and that key's absence makes this a first
    // launch. The coins and the changed asset fields show what the set-up clears.
    store.SetInt("COIN_COUNT", 3);
    Data().totalMoneyAmount = 40;
    Data().fakeLevelIndex = 6;
    AddStartAndLevels();
    Launch();
    EXPECT_EQ(store.GetInt("FirstLaunch"), 1);
    EXPECT_FALSE(store.HasKey("COIN_COUNT")) << "the set-up wipes the store first";
    GameData saved;
    SaveManager::LoadGameData(saved);
    EXPECT_EQ(saved.fakeLevelIndex, 0);
    EXPECT_EQ(saved.realLevelIndex, 0);
    EXPECT_EQ(saved.totalMoneyAmount, 0);
    EXPECT_EQ(saved.levelLoopValue, 10);
}

// The set-up and a reset each wipe the store and write it anew: each is one batch, so a kill in its
// middle leaves the store as it was before, never wiped and without its record.
TEST_F(LevelFlow, TheFirstLaunchSetUpAndAResetAreEachOneBatch) {
    JournalStore journal;
    // The journal takes over before the scenes load, so it catches the launch's writes. It is a
    // local, so the fixture's store must be active again before the journal is destroyed.
    np::PreferenceStore::SetActive(&journal);
    Data().fakeLevelIndex = 6;
    AddStartAndLevels(R"(, {"id": "reset", "name": "Reset button", "components": [
        {"type": "Button", "onClick": [{"ref": "reset", "component": "ButtonController", "call": "ButtonClicked"}]},
        {"type": "ButtonController", "buttonTypes": "ResetProgressData"}]})");
    Launch();
    const std::vector<std::string> setUp = {"wipe", "set FirstLaunch", "set GameData (GameData)",
                                            "keep last whole GameData (GameData)"};
    EXPECT_EQ(journal.BatchOf("wipe"), setUp);

    EventManager::SetWin.Raise();
    // Emptying the journal makes BatchOf find the reset's wipe and not the launch's. The reset's
    // batch sets no FirstLaunch, which leaves the next scene to run the set-up again.
    journal.journal.clear();
    rt.FindObject("Reset button")->GetComponent<np::Button>()->Click();
    EXPECT_EQ(journal.BatchOf("wipe"), (std::vector<std::string>{"wipe", "set GameData (GameData)",
                                                                 "keep last whole GameData (GameData)"}));
    EXPECT_FALSE(journal.InBatch());
    np::PreferenceStore::SetActive(&store);
}

TEST_F(LevelFlow, ALaterLaunchKeepsTheStoreAndOpensTheStoredLevel) {
    store.SetInt("FirstLaunch", 1);
    store.SetInt("COIN_COUNT", 3);
    GameData stored = Data();
    stored.fakeLevelIndex = 12;
    stored.isAllLevelsPlayed = true;
    SaveManager::SaveGameData(stored);
    AddStartAndLevels();
    // Counter 12 is two past the first pass of ten, so the index is 3 + 2 = 5 and the build index
    // 6. Launch would not do here, since it asserts build index 1.
    rt.LoadScene(0);
    Step(2);
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 6);
    EXPECT_EQ(store.GetInt("COIN_COUNT"), 3);
    EXPECT_EQ(Data().fakeLevelIndex, 12);
}

TEST_F(LevelFlow, ResetProgressThenRestartRunsTheFirstLaunchSetUpAgain) {
    AddStartAndLevels(R"(, {"id": "reset", "name": "Reset button", "components": [
        {"type": "Button", "onClick": [{"ref": "reset", "component": "ButtonController", "call": "ButtonClicked"}]},
        {"type": "ButtonController", "buttonTypes": "ResetProgressData"}]})");
    Launch();
    for (int win = 0; win < 4; ++win) {
        EventManager::SetWin.Raise();
        EventManager::OpenNextLevel.Raise();
        Step();
    }
    ASSERT_EQ(rt.ActiveScene().BuildIndex(), 5);
    store.SetInt("COIN_COUNT", 9);

    // The click wipes the store at once, but the scene reloads in the next Step, so the state
    // between the two can be checked.
    rt.FindObject("Reset button")->GetComponent<np::Button>()->Click();
    EXPECT_FALSE(store.HasKey("FirstLaunch")) << "the store is wiped before the reload";
    EXPECT_FALSE(store.HasKey("COIN_COUNT"));
    EXPECT_EQ(Data().fakeLevelIndex, 0);
    Step();
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(store.GetInt("FirstLaunch"), 1) << "the new scene's LevelManager ran the set-up";
    Step();
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1) << "a level scene loads nothing by itself";
}

TEST_F(LevelFlow, OpenNextLevelTwiceInAFrameLoadsOnceAndStopsTheTweens) {
    AddStartAndLevels();
    Launch();
    // Static storage keeps both variables alive beyond the test body and lets the lambda use
    // completed without a capture.
    static float pulse = 0;
    static bool completed = false;
    np::tween::Float(pulse, 1, 5).WhenComplete([] { completed = true; });
    EventManager::SetWin.Raise();
    const int loads = rt.ActiveScene().LoadNumber();
    // The win's own save is dropped from the count, leaving the one made when OpenNextLevel
    // recomputes the index.
    store.ForgetWrites();
    EventManager::OpenNextLevel.Raise();
    EventManager::OpenNextLevel.Raise();
    EXPECT_EQ(store.Writes(RECORD_KEY), 1) << "one recomputation";
    EXPECT_EQ(np::tween::Count(), 0);
    EXPECT_FALSE(completed) << "killed, not completed";
    Step();
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 2);
    EXPECT_EQ(rt.ActiveScene().LoadNumber(), loads + 1);
    Step();
    EXPECT_EQ(rt.ActiveScene().LoadNumber(), loads + 1);
}

TEST_F(LevelFlow, RestartLevelStopsTheTweensAndReloadsTheIndexTheRecordHolds) {
    AddStartAndLevels();
    Launch();
    static float pulse = 0;
    static bool completed = false;
    np::tween::Float(pulse, 1, 5).WhenComplete([] { completed = true; });
    // A loss leaves the stored index at 0, so the restart opens build index 1; the later win makes
    // it 1, hence build index 2.
    EventManager::SetLose.Raise();
    EventManager::RestartLevel.Raise();
    EXPECT_EQ(np::tween::Count(), 0) << "no tween of the old scene outlives it";
    EXPECT_FALSE(completed) << "killed, not completed";
    Step();
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1) << "after a loss: the same level";
    EventManager::SetWin.Raise();
    EventManager::RestartLevel.Raise();
    Step();
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 2) << "after a win in the first pass: the next level";

    // A scene past the loop's levels (a framework level started at its own index) restarts itself.
    AddScene("Runner", Managers());
    rt.LoadScene(11);
    Step();
    const int loads = rt.ActiveScene().LoadNumber();
    EventManager::RestartLevel.Raise();
    Step();
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 11);
    EXPECT_EQ(rt.ActiveScene().LoadNumber(), loads + 1) << "loaded again";
}

TEST_F(LevelFlow, BothSendersNameTheLevelTheirOwnWay) {
    // Seven fillers take indices 0 to 6, so Forest has build index 7 and its number and name can
    // be told apart.
    for (int i = 0; i < 7; ++i) AddScene("Filler " + std::to_string(i), "");
    AddScene("Forest", R"({"id": "m", "components": [
        {"type": "AnalyticManager"}, {"type": "GameManager", "gameData": {"asset": "GameData"}}]})");
    rt.LoadScene(7);
    Step();
    ASSERT_EQ(rt.ActiveScene().BuildIndex(), 7) << FirstProblem();
    EventManager::SetWin.Raise(); // before any start: GameManager names the active scene and says so
    EXPECT_TRUE(np::Log::Contains("GameManager: Complete before any StartLevel of the scene"));
    EventManager::StartLevel.Raise();
    EventManager::SetLose.Raise();
    // Each event arrives twice, with the build index and then with the scene name. The early win
    // blocks neither the start nor the loss.
    std::vector<std::pair<ProgressionStatus, std::string>> sent;
    for (const auto& e : Events()) sent.emplace_back(e.status, e.name);
    using S = ProgressionStatus;
    EXPECT_EQ(sent, (std::vector<std::pair<S, std::string>>{{S::Complete, "Level 7"},
                                                            {S::Complete, "Forest"},
                                                            {S::Start, "Level 7"},
                                                            {S::Start, "Forest"},
                                                            {S::Fail, "Level 7"},
                                                            {S::Fail, "Forest"}}));
}
