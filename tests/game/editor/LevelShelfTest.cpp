// The shelf of "My levels": ids are made by the shelf from plain letters and digits whatever the name
// holds, files are replaced whole, and only what the shelf could have written is listed.
#include "game/editor/LevelShelf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace game::editor;

namespace {

// Checks how level text is kept under short ids, in a folder and in a key store, each test working
// through the shelf's own calls. The temporary folder carries the process id, so test programs
// running side by side do not share one, and it is cleared before and after each test. The folder
// shelves live one level down, in "levels", which lets a test look beside the shelf for stray
// files. Failures come back as false or an empty result, with the reason in the error string
// passed in.
struct Shelves : ::testing::Test {
    std::filesystem::path folder;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("numpaths-shelf-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up cannot turn into a
        // test failure.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace

TEST_F(Shelves, IdsComeFromTheNameButNeverCarryAPathOrAnotherKey) {
    FolderShelf shelf(folder / "levels");
    struct Case {
        const char* name;
        const char* id;
    } cases[] = {
        {"My level", "my-level"},
        {"../../etc/passwd", "etc-passwd"},
        {"/root/.ssh/id", "root-ssh-id"},
        {"C:\\Windows\\win.ini", "c-windows-win-ini"},
        {"FirstLaunch", "firstlaunch"},
        {"caf\xC3\xA9 \xE2\x86\xBB 12", "caf-12"},
        {"...", "level"},
        {"", "level"},
        {"a-very-long-name-that-goes-on-and-on-and-on-past-any-limit",
         "a-very-long-name-that-goes-on-and-on"},
    };
    // Letters are lowered and each run of other characters becomes one hyphen, with none at either
    // end: "../../etc/passwd" gives "etc-passwd". If nothing remains, the id is "level". NewId
    // only proposes an id and stores nothing, which is why two names in the table can both get
    // "level".
    for (const Case& c : cases) {
        const std::string id = NewId(shelf, c.name);
        EXPECT_EQ(id, c.id) << c.name;
        EXPECT_TRUE(IsShelfId(id)) << c.name;
    }
    std::string error;
    ASSERT_TRUE(shelf.Write("my-level", "one", error)) << error;
    ASSERT_TRUE(shelf.Write("my-level-2", "two", error)) << error;
    // Both my-level and my-level-2 are taken, so counting goes on to 3.
    EXPECT_EQ(NewId(shelf, "My level"), "my-level-3") << "a name already on the shelf gets a number";
    for (const char* bad : {"../x", "x/y", "", "-x", "X", "x.json", "x y"}) {
        EXPECT_FALSE(IsShelfId(bad)) << bad;
        EXPECT_FALSE(shelf.Write(bad, "text", error)) << bad;
        EXPECT_FALSE(shelf.Read(bad, error)) << bad;
    }
    // From inside "levels", the id "../x" would have pointed here.
    EXPECT_FALSE(std::filesystem::exists(folder / "x")) << "nothing was written outside the shelf";
}

TEST_F(Shelves, AFolderShelfWritesWholeFilesAndListsOnlyItsOwn) {
    FolderShelf shelf(folder / "levels");
    std::string error;
    EXPECT_TRUE(shelf.Ids().empty()) << "a folder that does not exist yet is an empty shelf";
    // The first write also creates the missing folder; the second replaces the text under the same
    // id.
    ASSERT_TRUE(shelf.Write("first", "{\"name\": \"First\"}", error)) << error;
    ASSERT_TRUE(shelf.Write("first", "{\"name\": \"First, again\"}", error)) << error;
    EXPECT_EQ(*shelf.Read("first", error), "{\"name\": \"First, again\"}");
    EXPECT_FALSE(std::filesystem::exists(folder / "levels" / "first.json.new")) << "no side file left behind";
    // What else lies in the folder is not a level of the shelf's.
    std::ofstream(folder / "levels" / "notes.txt") << "x";
    // An id has no capital letters, so this file is passed over despite its ending. The next entry
    // has a fitting name but is a directory.
    std::ofstream(folder / "levels" / "Capital.json") << "x";
    std::filesystem::create_directories(folder / "levels" / "sub.json");
    EXPECT_EQ(shelf.Ids(), std::vector<std::string>{"first"});
    EXPECT_FALSE(shelf.Read("sub", error));
    ASSERT_TRUE(shelf.Remove("first", error)) << error;
    EXPECT_FALSE(shelf.Remove("first", error));
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_TRUE(shelf.Ids().empty());
}

TEST_F(Shelves, AStoreShelfKeepsItsLevelsInAStoreOfItsOwn) {
    // The shelf takes ownership of the store, so the test reaches the levels only through the
    // shelf.
    StoreShelf shelf(std::make_unique<np::MemoryStore>());
    std::string error;
    ASSERT_TRUE(shelf.Write("b-level", "B", error));
    ASSERT_TRUE(shelf.Write("a-level", "A", error));
    // Written as b and then a, listed in sorted order.
    EXPECT_EQ(shelf.Ids(), (std::vector<std::string>{"a-level", "b-level"}));
    EXPECT_EQ(*shelf.Read("a-level", error), "A");
    ASSERT_TRUE(shelf.Remove("a-level", error));
    EXPECT_FALSE(shelf.Read("a-level", error));
    EXPECT_EQ(shelf.Ids(), std::vector<std::string>{"b-level"});
}
