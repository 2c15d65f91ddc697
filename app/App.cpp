/*
 * Turns a command line into settings and then into one run of the game. ParseArguments fills an
 * Options and stops at the first mistake, leaving its text in the error field; Run takes finished
 * Options and returns the exit code. Run goes through systems, input script, assets, start scene
 * and shared level before it opens the preference store, then loads the first scene and enters the
 * headless loop or the window. Both loops share one draw function and one mapping from board
 * points to the screen.
 */
#include "app/App.h"

#include "app/Game.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/desktop/DesktopWindow.h"
#include "engine/platform/desktop/SdlAudio.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/RenderSystem.h"
#include "game/editor/EditorSession.h"
#include "game/editor/ShareCode.h"
#include "game/services/Services.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace app {

const char* Usage() {
    return "usage: numpaths [options]\n"
           "  (no option)          the game in a window, from the start-up scene\n"
           "  --headless           the same frame loop without a window, 1/60 s per frame\n"
           "  --frames N           stop after N frames (headless default: 600)\n"
           "  --input FILE         play an input script (see the README); in a window, at its size\n"
           "  --screenshot FILE    headless: write the last frame as PNG\n"
           "  --state FILE         headless: write the state at the end as JSON\n"
           "  --audio-out FILE     headless: write the run's sound as WAV (48 kHz, mono)\n"
           "  --prefs PATH         keep the preference store in PATH\n"
           "  --data DIR           keep the run's analytics and device id in DIR (default: beside\n"
           "                       the --prefs file, else the user's data folder)\n"
           "  --scene N            start at build index N\n"
           "  --size WxH           the view's size in pixels (default 540x960)\n"
           "  --designer           run the designers' arrangements after each load and draw gizmos\n"
           "  --editor             start in the level editor\n"
           "  --open CODE          play a shared level (its code, or the whole link) at once;\n"
           "                       with --editor, open it in the editor\n"
           "  --help               this text\n";
}

