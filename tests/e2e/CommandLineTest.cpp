/*
 * Checks the command line from two sides: what the parser makes of a list of arguments, and what a
 * whole run returns and leaves on disk. The larger tests make a scratch folder, point the run's
 * store and state into it, call app::Run in this same process and read the JSON state back. Status
 * 0 is a finished run, 2 refused input and 1 a window that could not open. Environment variables
 * and the editor session outlive a run, so a test that changes them puts them back.
 */
#include "app/App.h"
#include "app/Game.h"
#include "engine/core/Log.h"
#include "game/editor/EditorSession.h"
#include "game/editor/ShareCode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using app::ParseArguments;

TEST(CommandLine, ReadsEveryFlag) {
    app::Options o = ParseArguments({"--headless",   "--frames",    "120",     "--input",    "s.json",
                                     "--screenshot", "a.png",       "--state", "s.out.json", "--prefs",
                                     "/tmp/p.db",    "--scene",     "3",       "--size",     "300x500",
                                     "--designer",   "--audio-out", "run.wav", "--data",     "/tmp/d"});
    // Stops here on a parse error, since the fields checked below would mean nothing.
    ASSERT_EQ(o.error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.input, "s.json");
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.state, "s.out.json");
    EXPECT_EQ(o.prefs, "/tmp/p.db");
    EXPECT_EQ(o.data, "/tmp/d");
    EXPECT_EQ(o.scene, 3);
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 500);
    EXPECT_TRUE(o.designer);
    EXPECT_EQ(o.audioOut, "run.wav");
    // A script plays in the window too.
    EXPECT_EQ(ParseArguments({"--input", "s.json", "--frames", "60"}).error, "");
}

// Each case gives a fragment of the expected message, so the wording around it may change. The
// size "0x100" has the right shape but a width of zero, so matching the pattern is not enough. The
// paths "/tmp/x/../p.db" and "./s.json" show that two names are compared as files and not as
// texts.
TEST(CommandLine, RefusesBadArgumentsWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "not a whole number"},
        {{"--frames", "12x"}, "not a whole number"},
        {{"--size", "100"}, "WIDTHxHEIGHT"},
        {{"--size", "0x100"}, "WIDTHxHEIGHT"},
        {{"--scene", "one"}, "not a build index"},
        {{"--input", "--headless"}, "--input needs a value"},
        {{"--fast"}, "unknown option \"--fast\""},
        {{"--state", "x.json"}, "need --headless"},
        {{"--audio-out", "x.wav"}, "need --headless"},
        {{"--headless", "--audio-out"}, "--audio-out needs a value"},
        {{"--prefs", ""}, "--prefs needs a file path, not an empty text"},
        {{"--headless", "--state", ""}, "--state needs a file path"},
        {{"--headless", "--prefs", "/tmp/p.db", "--state", "/tmp/p.db"},
         "--prefs and --state name the same file"},
        {{"--headless", "--prefs", "/tmp/p.db", "--screenshot", "/tmp/x/../p.db"},
         "--prefs and --screenshot name the same file"},
        {{"--headless", "--input", "s.json", "--state", "./s.json"},
         "--input and --state name the same file"},
        {{"--headless", "--state", "out", "--audio-out", "out"},
         "--state and --audio-out name the same file"},
        {{"--open"}, "--open needs a value"},
        {{"--scene", "1", "--editor"}, "give one"},
        {{"--open", "AAAA", "--scene", "2"}, "give one"},
    };
    for (const Case& c : cases) {
        app::Options o = ParseArguments(c.args);
        // Several cases begin with --headless, so the printed error is what tells them apart when
        // one fails.
        EXPECT_NE(o.error.find(c.says), std::string::npos) << c.args[0] << " -> " << o.error;
    }
}

TEST(CommandLine, BadScriptExitsWithTwo) {
    // The parser accepts the path without looking for the file; the missing script is found when
    // the run starts.
    app::Options o = ParseArguments({"--headless", "--frames", "1", "--input", "/nonexistent/script.json"});
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(app::Run(o), 2);
}

