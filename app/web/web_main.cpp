// The game in the browser: the same game as the window and the headless runner, on the page's canvas,
// with its progress in local storage. A link whose fragment (after '#') holds a shared level opens that
// level at once, at start and whenever the fragment changes; the fragment never leaves the browser.
// These functions are exported to the page's script:
//
//   numpaths_state()              the headless runner's state dump, as JSON text
//   numpaths_world_to_screen(...) a board point through the main camera, in the canvas's device pixels
//   numpaths_ui()                 the screen, its safe area and every shown button and label, as JSON
//   numpaths_interrupt()          the player is leaving (the back button): pause; 1 when it paused
//   numpaths_frame_times(out, n)  the last frames' durations in milliseconds; answers how many
//   numpaths_open_link(fragment)  a shared level from a link's fragment (the page calls it on hashchange)
#include "app/Game.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Haptics.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/Headless.h"
#include "engine/platform/web/WebAudio.h"
#include "engine/platform/web/WebLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/editor/EditorSession.h"
#include "game/editor/ShareCode.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {
app::Game* g_game = nullptr;
np::Runtime* g_runtime = nullptr;

nlohmann::json RectJson(const np::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// clang-format off
// The page's address without its fragment: what links to it are made of.
EM_JS(char*, np_web_page_address, (), {
    const address = location.origin + location.pathname + location.search;
    const bytes = lengthBytesUTF8(address) + 1;
    const buffer = _malloc(bytes);
    stringToUTF8(address, buffer, bytes);
    return buffer;
});

EM_JS(char*, np_web_fragment, (), {
    const fragment = location.hash.length > 1 ? location.hash.substring(1) : "";
    const bytes = lengthBytesUTF8(fragment) + 1;
    const buffer = _malloc(bytes);
    stringToUTF8(fragment, buffer, bytes);
    return buffer;
});

// The clipboard is written from the press that asked for it; older browsers copy from a selected field.
EM_JS(int, np_web_copy, (const char* text), {
    const t = UTF8ToString(text);
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(t).catch(function () {});
        return 1;
    }
    try {
        const area = document.createElement("textarea");
        area.value = t;
        area.style.cssText = "position:fixed;left:-1000px;top:0;opacity:0";
        document.body.appendChild(area);
        area.select();
        const ok = document.execCommand("copy");
        area.remove();
        return ok ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

std::string TakeText(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// Opens the level a link's fragment holds; a fragment that holds none opens the editor saying why,
// where the game would otherwise start as if the link had been plain.
void OpenFragment(np::Runtime& runtime, const std::string& fragment) {
    const std::string error = game::editor::OpenSharedLevel(runtime, fragment);
    if (error.empty()) return;
    np::Log::Warning("The link's level cannot be opened: " + error);
    game::editor::EditorSession::Get().notice = "This link's level cannot be opened. " + error;
    game::editor::OpenEditor(runtime);
}
} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* numpaths_state() {
    static std::string text;
    if (!g_game || !g_runtime) return "null";
    text = np::StateText(np::DumpState(*g_runtime, g_game->StateSources()));
    return text.c_str();
}

// Writes x, y (y up, device pixels of the canvas) into out; 0 when there is no main camera.
EMSCRIPTEN_KEEPALIVE int numpaths_world_to_screen(float x, float y, float z, float* out) {
    if (!g_runtime) return 0;
    np::Camera* camera = np::Camera::Main(*g_runtime);
    if (!camera) return 0;
    np::Vec3 screen = camera->WorldToScreen(np::Vec3(x, y, z));
    out[0] = screen.x;
    out[1] = screen.y;
    return 1;
}

// Screen pixels with y up, as everywhere in the game.
EMSCRIPTEN_KEEPALIVE const char* numpaths_ui() {
    static std::string text;
    np::Input* input = g_runtime ? g_runtime->GetSystem<np::Input>() : nullptr;
    if (!input) return "null";
    const np::Vec2 screen = input->ScreenSize();
    const np::SafeAreaInsets insets = input->SafeArea();
    nlohmann::json elements = nlohmann::json::array();
    for (const np::SceneObject* o : g_runtime->Objects()) {
        if (!o->ActiveInHierarchy() || (!o->GetComponent<np::Button>() && !o->GetComponent<np::TextLabel>()))
            continue;
        elements.push_back(
            {{"path", o->Path()}, {"rect", RectJson(np::UISystem::LayoutOf(*o, screen, insets))}});
    }
    text = nlohmann::json{{"screen", {screen.x, screen.y}},
                          {"safeArea", RectJson(np::UISystem::SafeRect(screen, insets))},
                          {"elements", elements}}
               .dump();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int numpaths_interrupt() {
    np::WebLoop* loop = np::WebLoop::Current();
    return loop && loop->Interrupt() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int numpaths_frame_times(float* out, int max) {
    np::WebLoop* loop = np::WebLoop::Current();
    if (!loop || !out || max <= 0) return 0;
    static std::vector<float> times;
    loop->FrameTimes(times);
    const size_t count = std::min(times.size(), size_t(max));
    std::copy(times.end() - long(count), times.end(), out);
    return int(count);
}

// Frames run since the start, and whether the loop waits on its timer (the last frame changed
// nothing on the page): 1, or on the display's refresh: 0. Writes both into out[0..1].
EMSCRIPTEN_KEEPALIVE int numpaths_loop(double* out) {
    np::WebLoop* loop = np::WebLoop::Current();
    if (!loop || !out) return 0;
    out[0] = double(loop->Frames());
    out[1] = loop->Still() ? 1 : 0;
    return 1;
}

EMSCRIPTEN_KEEPALIVE void numpaths_open_link(const char* fragment) {
    if (!g_runtime || !fragment || !*fragment) return;
    OpenFragment(*g_runtime, fragment);
}

} // extern "C"

int main() {
    static app::Game game; // first: the runtime and its scenes must go before the designer data
    static np::Runtime runtime;
    app::Game::AddSystems(runtime);
    np::Input& input = *runtime.GetSystem<np::Input>();
    static np::WebLoop loop(runtime, input);
    loop.onInterrupt = [] { return game.Interrupt(runtime); };

    // Making the sounds takes a slow phone a quarter of a second, and none plays before the player's
    // first touch: they are made once the first frame is on the screen.
    try {
        game.LoadAssets(runtime, app::Game::DefaultAssetsRoot(), false);
    } catch (const std::exception& e) {
        np::Log::Error(std::string("The game's data cannot be read: ") + e.what());
        return 1;
    }
    loop.afterFirstFrame = [] {
        try {
            game.LoadSounds(runtime, app::Game::DefaultAssetsRoot());
        } catch (const std::exception& e) {
            // As when any other file of the game's data is refused: the game does not go on.
            np::Log::Error(std::string("The game's data cannot be read: ") + e.what());
            emscripten_cancel_main_loop();
        }
    };
    game.OpenStore({});
    // Sound starts with the page's first touch or click, as browsers require; vibration where the
    // device has it.
    np::Audio::Of(runtime).OpenDevice(std::make_unique<np::WebAudioDevice>());
    np::Haptics::Of(runtime).SetMotor(np::WebVibrationMotor());
    g_game = &game;
    g_runtime = &runtime;
    game::editor::EditorSession& editor = game::editor::EditorSession::Get();
    editor.linkBase = TakeText(np_web_page_address());
    editor.copyText = [](const std::string& text) { return np_web_copy(text.c_str()) != 0; };
    const std::string fragment = TakeText(np_web_fragment());
    if (runtime.SceneCount() == 0)
        np::Log::Warning("The build list has no scenes yet");
    else if (!fragment.empty())
        OpenFragment(runtime, fragment);
    else
        runtime.LoadScene(0);
    loop.Run([](np::Canvas& canvas) { np::RenderSystem::Of(runtime).DrawFrame(canvas); });
}
