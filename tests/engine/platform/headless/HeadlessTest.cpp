/*
 * Scripted input and runs without a window are exercised here from the JSON text to the files left
 * on disk. InputScript::Parse turns text into events sorted by frame, and ScriptPlayer, set as the
 * feeder of Input, releases them as Runtime::Step advances. RunHeadless joins such a script to a
 * requested scene and writes a state file, a screenshot or a sound file, which the tests read back
 * with ordinary parsers. The log outlives a single Runtime, so a test that inspects it clears it
 * first. The last test calls DumpState directly, after a step has built its scene.
 */
#include "engine/platform/headless/Headless.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace np;

// Each case pairs a script with a fragment its error must contain, so a refusal for the wrong
// reason fails too. The message must also carry the file name handed to Parse, since the text
// alone doesn't tell a designer which file to open.
TEST(InputScript, RefusesBadScriptsNamingTheEventAndField) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "must be an object"},
        {R"({"screen": [0, 10]})", "\"screen\""},
        {R"({"touch": 1})", "\"touch\""},
        {R"({"safeArea": [0, 0, 44, 34]})", "\"safeArea\": must be an object"},
        {R"({"safeArea": {"top": -1}})", "\"safeArea\" \"top\""},
        {R"({"safeArea": {"notch": 44}})", "unknown member \"notch\""},
        {R"({"speed": 2})", "unknown member \"speed\""},
        {R"({"events": [{"pointer": "down", "x": 1, "y": 2}]})", "event 0: \"frame\""},
        {R"({"events": [{"frame": 1, "pointer": "tap", "x": 1, "y": 2}]})", "\"pointer\" must be"},
        {R"({"events": [{"frame": 1, "pointer": "down", "x": 1}]})", "\"y\" is missing"},
        {R"({"events": [{"frame": 1, "pointer": "down", "world": [1]}]})", "\"world\" must be [x, z]"},
        {R"({"events": [{"frame": 1}, {"frame": 2, "key": "Q", "down": true}]})",
         "event 0: needs exactly one"},
        {R"({"events": [{"frame": 2, "key": "Q", "down": true}]})", "\"key\" must name a key"},
        {R"({"events": [{"frame": 2, "touch": {"id": 0, "phase": "lifted", "x": 0, "y": 0}}]})", "\"phase\""},
        {R"({"events": [{"frame": 0, "key": "Left", "down": true}]})", "\"frame\" must be"},
        {R"({"events": [{"frame": 1, "pointer": "down", "x": 1e300, "y": 0}]})", "\"x\" must be a number"},
        {R"({"events": [{"frame": 1, "pointer": "down", "world": [6666e666, 0]}]})", "not valid JSON"},
        {R"({"events": [{"frame": 1, "touch": {"id": -1, "phase": "began", "x": 0, "y": 0}}]})", "\"id\""},
        {R"({"events": [{"frame": 1, "pointer": "down", "wrld": [0, 0], "x": 0, "y": 0}]})",
         "event 0: unknown member \"wrld\""},
        {R"({"events": [{"frame": 1, "key": "Left", "down": true, "up": false}]})",
         "event 0: unknown member \"up\""},
        {R"({"events": [{"frame": 1, "touch": {"id": 0, "phase": "began", "x": 0, "y": 0}, "x": 1}]})",
         "event 0: unknown member \"x\""},
        {R"({"events": [{"frame": 1, "touch": {"id": 0, "phase": "began", "x": 0, "y": 0, "pressure": 1}}]})",
         "event 0, touch: unknown member \"pressure\""},
    };
    // ADD_FAILURE and EXPECT_NE don't end the test, so one accepted script still lets the
    // remaining cases run. An exception not derived from std::runtime_error would leave the loop
    // and fail the test at once.
    for (const Case& c : cases) {
        try {
            InputScript::Parse(c.text, "level1.input.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("level1.input.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << c.text << " -> " << msg;
        }
    }
}