namespace {

namespace fs = std::filesystem;

// A scratch folder of the test's own, removed afterwards.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name)
        : dir(fs::temp_directory_path() / ("numpaths-cl-" + name + "-" + std::to_string(::getpid()))) {
        // The process id keeps test processes running side by side apart, but ids are reused, so a
        // folder left by a crashed run is emptied first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() {
        // The overload with an error code does not throw on a file system error; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Write(const std::string& file, const std::string& text) const {
        const fs::path p = dir / file;
        // Lets a caller write "assets/scenes/broken.json" in one call, with no folder made
        // beforehand.
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(p) << text;
        return p.string();
    }
};

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream f(path);
    // With exceptions off, a missing or malformed file gives a discarded value, which is why
    // callers check is_object() before reading on.
    return nlohmann::json::parse(f, nullptr, false);
}

// The first component of that type in a state dump, or null.
nlohmann::json ComponentIn(const nlohmann::json& state, const std::string& type) {
    for (const auto& o : state["objects"])
        if (o["components"].contains(type)) return o["components"][type];
    // Indexing the returned null by a key gives null again, so a missing component fails the
    // caller's comparison without a crash.
    return nullptr;
}

} // namespace

// A scene that cannot be built is bad input: the run stops there and fails with the reason, and the
// state it leaves says so too.
TEST(CommandLine, ARefusedSceneFailsTheHeadlessRun) {
    Scratch scratch("refused");
    scratch.Write("assets/build.json", R"({ "scenes": ["scenes/broken.json"] })");
    scratch.Write(
        "assets/scenes/broken.json",
        R"({ "name": "Broken", "objects": [ { "id": "a", "components": [ { "type": "NoSuchThing" } ] } ] })");
    // Set just around the run and unset before the checks: a failing ASSERT leaves the test at
    // once and would leave later tests with this broken assets folder.
    setenv("NUMPATHS_ASSETS", (scratch.dir / "assets").c_str(), 1);
    const std::string state = (scratch.dir / "state.json").string();
    app::Options o = ParseArguments(
        {"--headless", "--frames", "30", "--state", state, "--prefs", (scratch.dir / "prefs.db").string()});
    const int status = app::Run(o);
    unsetenv("NUMPATHS_ASSETS");
    EXPECT_EQ(status, 2);
    const nlohmann::json dump = ReadJson(state);
    ASSERT_TRUE(dump.is_object());
    // Thirty frames were asked for and the dump was written after the first.
    EXPECT_EQ(dump["frame"], 1) << "the run stops at the refusal";
    // One single log line has to hold both the file and the unknown type; two lines with one each
    // do not count.
    bool named = false;
    for (const auto& line : dump["log"])
        named |= line["text"].get<std::string>().find("broken.json") != std::string::npos &&
                 line["text"].get<std::string>().find("NoSuchThing") != std::string::npos;
    EXPECT_TRUE(named) << "the log names the file and what is wrong";
}

// The runner, started at its own build index and played by touch: the platform is a touch device
// from its first scene on, so the runner's input system reads the finger. The run's analytics and
// device id are kept beside the store it was given, not in the user's data folder.
TEST(CommandLine, ATouchScriptPlaysTheRunnerByTouchFromItsFirstScene) {
    Scratch scratch("touch");
    nlohmann::json script = ReadJson(app::Game::DefaultAssetsRoot() + "/solutions/runner.json");
    ASSERT_TRUE(script.is_object());
    script["touch"] = true;
    // Rewrites the recorded mouse events as one finger with id 0: "down" becomes "began", "up"
    // becomes "ended" and the rest "moved", at the same frames and places.
    for (auto& e : script["events"]) {
        const std::string pointer = e["pointer"];
        const std::string phase = pointer == "down" ? "began" : pointer == "up" ? "ended" : "moved";
        // The new object is built in full before it replaces the old one, so it can still read the
        // old frame, x and y.
        e = {{"frame", e["frame"]}, {"touch", {{"id", 0}, {"phase", phase}, {"x", e["x"]}, {"y", e["y"]}}}};
    }
    const std::string input = scratch.Write("runner.touch.json", script.dump());
    const std::string state = (scratch.dir / "state.json").string();
    // Only named, not created: if the folder exists at the end, a run has written to it.
    const fs::path user = scratch.dir / "user";
    setenv("XDG_DATA_HOME", user.c_str(), 1);
    app::Options o =
        ParseArguments({"--headless", "--scene", "101", "--frames", "600", "--input", input, "--state", state,
                        "--prefs", (scratch.dir / "run" / "prefs.db").string()});
    const int status = app::Run(o);
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(status, 0);

    const nlohmann::json dump = ReadJson(state);
    EXPECT_EQ(dump["scene"]["buildIndex"], 101);
    EXPECT_EQ(ComponentIn(dump, "InputSystem")["touchControls"], true);
    EXPECT_EQ(ComponentIn(dump, "GameManager")["isGameCompleted"], true) << "won by touch";

    // From the start-up scene, which starts the services and asks for the device id.
    setenv("XDG_DATA_HOME", user.c_str(), 1);
    // Uses the same store path as the run above, so the files checked below are expected in the
    // same folder.
    const int again = app::Run(ParseArguments(
        {"--headless", "--frames", "5", "--prefs", (scratch.dir / "run" / "prefs.db").string()}));
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(again, 0);
    EXPECT_TRUE(fs::exists(scratch.dir / "run" / "analytics.jsonl"));
    EXPECT_TRUE(fs::exists(scratch.dir / "run" / "device-id"));
    EXPECT_FALSE(fs::exists(user)) << "nothing of the runs in the user's data folder";
}

