/*
 * Checks the preference store's contract twice over: the parameterised tests run the same steps
 * against the memory store and the SQLite store, and the later ones exercise what only a file can
 * show. Each test that opens a store on disk works in a folder of its own, often through a chain
 * of stores on one path, so that what one wrote is judged by what the next reads. Crashes are
 * real: a forked child writes and kills itself, and the parent waits for it before opening the
 * same file. Because one store at a time may hold a file, the scopes that close a store before the
 * next opens are part of the tests. Foreign or odd files are prepared with the sqlite3 library
 * directly, and the shared log is cleared before its errors are counted.
 */
#include "engine/storage/PreferenceStore.h"
#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"

#include <sqlite3.h>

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
    // Set once by the constructor; the destructor removes this folder with all it holds.
    std::string path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/numpaths-store-XXXXXX";
        path = mkdtemp(pattern);
    }
    // The path comes from the fixed pattern above, so it holds no quote that would end the shell's
    // quoting. A forked child has its own copy of this object; it dies by SIGKILL, so this never
    // runs there and the folder stays for the parent.
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an empty
// text, not as an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// F_OK asks only whether the path exists, not whether it may be read.
bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// One store to run the shared tests on. The name ends up in the test's name, and open gets the
// test's folder, which a store without files may ignore.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const std::string& dir)> open;
};

// gtest builds a new fixture for each test and parameter, so no two share a folder. The store is a
// local of the test body and is therefore gone before the folder is removed.
class EveryBackend : public ::testing::TestWithParam<Backend> {
  protected:
    TempDir dir;
};

} // namespace

TEST_P(EveryBackend, KeepsIntsFloatsAndStringsUnderTheirKeys) {
    auto store = GetParam().open(dir.path);
    EXPECT_FALSE(store->HasKey("FirstLaunch"));
    // The fallback is not the usual zero, so a store that ignored it would be noticed.
    EXPECT_EQ(store->GetInt("FirstLaunch", 7), 7);
    store->SetInt("FirstLaunch", 1);
    store->SetFloat("volume", 0.1f);
    store->SetString("GameData (GameData)", "{\"a\":1}");
    EXPECT_TRUE(store->HasKey("FirstLaunch"));
    EXPECT_EQ(store->GetInt("FirstLaunch"), 1);
    // Compared exactly: 0.1f has no finite binary form, so a store that rounded it through a short
    // text would fail here.
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetString("GameData (GameData)"), "{\"a\":1}");
    EXPECT_EQ(store->GetInt("volume", -1), -1) << "a value read as another kind gives the fallback";
    store->SetInt("FirstLaunch", 2);
    EXPECT_EQ(store->GetInt("FirstLaunch"), 2);
    store->DeleteKey("volume");
    // Deleting a key that does not exist must do nothing, and the list below shows the other keys
    // untouched.
    store->DeleteKey("never there");
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"FirstLaunch", "GameData (GameData)"}));
    store->DeleteAll();
    EXPECT_TRUE(store->Keys().empty());
    // Saving a store that was just emptied must simply return.
    store->Save();
}

TEST_P(EveryBackend, KeysAndValuesAreDataNeverQueryText) {
    auto store = GetParam().open(dir.path);
    // Pasted into a statement, this key would close the string and drop the table. It has to come
    // back as an ordinary key instead.
    const std::string key = "x'); DROP TABLE prefs; --";
    // The length is given because a string made from the pointer alone would end at the zero byte,
    // after 18 characters.
    const std::string value = std::string("quote ' and \" and \0 zero", 23);
    store->SetString(key, value);
    store->SetInt("other", 3);
    EXPECT_EQ(store->GetString(key), value);
    // A second key that still reads shows that the table outlived the first one.
    EXPECT_EQ(store->GetInt("other"), 3);
}