// The events are listed as frames 3, 2, 2, 4 to prove the sorting; each Step below then advances
// one frame and checks what became due on it.
TEST(InputScript, PlaysEventsOnTheirFrames) {
    InputScript s = InputScript::Parse(R"({"screen": [300, 600], "touch": true, "safeArea": {"top": 30},
      "events": [
        {"frame": 3, "pointer": "up", "x": 5, "y": 6},
        {"frame": 2, "pointer": "down", "world": [1, 2]},
        {"frame": 2, "key": "Left", "down": true},
        {"frame": 4, "touch": {"id": 7, "phase": "began", "x": 9, "y": 9}}]})",
                                       "s.json");
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].frame, 2) << "sorted by frame";
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    Vec3 projected{};
    // This projection maps board x and z to pixels times ten, so world [1, 2] must arrive as
    // pointer position (10, 20). It also keeps the point it was given, which lets the test check
    // the height that the script itself doesn't state.
    in.SetFeeder(ScriptPlayer(s, [&](Vec3 w) -> std::optional<Vec2> {
        projected = w;
        return Vec2(w.x * 10, w.z * 10);
    }));
    // Frame 1 has no events, yet the screen, safe area and touch setting must hold already. Top is
    // the third inset, so a script naming only "top": 30 gives {0, 0, 30, 0}.
    rt.Step(1 / 60.f);
    EXPECT_EQ(in.ScreenSize(), Vec2(300, 600));
    EXPECT_EQ(in.SafeArea(), (SafeAreaInsets{0, 0, 30, 0}));
    EXPECT_TRUE(in.IsTouchPlatform());
    EXPECT_FALSE(in.ButtonHeld(0));
    // Both events of frame 2 must arrive in the same step: the pointer press and the Left key,
    // which pulls the horizontal axis to -1.
    rt.Step(1 / 60.f);
    EXPECT_TRUE(in.ButtonWentDown(0));
    EXPECT_EQ(in.PointerPosition(), Vec2(10, 20));
    EXPECT_EQ(projected, Vec3(1, 0.1f, 2)) << "board points sit at the board's height";
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), -1);
    rt.Step(1 / 60.f);
    EXPECT_TRUE(in.ButtonWentUp(0));
    rt.Step(1 / 60.f);
    // A touch keeps the id from the script as its fingerId. The count is asserted first because
    // GetTouch returns a pointer that is followed on the next line.
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0)->fingerId, 7);
}

TEST(InputScript, WorldPointsWithoutACameraAreSkippedWithAWarning) {
    InputScript s =
        InputScript::Parse(R"({"events": [{"frame": 1, "pointer": "down", "world": [0, 0]}]})", "s.json");
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    Log::Clear();
    // The empty second argument means there is nothing to turn a board point into a pixel. The
    // press must then be dropped whole, not played at some default position, so button 0 stays up.
    in.SetFeeder(ScriptPlayer(s, {}));
    rt.Step(1 / 60.f);
    EXPECT_FALSE(in.ButtonHeld(0));
    EXPECT_TRUE(Log::Contains("no main camera"));
}

