// Games sharing one store, as a player makes them: a second window opened while the first plays,
// twenty started at once. Each is the real executable, playing a level with its solution. A second
// game on a store in use is refused with a message and exit status 2, so no game ever writes a stale
// copy of the progress over another's wins: every win a game reports is in the store at the end.
#include "engine/storage/Record.h"
#include "game/flow/GameData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct SharedStore : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("numpaths-shared-" + std::to_string(::getpid()));
    std::string store = (dir / "prefs.db").string();

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1); // the services' files stay here too
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts a headless game on the shared store playing level `level`'s solution; its state goes to
    // <name>.json and its errors to <name>.err.
    pid_t Start(const std::string& name, int level, int frames = 900) {
        const std::string exe = NUMPATHS_EXECUTABLE;
        std::vector<std::string> args = {
            exe,        "--headless",
            "--prefs",  store,
            "--input",  "assets/solutions/level" + std::to_string(level) + ".json",
            "--frames", std::to_string(frames),
            "--state",  (dir / (name + ".json")).string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string err = (dir / (name + ".err")).string();
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }
    static int Wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int Play(const std::string& name, int level) { return Wait(Start(name, level)); }

    // Whether the game of that name reported a win (its progression events, as its state dump has them).
    bool Won(const std::string& name) {
        std::ifstream f(dir / (name + ".json"));
        const nlohmann::json state = nlohmann::json::parse(f, nullptr, false);
        if (!state.is_object()) return false;
        for (const auto& e : state["analytics"])
            if (e["status"] == "Complete") return true;
        return false;
    }
    std::string Errors(const std::string& name) {
        std::ifstream f(dir / (name + ".err"));
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // The level counter in the store file, read beside whoever has it open; -1 when there is none yet.
    int StoredLevels() {
        sqlite3* db = nullptr;
        int levels = -1;
        if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'GameData (GameData)'", -1, &s,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW) {
                game::GameData record;
                record.levelLoopValue = 12;
                if (np::ReadRecord(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), record, "check"))
                    levels = record.fakeLevelIndex;
            }
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return levels;
    }
    // Polls until `done` holds, or a minute has gone (then the test fails on what it finds).
    static bool Eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 600; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    }
};

} // namespace

// The second window opens while the first is on level 3: it is refused, saying why, and touches
// nothing; the first goes on to win level 3; a game started after the first has gone plays level 4.
TEST_F(SharedStore, ASecondGameOnAStoreInUseIsRefusedAndNoWinIsLost) {
    ASSERT_EQ(Play("level1", 1), 0);
    ASSERT_EQ(Play("level2", 2), 0);
    ASSERT_EQ(StoredLevels(), 2);

    // The first game runs until it is stopped: it holds the store through the whole test.
    const pid_t first = Start("first", 3, 100000000);
    ASSERT_TRUE(Eventually([&] { return StoredLevels() == 3; })) << "the first game wins level 3";
    EXPECT_EQ(Play("second", 3), 2);
    EXPECT_NE(Errors("second").find("is in use by another numpaths (process " + std::to_string(first) + ")"),
              std::string::npos)
        << Errors("second");
    EXPECT_FALSE(Won("second"));
    EXPECT_EQ(StoredLevels(), 3);
    ::kill(first, SIGKILL); // as a player's window may go: the lock goes with it
    Wait(first);

    EXPECT_EQ(Play("third", 4), 0) << Errors("third");
    EXPECT_TRUE(Won("third"));
    EXPECT_EQ(StoredLevels(), 4) << "level 3's win and level 4's, nothing lost";
}

// Twenty games started together on a new store, each playing until it is stopped: whichever opens
// the store first plays, and since it never ends by itself every other one is refused, saying why,
// however the machine orders their starts. The one that plays wins level 1, and the store keeps it.
TEST_F(SharedStore, TwentyGamesAtOnceLoseNoWin) {
    std::map<pid_t, std::string> running;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "game" + std::to_string(i);
        running[Start(name, 1, 100000000)] = name;
    }
    int refused = 0;
    ASSERT_TRUE(Eventually([&] {
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            if (waitpid(it->first, &status, WNOHANG) != it->first) {
                ++it;
                continue;
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2)
                << it->second << ": " << Errors(it->second);
            EXPECT_NE(Errors(it->second).find("is in use by another numpaths"), std::string::npos)
                << Errors(it->second);
            ++refused;
            it = running.erase(it);
        }
        return running.size() <= 1;
    })) << running.size()
        << " games still run";
    EXPECT_EQ(refused, 19);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_TRUE(Eventually([&] { return StoredLevels() == 1; })) << "the game that plays wins level 1";
    ::kill(running.begin()->first, SIGKILL);
    Wait(running.begin()->first);
    EXPECT_EQ(StoredLevels(), 1) << "its win is in the store, and nothing any other game did";
}