TEST_P(EveryBackend, ABatchNestsAndItsWritesAreReadAtOnce) {
    auto store = GetParam().open(dir.path);
    store->SetInt("COIN_COUNT", 3);
    {
        // Batch begins on construction and ends on destruction, so the braces here decide when
        // each level closes.
        PreferenceStore::Batch outer(*store);
        // Takes COIN_COUNT away inside the batch; it is missing from the keys at the end, so the
        // wipe is kept along with the writes.
        store->DeleteAll();
        EXPECT_TRUE(store->InBatch());
        {
            PreferenceStore::Batch inner(*store);
            store->SetInt("FirstLaunch", 1);
        }
        EXPECT_TRUE(store->InBatch()) << "the outermost batch ends it";
        store->SetString("GameData (GameData)", "{}");
        EXPECT_EQ(store->GetInt("FirstLaunch"), 1) << "reads within a batch see its writes";
    }
    EXPECT_FALSE(store->InBatch());
    store->EndBatch(); // one end too many opens nothing and closes nothing
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"FirstLaunch", "GameData (GameData)"}));
}

// Texts kept aside are no keys: the state dump and DeleteAll do not see them, and they stay.
TEST_P(EveryBackend, TextsKeptAsideAreNoKeysAndOutliveTheWipe) {
    auto store = GetParam().open(dir.path);
    store->SetInt("FirstLaunch", 1);
    // KeepUnreadable makes the name from the key and returns it, so a caller can report where the
    // text went.
    EXPECT_EQ(store->KeepUnreadable("GameData (GameData)", "[1,"), "unreadable GameData (GameData)");
    EXPECT_EQ(store->KeepUnreadable("GameData (GameData)", "[1,"), "unreadable GameData (GameData)")
        << "kept once";
    // A different text under the same key must not overwrite the first, so it gets a number.
    EXPECT_EQ(store->KeepUnreadable("GameData (GameData)", "{"), "unreadable GameData (GameData) (2)");
    // KeepAside uses the name exactly as given, unlike KeepUnreadable.
    store->KeepAside("last whole GameData (GameData)", "{\"a\":1}");
    store->DeleteAll();
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_EQ(store->KeptNames(),
              (std::vector<std::string>{"last whole GameData (GameData)", "unreadable GameData (GameData)",
                                        "unreadable GameData (GameData) (2)"}));
    EXPECT_EQ(store->KeptAside("unreadable GameData (GameData)"), "[1,");
    EXPECT_EQ(store->KeptAside("nothing"), "");
}

// The last argument turns each backend's name into the suffix of its test names, so a new
// backend's name may hold only letters and digits. Each opener makes a new store, and the memory
// one has no use for the folder.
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
    // The child must never leave this block, or it would go on running the parent's tests. SIGKILL
    // cannot be caught, so raise does not return.
    if (child == 0) {
        SqliteStore store(path);
        store.SetInt("COIN_COUNT", 42);
        store.SetString("GameData (GameData)", "{\"fakeLevelIndex\":3}");
        store.SetFloat("f", 2.75f);
        raise(SIGKILL); // no destructor, no close: only what each call made durable survives
    }
    int status = 0;
    // Waiting until the child is dead matters twice: its writes are finished, and its hold on the
    // file is gone, so the next store is not refused.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ended in some other way than by a signal would not have tested the crash.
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
    // The log is shared by the whole process, so it is emptied to make the count of one below mean
    // this opening.
    Log::Clear();
    {
        SqliteStore store(path);
        EXPECT_TRUE(store.IsOnDisk());
        EXPECT_TRUE(store.Keys().empty());
        // An assertion, since the next check opens the file of that name.
        ASSERT_FALSE(store.MovedAside().empty());
        EXPECT_EQ(ReadAll(store.MovedAside()), garbage) << "set aside whole, never deleted";
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
        EXPECT_TRUE(Log::Contains("cannot be read")) << Log::Entries().back().message;
        store.SetInt("FirstLaunch", 1);
    }
    // The block above has closed the first store; while it was open this one would be refused.
    SqliteStore reopened(path);
    EXPECT_TRUE(reopened.MovedAside().empty());
    EXPECT_EQ(reopened.GetInt("FirstLaunch"), 1) << "the new file works normally";
}

