/*
 * Checks how level progress is recorded, from the raised game event to the line in the file.
 * LoadLevel puts an AnalyticManager into one scene of a ten-scene build list; raising
 * EventManager's start, win and lose events then makes it report to the analytics service, whose
 * events, file and log the tests inspect. Raises have to follow LoadLevel, since the manager
 * listens only once its scene is loaded. Other cases drive FileAnalytics directly with refused
 * events and unusable folders, or check the choice of data folder.
 */
#include "engine/core/Runtime.h"
#include "game/services/AnalyticManager.h"
#include "game/services/DataFolder.h"
#include "tests/game/services/ServiceFixture.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace game;

namespace {

constexpr float FRAME = 1 / 60.f;

struct Analytics : ServiceFixture {
    np::Runtime rt;

    // Build indices 0 to 9; the scene at `index` carries an AnalyticManager.
    void LoadLevel(int index) {
        std::vector<np::SceneEntry> list;
        for (int i = 0; i < 10; ++i) {
            // Captured by value because the builder runs when the scene is loaded, after this loop
            // variable is gone.
            list.push_back({"Scene " + std::to_string(i), [i, index](np::Runtime& r) {
                                if (i == index) r.CreateObject("analytics").AddComponent<AnalyticManager>();
                            }});
        }
        rt.SetBuildList(std::move(list));
        // A failed ASSERT returns from LoadLevel only; the calling test carries on.
        ASSERT_TRUE(rt.LoadScene(index));
        rt.Step(FRAME);
    }
    // The cast is unchecked, so the installed service must be a FileAnalytics. Tests need the
    // concrete type for the clock and the initialisation count.
    FileAnalytics& Service() { return static_cast<FileAnalytics&>(Services::Analytics()); }
};

} // namespace

TEST_F(Analytics, ALevelReportsItsBuildIndexForEachRaiseAndWritesOneLineEach) {
    // A fixed clock lets the written line be compared as exact text below.
    Service().SetClock([] { return std::string("2024-01-02T03:04:05Z"); });
    LoadLevel(7);
    EXPECT_EQ(Service().InitializeCount(), 1);
    EventManager::StartLevel.Raise();
    EventManager::SetWin.Raise();
    EventManager::SetWin.Raise(); // no once-only guard
    EventManager::SetLose.Raise();

    const auto& events = Services::Analytics().Events();
    ASSERT_EQ(events.size(), 4u);
    const ProgressionStatus expected[] = {ProgressionStatus::Start, ProgressionStatus::Complete,
                                          ProgressionStatus::Complete, ProgressionStatus::Fail};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].status, expected[i]);
        EXPECT_EQ(events[i].name, "Level 7");
    }
    const auto lines = Lines(folder / FileAnalytics::FILE_NAME);
    ASSERT_EQ(lines.size(), 4u);
    // Comparing the text also fixes the key order as status, name, time; a parsed comparison would
    // not notice a change.
    EXPECT_EQ(lines[0], R"({"status":"Start","name":"Level 7","time":"2024-01-02T03:04:05Z"})");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["status"], "Fail");
    EXPECT_EQ(LogCount(np::LogLevel::Info, "before any StartLevel"), 0u);
}

TEST_F(Analytics, AWinBeforeAnyStartOfTheSceneIsReportedForTheActiveSceneAndSaysSo) {
    LoadLevel(3);
    EventManager::SetWin.Raise();
    ASSERT_EQ(Services::Analytics().Events().size(), 1u);
    EXPECT_EQ(Services::Analytics().Events()[0].name, "Level 3");
    EXPECT_EQ(LogCount(np::LogLevel::Info, "AnalyticManager: Complete before any StartLevel of the scene"),
              1u);
    EXPECT_EQ(LogCount(np::LogLevel::Info, "\"Scene 3\""), 1u);

    // Once a start is recorded, the next win adds an event but no log entry: events go from 1 to 3
    // while the message count stays at 1.
    EventManager::StartLevel.Raise();
    EventManager::SetWin.Raise();
    EXPECT_EQ(Services::Analytics().Events().size(), 3u);
    EXPECT_EQ(LogCount(np::LogLevel::Info, "before any StartLevel"), 1u) << "said once the level has started";
}

TEST_F(Analytics, AReportNamesTheSceneThatIsActiveAtTheReport) {
    LoadLevel(4);
    AnalyticManager* manager = rt.FindComponent<AnalyticManager>();
    ASSERT_NE(manager, nullptr);
    // Keeps the manager from scene 4 alive through the load. Scene 9 creates none of its own, so
    // the report can only come from this one, and it must carry the scene active at the raise, not
    // the one the manager was created in.
    rt.KeepAcrossLoads(manager->Object());
    rt.LoadScene(9);
    rt.Step(FRAME);
    EventManager::StartLevel.Raise();
    EXPECT_EQ(manager->thisScene.name, "Scene 9");
    EXPECT_EQ(manager->thisScene.buildIndex, 9);
    EXPECT_EQ(Services::Analytics().Events().back().name, "Level 9");
}

TEST_F(Analytics, ADisabledManagerHearsNothing) {
    LoadLevel(2);
    rt.FindComponent<AnalyticManager>()->SetEnabled(false);
    EventManager::StartLevel.Raise();
    EventManager::SetWin.Raise();
    EXPECT_TRUE(Services::Analytics().Events().empty());
    // Disabling detaches the handler itself; the manager doesn't merely ignore the call.
    EXPECT_FALSE(EventManager::StartLevel.HasHandlers());
}