namespace {

// Reads a whole decimal number from min to max, both included, and leaves out alone on failure.
// strtol stops at the first character it cannot use, so "12a" leaves end on the a and is refused.
// A number too large for long comes back as the largest long, which the max test then catches.
bool ParseInt(const std::string& text, long min, long max, int& out) {
    // Without this an empty text would pass as 0 where the range allows it: end would already
    // point at the terminator.
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    out = int(v);
    return true;
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because its second
// half is "960x2". The bounds 16 and 8192 are repeated in the --size message of ParseArguments, so
// the two change together.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), 16, 8192, w) && ParseInt(text.substr(x + 1), 16, 8192, h);
}

// Two flags naming one file would have one overwrite the other: the state dump over the store, the
// store moving a script aside as a damaged database.
std::string SharedFileProblem(const Options& o) {
    namespace fs = std::filesystem;
    const std::pair<const char*, const std::string*> files[] = {{"--prefs", &o.prefs},
                                                                {"--input", &o.input},
                                                                {"--screenshot", &o.screenshot},
                                                                {"--state", &o.state},
                                                                {"--audio-out", &o.audioOut}};
    std::vector<std::pair<const char*, fs::path>> named;
    for (const auto& [flag, path] : files) {
        if (path->empty()) continue;
        std::error_code error;
        // weakly_canonical resolves links in the part of the path that exists and accepts a
        // missing tail, so an output file yet to be written can still be compared. Run from /work,
        // "a.json" and "./a.json" both become /work/a.json.
        fs::path resolved = fs::weakly_canonical(fs::absolute(*path, error), error);
        if (error) resolved = fs::path(*path).lexically_normal();
        for (const auto& [other, seen] : named)
            if (seen == resolved)
                return std::string(other) + " and " + flag + " name the same file \"" + *path + "\"";
        named.emplace_back(flag, resolved);
    }
    return {};
}

// Board points of an input script go through the main camera of the frame they are played in.
np::WorldToScreen WorldToScreen(np::Runtime& runtime) {
    // The runtime is captured by reference, so the returned function must not be called once the
    // runtime is gone. The camera is looked up at call time because a scene change can replace it.
    return [&runtime](np::Vec3 world) -> std::optional<np::Vec2> {
        np::Camera* camera = np::Camera::Main(runtime);
        if (!camera) return std::nullopt;
        return np::Vec2(camera->WorldToScreen(world));
    };
}

// The reason a scene was refused, word-wrapped on the background.
void DrawRefusal(np::Canvas& canvas, const std::string& message) {
    const np::Vec2 size = canvas.Size();
    canvas.Clear(np::Color::FromBytes(0xf4, 0xf1, 0xea));
    np::TextStyle style;
    style.size = 20;
    style.align = np::TextAlign::Left;
    const float margin = 24, width = size.x - 2 * margin, lineHeight = style.size * 1.4f;
    float y = size.y - margin - style.size;
    np::TextStyle title = style;
    title.bold = true;
    title.size = 26;
    canvas.DrawText("The level cannot be shown", {margin, y}, title);
    y -= lineHeight * 2;
    std::string line;
    size_t start = 0;
    // Gathers words until the next one would pass the width, then draws the line and starts a new
    // one with that word. The loop ends when y reaches the bottom edge, so a very long message
    // loses its end.
    while (start <= message.size() && y > 0) {
        size_t end = message.find(' ', start);
        if (end == std::string::npos) end = message.size();
        const std::string word = message.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        // A single word wider than the page stays whole on its own line; the test for an empty
        // line keeps a blank one from being drawn before it.
        if (!line.empty() && canvas.MeasureText(longer, style).x > width) {
            canvas.DrawText(line, {margin, y}, style);
            y -= lineHeight;
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    if (!line.empty() && y > 0) canvas.DrawText(line, {margin, y}, style);
}

} // namespace

Options ParseArguments(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and advances i, so the loop does not read it as an
        // option. A text starting with two dashes counts as the next option: "--state --headless"
        // gives "--state needs a value". One dash passes, so "--frames -5" reaches ParseInt and is
        // refused there for being below 0.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                o.error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        auto text = [&](std::string& into) {
            const std::string* v = value();
            if (!v) return;
            // An empty path would mean the default place (for --prefs, the player's own store).
            if (v->empty()) o.error = a + " needs a file path, not an empty text";
            into = *v;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--designer") {
            o.designer = true;
        } else if (a == "--editor") {
            o.editor = true;
        } else if (a == "--open") {
            text(o.open);
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (const std::string* v = value())
                if (!ParseInt(*v, 0, 100000000, o.frames))
                    o.error = "--frames: \"" + *v + "\" is not a whole number of frames";
        } else if (a == "--scene") {
            if (const std::string* v = value())
                if (!ParseInt(*v, 0, 100000, o.scene))
                    o.error = "--scene: \"" + *v + "\" is not a build index";
        } else if (a == "--size") {
            if (const std::string* v = value())
                if (!ParseSize(*v, o.width, o.height))
                    o.error = "--size: \"" + *v + "\" is not WIDTHxHEIGHT (16 to 8192 pixels each)";
        } else if (a == "--input") {
            text(o.input);
        } else if (a == "--screenshot") {
            text(o.screenshot);
        } else if (a == "--state") {
            text(o.state);
        } else if (a == "--audio-out") {
            text(o.audioOut);
        } else if (a == "--prefs") {
            text(o.prefs);
        } else if (a == "--data") {
            text(o.data);
        } else {
            o.error = "unknown option \"" + a + "\"";
        }
    }
    if (o.error.empty() && o.scene >= 0 && (o.editor || !o.open.empty()))
        o.error = "--scene, and --editor or --open, each choose where the game starts: give one";
    // Run reads these three in its headless branch alone; in a window they would be dropped
    // without a word.
    if (o.error.empty() && !o.headless && (!o.screenshot.empty() || !o.state.empty() || !o.audioOut.empty()))
        o.error = "--screenshot, --state and --audio-out need --headless";
    if (o.error.empty()) o.error = SharedFileProblem(o);
    return o;
}