TEST(SqliteStoreTest, ADamagedDatabaseIsMovedAside) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.sqlite3";
    {
        SqliteStore store(path);
        // 200 values of 200 characters make at least 40,000 bytes, so the stretch overwritten
        // below lies well inside the file.
        for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'x'));
    }
    // Scribble over the second page and beyond, where the table's rows live.
    {
        // Opening for both reading and writing keeps the rest of the file; writing alone would cut
        // it to nothing.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Bytes 4096 to 12287 are overwritten. The start of the file stays whole, so it still
        // looks like a database and the damage has to be found further in.
        f.seekp(4096);
        std::string junk(8192, '\xAB');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    Log::Clear();
    SqliteStore store(path);
    EXPECT_FALSE(store.MovedAside().empty());
    EXPECT_TRUE(FileExists(store.MovedAside()));
    // None of the 200 keys is carried over into the new file.
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

// A batch is one transaction: killed in its middle, the store holds what it held before it.
TEST(SqliteStoreTest, AKillInsideABatchLeavesNoneOfItAndTextsKeptAsideStay) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.sqlite3";
    {
        SqliteStore store(path);
        store.SetInt("FirstLaunch", 1);
        store.SetInt("COIN_COUNT", 40);
        store.KeepAside("last whole GameData (GameData)", "{\"fakeLevelIndex\":3}");
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteStore store(path);
        // Never ended in this process: the kill comes while the transaction is open.
        store.BeginBatch();
        store.DeleteAll();
        store.SetString("GameData (GameData)", "{}");
        // Replaces the text kept above under the same name. Texts kept aside belong to the batch
        // too, so this has to be undone with the rest.
        store.KeepAside("last whole GameData (GameData)", "{}");
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    SqliteStore next(path);
    // The keys come back sorted: FirstLaunch was set first but is listed second.
    EXPECT_EQ(next.Keys(), (std::vector<std::string>{"COIN_COUNT", "FirstLaunch"}));
    EXPECT_EQ(next.GetInt("COIN_COUNT"), 40);
    EXPECT_EQ(next.KeptAside("last whole GameData (GameData)"), "{\"fakeLevelIndex\":3}");
    // The batch cut short by the kill must not keep the next process from beginning and ending its
    // own.
    next.BeginBatch();
    next.DeleteAll();
    next.SetInt("FirstLaunch", 1);
    next.EndBatch();
    SqliteStore after(path); // a second store on the file while the first is open is refused
    EXPECT_NE(after.Refusal(), "");
}

// Rows another writer left that the game cannot read: each is kept aside as it was, taken out of the
// preferences (so that it is reported once), and the game goes on with the rest.
TEST(SqliteStoreTest, RowsThatCannotBeReadAreKeptAsideAndTheRestIsRead) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.sqlite3";
    { SqliteStore store(path); }
    // The store was opened and closed once above, so the file already carries the game's mark when
    // its table is swapped for a looser one.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The table without its NOT NULLs, as another writer may make it: a primary key of text then
    // takes NULL too.
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE prefs; CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER, value);"
                           "INSERT INTO prefs VALUES ('FirstLaunch', 0, 1), (NULL, 0, 5), ('odd', 7, 'x'),"
                           " ('COIN_COUNT', 0, 'forty'), ('big', 0, 5000000000), ('f', 1, 'half'),"
                           " ('GameData (GameData)', 2, '{}')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The first opening takes five of the seven rows out and logs five errors. The second finds
    // only the two good rows and logs nothing, yet the texts kept aside are still there.
    for (int open = 0; open < 2; ++open) {
        Log::Clear();
        SqliteStore store(path);
        EXPECT_EQ(store.Refusal(), "");
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"FirstLaunch", "GameData (GameData)"}));
        // A kept row is written as its kind and its value, so nothing of it is lost. Kind 0 is an
        // integer, 1 a float and 2 a text; 7 is none of these.
        EXPECT_EQ(store.KeptAside("unreadable odd"), "kind 7: x");
        EXPECT_EQ(store.KeptAside("unreadable COIN_COUNT"), "kind 0: forty");
        // The value is an integer but does not fit 32 bits, whose largest is 2147483647. It is
        // kept aside rather than cut to fit.
        EXPECT_EQ(store.KeptAside("unreadable big"), "kind 0: 5000000000");
        EXPECT_EQ(store.KeptAside("unreadable f"), "kind 1: half");
        EXPECT_EQ(store.KeptNames().size(), 5u) << "the row without a key too";
        EXPECT_EQ(Log::Count(LogLevel::Error), open == 0 ? 5u : 0u) << "each is reported once";
        EXPECT_EQ(
            Log::Contains("the row of \"odd\" cannot be read (its kind is unknown); it is kept aside as "
                          "\"unreadable odd\""),
            open == 0);
    }
}