TEST_F(Analytics, TheNameOfALevelWithoutARecordedStartIsTheActiveScenesAndTheLogSaysSo) {
    LoadLevel(5);
    // A default SceneRef stands for a level whose start was never recorded, so the name falls back
    // to the active scene.
    SceneRef unset;
    EXPECT_EQ(ProgressionSceneName(unset, ProgressionStatus::Fail, "GameManager"), "Scene 5");
    EXPECT_EQ(LogCount(np::LogLevel::Info, "GameManager: Fail before any StartLevel"), 1u);

    const SceneRef started = SceneRef::Of(rt.ActiveScene());
    // Drops the message from the first half, so that the empty log below proves a recorded start
    // is silent.
    np::Log::Clear();
    EXPECT_EQ(ProgressionSceneName(started, ProgressionStatus::Complete, "GameManager"), "Scene 5");
    EXPECT_TRUE(np::Log::Entries().empty());
}

TEST_F(Analytics, EventsWithoutAStatusOrANameAreRefusedWithAWarning) {
    FileAnalytics analytics(folder);
    struct Case {
        ProgressionStatus status;
        std::string name;
        const char* warning;
    } cases[] = {
        {ProgressionStatus::Undefined, "Level 1", "status 0, not Start, Complete or Fail"},
        {ProgressionStatus(7), "Level 1", "status 7"},
        {ProgressionStatus::Start, "", "a Start progression event without a name"},
    };
    for (const Case& c : cases) {
        // Each case expects exactly one warning of its own, so earlier entries are removed first.
        np::Log::Clear();
        analytics.NewProgressionEvent(c.status, c.name);
        EXPECT_EQ(LogCount(np::LogLevel::Warning, c.warning), 1u) << c.warning;
    }
    EXPECT_TRUE(analytics.Events().empty());
    // Refused events don't even create the file.
    EXPECT_FALSE(std::filesystem::exists(analytics.FilePath()));
}

TEST_F(Analytics, AFolderThatCannotBeWrittenKeepsTheEventsInMemoryWithOneWarning) {
    std::filesystem::create_directories(folder);
    // A regular file in the folder's place makes writing fail whatever the user's permissions,
    // even for root.
    std::ofstream(folder / "blocker") << "a file where the folder should be";
    FileAnalytics analytics(folder / "blocker");
    analytics.NewProgressionEvent(ProgressionStatus::Start, "Level 1");
    analytics.NewProgressionEvent(ProgressionStatus::Complete, "Level 1");
    EXPECT_EQ(analytics.Events().size(), 2u);
    // Two events failed to reach the disk, but the warning is given once per object, not once per
    // event.
    EXPECT_EQ(LogCount(np::LogLevel::Warning, "analytics: cannot write"), 1u);

    // With an empty path there is nowhere to write. Two initialisations and one event together
    // give a single warning, and the event is still kept.
    FileAnalytics nowhere{std::filesystem::path{}};
    nowhere.Initialize();
    nowhere.Initialize();
    nowhere.NewProgressionEvent(ProgressionStatus::Start, "Level 2");
    EXPECT_EQ(nowhere.Events().size(), 1u);
    EXPECT_EQ(LogCount(np::LogLevel::Warning, "no user data folder"), 1u);
}

// A FIFO where the file should be would wait for a reader for ever: the events stay in memory.
TEST_F(Analytics, AFifoWhereTheFileShouldBeIsNotWaitedFor) {
    std::filesystem::create_directories(folder);
    FileAnalytics analytics(folder);
    // The folder must exist before the FIFO can be made in it. Opening a FIFO for writing blocks
    // until a reader opens it, so a regression here hangs the test instead of failing it.
    ASSERT_EQ(::mkfifo(analytics.FilePath().c_str(), 0600), 0);
    analytics.NewProgressionEvent(ProgressionStatus::Start, "Level 1");
    EXPECT_EQ(analytics.Events().size(), 1u);
    EXPECT_EQ(LogCount(np::LogLevel::Warning, "analytics: cannot write"), 1u);
}

TEST_F(Analytics, ANameThatIsNotUtf8IsWrittenWithoutThrowing) {
    // The bytes ff and fe never occur in valid UTF-8, and the JSON library's dump throws on such
    // text by default.
    const std::string line = ProgressionEventJson({ProgressionStatus::Start, "Lvl \xff\xfe", "t"});
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

TEST_F(Analytics, TheDataFolderFollowsXdgThenHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the loop because setenv may invalidate what getenv returned; afterwards the
    // saved pointers are only tested for null.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/u", "/data/numpaths"},
        {"", "/home/u", "/home/u/.local/share/numpaths"},
        {"relative/dir", "/home/u", "/home/u/.local/share/numpaths"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        setenv("XDG_DATA_HOME", c.xdg, 1);
        setenv("HOME", c.home, 1);
        EXPECT_EQ(UserDataFolder(), std::filesystem::path(c.folder)) << c.xdg << " | " << c.home;
    }
    // A variable that was unset is unset again instead of being left empty, so later tests see the
    // original environment.
    savedXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}
