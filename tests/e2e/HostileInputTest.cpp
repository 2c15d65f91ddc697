// The executable given what a hostile tester would give it: files that are not what they claim, and
// texts that are not UTF-8. Each run ends, with a clear message, and what it writes still reads.
#include "app/App.h"
#include "engine/core/Log.h"
#include "game/flow/EventManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct HostileInput : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("numpaths-hostile-" + std::to_string(::getpid()));
    fs::path assets = dir / "assets";

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(assets / "scenes");
        Write("build.json", R"({"scenes": ["scenes/start.json"]})");
        ::setenv("NUMPATHS_ASSETS", assets.c_str(), 1);
        np::Log::Clear();
        game::EventManager::Clear();
    }
    void TearDown() override {
        ::unsetenv("NUMPATHS_ASSETS");
        fs::remove_all(dir);
        game::EventManager::Clear();
    }
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(assets / file, std::ios::binary) << text;
    }
    int Run(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless",
                                         "--frames",
                                         "3",
                                         "--prefs",
                                         (dir / "prefs.db").string(),
                                         "--state",
                                         (dir / "state.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        app::Options o = app::ParseArguments(args);
        EXPECT_EQ(o.error, "");
        return app::Run(o);
    }
    nlohmann::json State() {
        std::ifstream f(dir / "state.json");
        return nlohmann::json::parse(f, nullptr, false);
    }
    bool Logged(const nlohmann::json& state, const std::string& text) {
        for (const auto& line : state["log"])
            if (line["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }
};

} // namespace

// A scene saved as Latin-1 (or a picture given as a scene) is refused with the parser's own words,
// which quote its bytes: the state file still reads, with U+FFFD in their place.
TEST_F(HostileInput, ASceneThatIsNotUtf8LeavesAStateFileThatReads) {
    Write("scenes/start.json", "{\"name\": \"Caf\xe9\", \"objects\": []}");
    Run();
    const nlohmann::json state = State();
    ASSERT_TRUE(state.is_object()) << "the state file is JSON";
    EXPECT_TRUE(Logged(state, "scenes/start.json: not valid JSON"));
    EXPECT_TRUE(Logged(state, "\xef\xbf\xbd")) << "the Latin-1 byte it quotes";
}

// Designer files that are not regular files: a FIFO would block the run for ever, a link to /dev/zero
// would read until memory ran out, a directory was called "not valid JSON".
TEST_F(HostileInput, DesignerFilesThatAreNotFilesAreRefusedSayingWhatTheyAre) {
    ASSERT_EQ(::mkfifo((assets / "scenes/start.json").c_str(), 0600), 0);
    Run();
    EXPECT_TRUE(Logged(State(), "scenes/start.json: cannot be read: it is a FIFO, not a file"));

    fs::remove(assets / "scenes/start.json");
    fs::create_directory(assets / "scenes/start.json");
    Run();
    EXPECT_TRUE(Logged(State(), "scenes/start.json: cannot be read: it is a directory, not a file"));

    fs::remove(assets / "build.json");
    fs::create_symlink("/dev/zero", assets / "build.json");
    EXPECT_EQ(Run(), 2) << "the build list is read before anything runs";
    fs::remove(assets / "build.json");
    Write("build.json", R"({"scenes": []})");
    fs::create_symlink("/dev/zero", assets / "sprites.json");
    EXPECT_EQ(Run(), 2);
}

TEST_F(HostileInput, AnInputScriptThatIsNotAFileEndsTheRunWithTwo) {
    Write("scenes/start.json", R"({"name": "Start", "objects": []})");
    fs::create_directory(dir / "script");
    EXPECT_EQ(Run({"--input", (dir / "script").string()}), 2);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(Run({"--input", (dir / "fifo").string()}), 2);
    EXPECT_FALSE(fs::exists(dir / "prefs.db")) << "a refused script touches no store";
}

// Paths given on the command line are bytes, not UTF-8: a store and a screenshot under a folder named
// in Latin-1 are used or reported, and the state file that quotes them still reads.
TEST_F(HostileInput, PathsThatAreNotUtf8AreQuotedInAStateFileThatReads) {
    Write("scenes/start.json", R"({"name": "Start", "objects": []})");
    const fs::path odd = dir / "caf\xe9";
    fs::create_directory(odd);
    const app::Options o = app::ParseArguments(
        {"--headless", "--frames", "2", "--prefs", (odd / "prefs.db").string(), "--screenshot",
         (odd / "no/shot.png").string(), "--state", (dir / "state.json").string()});
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(app::Run(o), 1) << "the screenshot cannot be written";
    const nlohmann::json state = State();
    ASSERT_TRUE(state.is_object()) << "the state file is JSON";
    EXPECT_TRUE(Logged(state, "caf\xef\xbf\xbd/no/shot.png")) << "the path, its Latin-1 byte replaced";
    EXPECT_TRUE(fs::exists(odd / "prefs.db")) << "the store is where the path says";
}