// Gives 2 when input, a level, a scene or the store is refused, 1 when the window cannot open or
// the headless run fails, and 0 otherwise. The error and help fields are not looked at here, so
// the caller has to deal with them first.
int Run(const Options& options) {
    Game game; // declared first: the runtime (and its scenes) must go before the designer data
    np::Runtime runtime;
    runtime.designerMode = options.designer;
    Game::AddSystems(runtime);
    np::Input& input = *runtime.GetSystem<np::Input>();

    // Read everything that can be refused before the store is opened, so bad input touches nothing.
    std::optional<np::InputScript> script;
    if (!options.input.empty()) {
        try {
            script = np::InputScript::Load(options.input);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "numpaths: %s\n", e.what());
            return 2;
        }
    }
    try {
        game.LoadAssets(runtime, Game::DefaultAssetsRoot());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "numpaths: %s\n", e.what());
        return 2;
    }
    // With five scenes the valid indexes are 0 to 4, so 5 is refused. An empty build list skips
    // the test.
    int start = options.scene >= 0 ? options.scene : 0;
    if (runtime.SceneCount() > 0 && start >= runtime.SceneCount()) {
        std::fprintf(stderr, "numpaths: --scene %d: the build list has %d scenes\n", start,
                     runtime.SceneCount());
        return 2;
    }
    // A run's own files (analytics, the device id) go with the store it was given, not into the
    // user's data folder, which keeps the progress of the game as the user plays it.
    if (!options.data.empty())
        game::Services::SetDataFolder(std::filesystem::absolute(options.data));
    else if (!options.prefs.empty())
        game::Services::SetDataFolder(std::filesystem::absolute(options.prefs).parent_path());
    const game::editor::EditorSession& editor = game::editor::EditorSession::Get();
    if (options.editor && editor.editorScene < 0) {
        std::fprintf(stderr, "numpaths: --editor: the build list has no scene named \"%s\"\n",
                     game::editor::EDITOR_SCENE_NAME);
        return 2;
    }
    if (options.editor) start = editor.editorScene;
    std::optional<game::editor::LevelModel> shared;
    if (!options.open.empty()) {
        game::editor::DecodedLevel d = game::editor::DecodeLevel(game::editor::CodeOfLink(options.open));
        if (!d.level) {
            std::fprintf(stderr, "numpaths: --open: %s\n", d.error.c_str());
            return 2;
        }
        shared = std::move(d.level);
    }
    // The data folder has to be set by now: OpenStore also opens the shelf of the player's levels,
    // which on the desktop lies beside the run's data.
    game.OpenStore(options.prefs);
    // A store that another game holds, or that is another program's, is not played on: the other
    // game's progress, or the other program's file, comes first.
    if (const std::string& refusal = game.store->Refusal(); !refusal.empty()) {
        std::fprintf(stderr, "numpaths: %s\n", refusal.c_str());
        if (!options.headless)
            np::DesktopWindow::ShowError("numpaths", "The game cannot start: " + refusal + ".");
        return 2;
    }
    // For the editor, a shared level travels through the session's model, set before the scene
    // loads so that it is there when the scene starts. Without --editor, PlayLevel brings the
    // level up itself and start goes unused.
    if (shared && options.editor) {
        game::editor::EditorSession::Get().model = *shared;
        runtime.LoadScene(start);
    } else if (shared)
        game::editor::PlayLevel(runtime, *shared, game::editor::SceneUse::PlayFromLink);
    else if (runtime.SceneCount() > 0)
        runtime.LoadScene(start);
    else
        np::Log::Warning("The build list has no scenes yet");

    auto draw = [&](np::Canvas& canvas) { np::RenderSystem::Of(runtime).DrawFrame(canvas); };
    if (options.headless) {
        np::HeadlessSettings hs;
        hs.frames = options.frames >= 0 ? options.frames : hs.frames;
        hs.screenshot = options.screenshot;
        hs.state = options.state;
        hs.audioOut = options.audioOut;
        hs.size = {float(options.width), float(options.height)};
        hs.script = std::move(script);
        const bool ok =
            np::RunHeadless(runtime, input, hs, WorldToScreen(runtime), draw, game.StateSources());
        // Asked before ok, so a scene that could not be loaded gives 2 even if the loop itself
        // reported success.
        if (!runtime.SceneLoadError().empty()) {
            std::fprintf(stderr, "numpaths: %s\n", runtime.SceneLoadError().c_str());
            return 2;
        }
        return ok ? 0 : 1;
    }

    np::WindowSettings ws{"numpaths", options.width, options.height};
    if (script) {
        // The script's points are pixels of the screen it was made on.
        if (script->screen) {
            ws.width = int(script->screen->x);
            ws.height = int(script->screen->y);
        }
        ws.scripted = true;
        input.SetFeeder(np::ScriptPlayer(*script, WorldToScreen(runtime)));
    }
    np::DesktopWindow window;
    game::editor::EditorSession::Get().copyText = &np::DesktopWindow::CopyText;
    if (!window.Open(ws)) {
        std::fprintf(stderr, "numpaths: no window could be opened; --headless runs without one\n");
        return 1;
    }
    np::Audio& audio = np::Audio::Of(runtime);
    audio.OpenDevice(std::make_unique<np::SdlAudioDevice>()); // no sound card: a silent game
    // A scene that cannot be built leaves the window on its reason rather than on an empty board.
    auto drawOrRefusal = [&](np::Canvas& canvas) {
        // The error is looked up at each draw, so a scene that fails later in the run also turns
        // the window to its reason.
        if (runtime.SceneLoadError().empty()) return draw(canvas);
        DrawRefusal(canvas, runtime.SceneLoadError());
    };
    bool reported = false;
    int frame = 0;
    // The last function says whether to go on. With --frames 2 it answers true, true and then
    // false; a negative count answers true without counting, so the run lasts until the window
    // ends it. The reported flag keeps a load error from being printed again at the next call.
    window.Run(runtime, input, drawOrRefusal, [&] {
        if (!reported && !runtime.SceneLoadError().empty()) {
            reported = true;
            std::fprintf(stderr, "numpaths: %s\n", runtime.SceneLoadError().c_str());
        }
        return options.frames < 0 || frame++ < options.frames;
    });
    audio.CloseDevice(); // before the window shuts SDL down
    // The script's mapping holds a reference to runtime, so the feeder is taken out while runtime
    // is still alive.
    input.SetFeeder({});
    return runtime.SceneLoadError().empty() ? 0 : 2;
}

} // namespace app