TEST(Headless, WritesTheStateAndTheLastFrame) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "numpaths-headless-test";
    fs::create_directories(dir);
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    rt.SetBuildList(
        {{"Level 1", [](Runtime& r) {
              SceneObject& root = r.CreateObject("Root");
              r.CreateObject("Child", &root.GetTransform()).GetTransform().SetLocalPosition({1, 2, 3});
          }}});
    // LoadScene only requests the scene; its builder runs later, within the run. Clearing the log
    // after this call and then writing "hello" makes that line entry 0 of the dump, so the run
    // must keep what was logged before it.
    rt.LoadScene(0);
    Log::Clear();
    Log::Info("hello");
    HeadlessSettings hs;
    hs.frames = 5;
    hs.size = {60, 40};
    hs.screenshot = (dir / "shot.png").string();
    hs.state = (dir / "state.json").string();
    StateSources sources;
    // Prefs come through a callback, and its result lands under "prefs". No other source is set,
    // yet "analytics" must still be a key of the file, so readers needn't test for its presence.
    sources.prefs = [] { return nlohmann::json{{"COIN_COUNT", 3}}; };
    // A false result ends the test here, since the checks below would otherwise read files that
    // may not exist.
    ASSERT_TRUE(RunHeadless(
        rt, in, hs, {},
        [](Canvas& c) {
            c.Clear({0, 0, 1, 1});
        },
        sources));

    std::ifstream f(hs.state);
    nlohmann::json state = nlohmann::json::parse(f);
    for (const char* key : {"frame", "scene", "objects", "prefs", "analytics", "audio", "log"})
        EXPECT_TRUE(state.contains(key)) << key;
    EXPECT_EQ(state["frame"], 5);
    EXPECT_EQ(state["scene"]["name"], "Level 1");
    EXPECT_EQ(state["scene"]["buildIndex"], 0);
    // Objects are listed with the parent before its child, so index 1 is the child and its path
    // starts with the parent's name.
    ASSERT_EQ(state["objects"].size(), 2u);
    EXPECT_EQ(state["objects"][1]["path"], "Root/Child");
    EXPECT_EQ(state["objects"][1]["position"], nlohmann::json({1.0, 2.0, 3.0}));
    EXPECT_EQ(state["prefs"]["COIN_COUNT"], 3);
    EXPECT_EQ(state["log"][0]["text"], "hello");

    Image shot = CairoCanvas::LoadPng(hs.screenshot);
    EXPECT_EQ(shot.width, 60);
    EXPECT_EQ(shot.height, 40);
    // Byte 2 is the blue channel of the first pixel. The drawing function cleared the canvas to
    // pure blue, so 255 shows that its output reached the file.
    EXPECT_EQ(shot.rgba[2], 255);
    fs::remove_all(dir);
}

// The script's screen has to be in force before the scene is built, because a builder may lay
// things out by it. Each case records what the builder saw and compares that with the size of the
// picture.
TEST(Headless, TheScriptsScreenIsTheOneTheFirstSceneIsBuiltForAndTheScreenshotShows) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "numpaths-headless-screen-test";
    fs::create_directories(dir);
    struct Case {
        const char* script;
        Vec2 screen;
        SafeAreaInsets insets;
    } cases[] = {
        {R"({"screen": [39, 84], "safeArea": {"top": 4, "bottom": 3}})", {39, 84}, {0, 0, 4, 3}},
        {R"({"events": []})", {60, 40}, {1, 2, 0, 0}}, // the run's own settings hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Runtime rt;
        Input& in = rt.AddSystem<Input>();
        // Starts at zero so that a builder that never runs fails the comparison. The builder
        // captures these locals by reference, which holds because the run ends within the same
        // pass of the loop.
        Vec2 builtFor{0};
        SafeAreaInsets builtInside;
        rt.SetBuildList({{"Level 1", [&](Runtime&) {
                              builtFor = in.ScreenSize();
                              builtInside = in.SafeArea();
                          }}});
        rt.LoadScene(0);
        HeadlessSettings hs;
        hs.frames = 2;
        hs.size = {60, 40};
        hs.safeArea = {1, 2, 0, 0};
        hs.script = InputScript::Parse(c.script, "s.json");
        hs.screenshot = (dir / "shot.png").string();
        ASSERT_TRUE(RunHeadless(rt, in, hs, {}, [](Canvas& canvas) { canvas.Clear({0, 0, 1, 1}); }, {}));
        EXPECT_EQ(builtFor, c.screen);
        EXPECT_EQ(builtInside, c.insets);
        Image shot = CairoCanvas::LoadPng(hs.screenshot);
        EXPECT_EQ(shot.width, int(c.screen.x));
        EXPECT_EQ(shot.height, int(c.screen.y));
    }
}

