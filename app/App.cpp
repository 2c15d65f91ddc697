#include "app/App.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/desktop/DesktopWindow.h"

#include <cstdio>
#include <cstdlib>

namespace app {

const char* Usage() {
    return "usage: numpaths [--headless] [--frames N]\n"
           "  (no option)  the game in a window\n"
           "  --headless   run the frame loop without a window, at a fixed 1/60 s per frame\n"
           "  --frames N   stop after N frames (headless)\n";
}

static bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 100000000) return false;
    out = int(v);
    return true;
}

Options ParseArguments(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                o.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) break;
            if (!ParseInt(*v, o.frames)) {
                o.error = "--frames: \"" + *v + "\" is not a whole number of frames";
                break;
            }
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            o.error = "unknown option \"" + a + "\"";
            break;
        }
    }
    return o;
}

int Run(const Options& options) {
    np::Runtime runtime;
    np::Input& input = runtime.AddSystem<np::Input>();
    if (options.headless) {
        const float frameTime = 1.0f / 60.0f;
        int frames = options.frames >= 0 ? options.frames : 600;
        for (int i = 0; i < frames; ++i) runtime.Step(frameTime);
        np::Log::Info("ran " + std::to_string(frames) + " frames");
        return 0;
    }
    np::DesktopWindow window;
    if (!window.Open({})) {
        std::fprintf(stderr, "numpaths: no window could be opened; --headless runs without one\n");
        return 1;
    }
    int frame = 0;
    window.Run(
        runtime, input, [](np::CairoCanvas& canvas) { canvas.Clear(np::Color::FromBytes(0xf4, 0xf1, 0xea)); },
        [&] { return options.frames < 0 || frame++ < options.frames; });
    return 0;
}

} // namespace app
