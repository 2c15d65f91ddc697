#include "engine/storage/PreferenceStore.h"
#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace np;

namespace {

// A fresh folder per test, removed afterwards.
struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/numpaths-store-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

struct Backend {
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const std::string& dir)> open;
};

class EveryBackend : public ::testing::TestWithParam<Backend> {
  protected:
    TempDir dir;
};

} // namespace

TEST_P(EveryBackend, KeepsIntsFloatsAndStringsUnderTheirKeys) {
    auto store = GetParam().open(dir.path);
    EXPECT_FALSE(store->HasKey("FirstLaunch"));
    EXPECT_EQ(store->GetInt("FirstLaunch", 7), 7);
    store->SetInt("FirstLaunch", 1);
    store->SetFloat("volume", 0.1f);
    store->SetString("GameData (GameData)", "{\"a\":1}");
    EXPECT_TRUE(store->HasKey("FirstLaunch"));
    EXPECT_EQ(store->GetInt("FirstLaunch"), 1);
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetString("GameData (GameData)"), "{\"a\":1}");
    EXPECT_EQ(store->GetInt("volume", -1), -1) << "a value read as another kind gives the fallback";
    store->SetInt("FirstLaunch", 2);
    EXPECT_EQ(store->GetInt("FirstLaunch"), 2);
    store->DeleteKey("volume");
    store->DeleteKey("never there");
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"FirstLaunch", "GameData (GameData)"}));
    store->DeleteAll();
    EXPECT_TRUE(store->Keys().empty());
    store->Save();
}

TEST_P(EveryBackend, KeysAndValuesAreDataNeverQueryText) {
    auto store = GetParam().open(dir.path);
    const std::string key = "x'); DROP TABLE prefs; --";
    const std::string value = std::string("quote ' and \" and \0 zero", 23);
    store->SetString(key, value);
    store->SetInt("other", 3);
    EXPECT_EQ(store->GetString(key), value);
    EXPECT_EQ(store->GetInt("other"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, EveryBackend,
    ::testing::Values(Backend{"Memory", [](const std::string&) { return std::make_unique<MemoryStore>(); }},
                      Backend{"Sqlite",
                              [](const std::string& dir) {
                                  return std::make_unique<SqliteStore>(dir + "/prefs.sqlite3");
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStoreTest, AValueWrittenByOneProcessIsReadByTheNextEvenAfterAKill) {
    TempDir dir;
    const std::string path = dir.path + "/deep/folder/prefs.sqlite3"; // folders are made as needed
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteStore store(path);
        store.SetInt("COIN_COUNT", 42);
        store.SetString("GameData (GameData)", "{\"fakeLevelIndex\":3}");
        store.SetFloat("f", 2.75f);
        raise(SIGKILL); // no destructor, no close: only what each call made durable survives
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    SqliteStore next(path);
    EXPECT_TRUE(next.IsOnDisk());
    EXPECT_EQ(next.GetInt("COIN_COUNT"), 42);
    EXPECT_EQ(next.GetString("GameData (GameData)"), "{\"fakeLevelIndex\":3}");
    EXPECT_EQ(next.GetFloat("f"), 2.75f);
}

TEST(SqliteStoreTest, AFileThatIsNotADatabaseIsMovedAsideAndTheStoreStartsEmpty) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.sqlite3";
    const std::string garbage = "this is not a database, but somebody's progress may be in it\n";
    std::ofstream(path, std::ios::binary) << garbage;
    Log::Clear();
    {
        SqliteStore store(path);
        EXPECT_TRUE(store.IsOnDisk());
        EXPECT_TRUE(store.Keys().empty());
        ASSERT_FALSE(store.MovedAside().empty());
        EXPECT_EQ(ReadAll(store.MovedAside()), garbage) << "set aside whole, never deleted";
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
        EXPECT_TRUE(Log::Contains("cannot be read")) << Log::Entries().back().message;
        store.SetInt("FirstLaunch", 1);
    }
    SqliteStore reopened(path);
    EXPECT_TRUE(reopened.MovedAside().empty());
    EXPECT_EQ(reopened.GetInt("FirstLaunch"), 1) << "the new file works normally";
}

TEST(SqliteStoreTest, ADamagedDatabaseIsMovedAside) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.sqlite3";
    {
        SqliteStore store(path);
        for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'x'));
    }
    // Scribble over the second page and beyond, where the table's rows live.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096);
        std::string junk(8192, '\xAB');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    Log::Clear();
    SqliteStore store(path);
    EXPECT_FALSE(store.MovedAside().empty());
    EXPECT_TRUE(FileExists(store.MovedAside()));
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST(SqliteStoreTest, TheDefaultFileLivesInTheUsersDataFolder) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/here", 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "/data/here/numpaths/preferences.sqlite3");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "/home/player/.local/share/numpaths/preferences.sqlite3");
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}