namespace {
// Plays a sound at the frames it is given.
struct Player : Component {
    // Frame numbers compared for equality with time.frameCount, which is 1 on the first frame.
    // They need no order, and a number listed twice plays the sound twice.
    std::vector<int64_t> at;
    std::string sound;
    void OnFrame() override {
        for (int64_t f : at)
            if (Object().GetRuntime().time.frameCount == f) Audio::Of(Object().GetRuntime()).Play(sound);
    }
};
} // namespace

TEST(Headless, ListsTheCuesByFrameAndWritesTheRunsSoundTheSameEachTime) {
    namespace fs = std::filesystem;
    // The process id keeps two test processes running at once from writing over each other's
    // recordings.
    const fs::path dir = fs::temp_directory_path() / ("numpaths-headless-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Every call builds its own Runtime, Input and sounds, so the second recording can't inherit
    // anything from the first and equal bytes mean the run itself is repeatable.
    auto run = [&](const std::string& name) {
        Runtime rt;
        Input& in = rt.AddSystem<Input>();
        Audio::Of(rt).LoadSounds(R"({ "sounds": { "tick": { "wave": "square", "sustain": 0.02, "decay": 0.02 },
                                                  "bell": { "wave": "sine", "sustain": 0.1, "decay": 0.3 } } })",
                                 "sounds.json");
        rt.SetBuildList({{"Level", [](Runtime& r) {
                              Player& p = r.CreateObject("Player").AddComponent<Player>();
                              p.at = {3, 5};
                              p.sound = "tick";
                              Player& q = r.CreateObject("Bell").AddComponent<Player>();
                              q.at = {10};
                              q.sound = "bell";
                          }}});
        rt.LoadScene(0);
        HeadlessSettings hs;
        hs.frames = 10;
        hs.size = {60, 40};
        hs.state = (dir / (name + ".json")).string();
        hs.audioOut = (dir / (name + ".wav")).string();
        EXPECT_TRUE(RunHeadless(rt, in, hs, {}, {}, {}));
        EXPECT_EQ(Audio::Of(rt).Device(), nullptr) << "the recording ends with the run";
    };
    run("a");
    run("b");

    std::ifstream f(dir / "a.json");
    const nlohmann::json state = nlohmann::json::parse(f);
    EXPECT_EQ(state["audio"], nlohmann::json::parse(R"([{"frame": 3, "cue": "tick"}, {"frame": 5, "cue": "tick"},
                                                        {"frame": 10, "cue": "bell"}])"));
    const WavSound a = ReadWav((dir / "a.wav").string());
    EXPECT_EQ(a.sampleRate, Audio::SAMPLE_RATE);
    // A cue of frame n starts at sample (n - 1) x 800; the bell of the last frame rings out after it.
    const size_t perFrame = Audio::SAMPLE_RATE / 60;
    // Returns the peak absolute sample in [from, to). The range is cut at the end of the
    // recording, and an empty range gives 0.
    auto loudest = [&](size_t from, size_t to) {
        float m = 0;
        for (size_t i = from; i < to && i < a.samples.size(); ++i) m = std::max(m, std::fabs(a.samples[i]));
        return m;
    };
    // Exact zero is expected: the first cue belongs to frame 3, so the two frames before it hold
    // pure silence, and the third must be audible.
    EXPECT_EQ(loudest(0, 2 * perFrame), 0.0f);
    EXPECT_GT(loudest(2 * perFrame, 3 * perFrame), 0.1f);
    // The bell starts with frame 10, at 9/60 = 0.15 s, and lasts 0.1 + 0.3 s, so it ends near 0.55
    // s. The bounds are 10/60 + 0.3 = 0.47 s and 10/60 + 0.5 = 0.67 s: the file outlasts the ten
    // frames but doesn't run on.
    EXPECT_GT(a.samples.size(), 10 * perFrame + size_t(0.3 * Audio::SAMPLE_RATE));
    EXPECT_LT(a.samples.size(), 10 * perFrame + size_t(0.5 * Audio::SAMPLE_RATE));
    EXPECT_EQ(a.samples.back(), 0.0f);
    std::ifstream wa(dir / "a.wav", std::ios::binary), wb(dir / "b.wav", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytesA((std::istreambuf_iterator<char>(wa)), std::istreambuf_iterator<char>());
    const std::string bytesB((std::istreambuf_iterator<char>(wb)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytesA, bytesB) << "the same run, the same bytes";
    fs::remove_all(dir);
}

// Texts reach the dump from outside: a log line quoting a Latin-1 file, a stored key, an object named
// by a file. None of them may cost the dump; bytes that are not UTF-8 arrive as U+FFFD.
TEST(Headless, TextsThatAreNotUtf8ReachTheStateFileReplaced) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "numpaths-headless-utf8";
    fs::create_directories(dir);
    Runtime rt;
    Input& in = rt.AddSystem<Input>();
    // 0xE9 opens a three-byte sequence that never follows, so it becomes one U+FFFD. 0xFF and 0xFE
    // can't occur in UTF-8 at all and become one each.
    rt.SetBuildList({{"Caf\xe9", [](Runtime& r) { r.CreateObject("\xff\xfe"); }}});
    rt.LoadScene(0);
    Log::Clear();
    Log::Error("scene \"caf\xe9.json\" cannot be read");
    HeadlessSettings hs;
    hs.frames = 1;
    hs.state = (dir / "state.json").string();
    StateSources sources;
    // Keys need the same treatment as values: "k" ends in a lead byte without its continuation. ED
    // A0 80 encodes a surrogate, which UTF-8 forbids, and counts as three bad bytes.
    sources.prefs = [] { return nlohmann::json{{"k\xc3", "v\xed\xa0\x80"}, {"caf\xc3\xa9", 1}}; };
    ASSERT_TRUE(RunHeadless(rt, in, hs, {}, {}, sources));

    std::ifstream f(hs.state);
    nlohmann::json state = nlohmann::json::parse(f);
    EXPECT_EQ(state["scene"]["name"], "Caf\xef\xbf\xbd");
    EXPECT_EQ(state["objects"][0]["path"], "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(state["log"][0]["text"], "scene \"caf\xef\xbf\xbd.json\" cannot be read");
    EXPECT_EQ(state["prefs"]["k\xef\xbf\xbd"], "v\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(state["prefs"]["caf\xc3\xa9"], 1) << "well-formed UTF-8 stays as it is";
    fs::remove_all(dir);
}

// The dump of a deep tree grows with the number of objects, not with the square of its depth: each
// object names its parent by index, and its path the nearest objects only.
TEST(StateDump, ADeepTreeNamesParentsByIndexAndCutsLongPaths) {
    Runtime rt;
    rt.SetBuildList({{"Deep", [](Runtime& r) {
                          Transform* parent = nullptr;
                          for (int i = 0; i < 1000; ++i) parent = &r.CreateObject("o", parent).GetTransform();
                      }}});
    rt.LoadScene(0);
    // The scene is built during this step; a dump taken before it would hold none of the objects.
    rt.Step(1 / 60.f);
    const nlohmann::json state = DumpState(rt, {});
    const nlohmann::json& objects = state["objects"];
    ASSERT_EQ(objects.size(), 1000u);
    // A parent is an index into this same array, with -1 for an object at the top.
    EXPECT_EQ(objects[0]["parent"], -1);
    EXPECT_EQ(objects[0]["path"], "o");
    EXPECT_EQ(objects[2]["parent"], 1);
    EXPECT_EQ(objects[2]["path"], "o/o/o");
    std::string cut = "...";
    for (size_t i = 0; i < STATE_PATH_DEPTH; ++i) cut += "/o";
    EXPECT_EQ(objects[999]["path"], cut);
    EXPECT_EQ(objects[999]["parent"], 998);
    // With one-letter names the path at depth n has 2n - 1 characters, which sums to 1,000,000
    // over the thousand objects. The limit of 400 bytes each leaves room for the other fields but
    // not for full paths.
    EXPECT_LT(StateText(state).size(), 1000u * 400u) << "full paths would take 1000 * 1000";
}