// The file is the game's own: a database of another program is refused untouched, whatever it holds.
TEST(SqliteStoreTest, AnotherProgramsDatabaseIsRefusedUntouched) {
    TempDir dir;
    // Each case gives a file name, the SQL that makes the file, and a piece of the refusal it must
    // cause.
    const struct {
        const char* what;
        const char* sql;
        const char* says;
    } cases[] = {
        {"tables of its own", "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('Ann')",
         "is another program's database (it holds \"contacts\", which is not the game's)"},
        {"another application id", "PRAGMA application_id = 1234", "its application id is 1234"},
        {"a table prefs of its own", "CREATE TABLE prefs (id INTEGER, body BLOB)",
         "its table \"prefs\" is not the game's"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.path + "/" + c.what + ".db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Taken after the handle is closed, so SQLite has finished writing and later differences
        // can only come from the store.
        const std::string before = ReadAll(path);
        SqliteStore store(path);
        EXPECT_NE(store.Refusal().find(c.says), std::string::npos) << c.what << ": " << store.Refusal();
        EXPECT_FALSE(store.IsOnDisk());
        // A refused store still accepts calls, but a write to it must not reach the file.
        store.SetInt("FirstLaunch", 1);
        EXPECT_EQ(ReadAll(path), before) << c.what << ": not a byte changed";
        EXPECT_TRUE(store.MovedAside().empty());
    }
    // A store of an earlier game (the table, no id) is the game's own, and is marked as such.
    const std::string older = dir.path + "/older.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                           "INSERT INTO prefs VALUES ('COIN_COUNT', 0, 9)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        SqliteStore store(older);
        EXPECT_EQ(store.Refusal(), "");
        EXPECT_EQ(store.GetInt("COIN_COUNT"), 9);
    }
    // Read with the library itself, after the store has closed, to see what was really left in the
    // file.
    ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // A database that was never marked reads 0 here, so opening the older file must have written
    // the id.
    EXPECT_EQ(sqlite3_column_int(s, 0), SqliteStore::APPLICATION_ID);
    // The statement must go first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// One game at a time on a store: a second is refused, saying which process has it, and the lock goes
// with the process that held it, killed or not.
TEST(SqliteStoreTest, ASecondStoreOnTheSameFileIsRefusedUntilTheFirstIsGone) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.sqlite3";
    {
        SqliteStore first(path);
        first.SetInt("COIN_COUNT", 5);
        // Both stores live in this process, so the lock has to tell stores apart and not only
        // processes. That is also why the process named is this one.
        SqliteStore second(path);
        EXPECT_NE(
            second.Refusal().find("is in use by another numpaths (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
            << second.Refusal();
        EXPECT_TRUE(second.Keys().empty());
        // Dropped without harm: the first store still reads its 5, and so does the last one opened
        // below.
        second.SetInt("COIN_COUNT", 0);
        EXPECT_EQ(first.GetInt("COIN_COUNT"), 5);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened only to hold the lock at the moment of the kill. The first store went with the
        // block above, so this one is not refused.
        SqliteStore held(path);
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    SqliteStore after(path);
    EXPECT_EQ(after.Refusal(), "");
    EXPECT_EQ(after.GetInt("COIN_COUNT"), 5) << "the refused store wrote nothing";
}

TEST(SqliteStoreTest, TheDefaultFileLivesInTheUsersDataFolder) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied before the environment changes, since setenv may invalidate what getenv returned.
    // Afterwards oldXdg serves only to tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/here", 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "/data/here/numpaths/preferences.sqlite3");
    // Without XDG_DATA_HOME the path falls back to .local/share under HOME. The environment is
    // read at each call, so both answers can be checked in one process.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "/home/player/.local/share/numpaths/preferences.sqlite3");
    // If it was not set at the start, the unsetenv above has already left it that way.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}