// With no display to show it, the game in a window stops at once with a reason instead of running on
// unseen (SDL would draw into an offscreen driver it falls back to).
TEST(CommandLine, TheWindowedGameWithoutADisplayExitsWithAReason) {
    Scratch scratch("nodisplay");
    std::map<std::string, std::string> saved;
    // A variable that was not set gets no entry in the map and so stays unset after the restore,
    // where an empty value would be something else.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* v = std::getenv(name)) saved[name] = v;
        unsetenv(name);
    }
    testing::internal::CaptureStderr();
    const int status =
        app::Run(ParseArguments({"--frames", "3", "--prefs", (scratch.dir / "prefs.db").string()}));
    const std::string said = testing::internal::GetCapturedStderr();
    // Restored before the checks, so the environment is whole again whatever they find.
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(np::Log::Contains("Cannot open a window: there is no display"));
    EXPECT_NE(said.find("--headless runs without one"), std::string::npos) << said;
}

// A shared level's code on the command line: played at once, or opened in the editor; a bad one stops
// the run with the reason before anything is stored.
TEST(CommandLine, OpenPlaysASharedLevelOrOpensItInTheEditorAndRefusesABadCode) {
    Scratch scratch("open");
    game::editor::LevelModel level;
    level.name = "From a friend";
    level.routes.push_back({game::LineColor::BLUE, {0, -12}, {0, 11}, 1, 1});
    const std::string code = game::editor::EncodeLevel(level);
    const std::string prefs = (scratch.dir / "prefs.db").string();

    // The first ten characters stand for a code cut off in copying. This run comes first because
    // the accepted runs below get the same store path, and a store they had made would hide
    // whether the refused one touched it.
    EXPECT_EQ(app::Run(ParseArguments(
                  {"--headless", "--frames", "3", "--open", code.substr(0, 10), "--prefs", prefs})),
              2);
    EXPECT_FALSE(fs::exists(prefs)) << "a refused code touches no store";

    const std::string played = (scratch.dir / "played.json").string();
    // Here the code arrives inside a whole link, behind the #; the editor run below passes it
    // bare. Both forms have to work.
    ASSERT_EQ(app::Run(ParseArguments({"--headless", "--frames", "3", "--open",
                                       "https://example.org/#" + code, "--state", played, "--prefs", prefs})),
              0);
    nlohmann::json s = ReadJson(played);
    EXPECT_EQ(s["scene"]["name"], "Played level");
    // The dump holds the colour as a number, hence the cast of the enum.
    EXPECT_EQ(ComponentIn(s, "DrawManager")["lineColor"], int(game::LineColor::BLUE));

    const std::string edited = (scratch.dir / "edited.json").string();
    ASSERT_EQ(app::Run(ParseArguments({"--headless", "--frames", "3", "--editor", "--open", code, "--state",
                                       edited, "--prefs", prefs})),
              0);
    s = ReadJson(edited);
    EXPECT_EQ(s["scene"]["name"], "Editor");
    // Stays false when no object has this path, so a missing label fails the test as a wrong text
    // does.
    bool named = false;
    for (const auto& o : s["objects"])
        if (o["path"] == "Editor UI/Top bar/Name field/Name")
            named = o["components"]["TextLabel"]["text"] == "From a friend";
    EXPECT_TRUE(named) << "the editor holds the shared level";
    // The session belongs to the process, not to the run; without this the shared level would
    // still be in it for the next test.
    game::editor::EditorSession::Reset();
}
