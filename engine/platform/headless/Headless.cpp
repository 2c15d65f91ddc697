#include "engine/platform/headless/Headless.h"

#include "engine/core/Log.h"

#include <fstream>

namespace np {

using nlohmann::json;

bool RunHeadless(Runtime& runtime, Input& input, const HeadlessSettings& settings,
                 const WorldToScreen& project, const std::function<void(Canvas&)>& draw,
                 const StateSources& sources) {
    // The first scene is built in the first frame: it is laid out for the screen it will be played on.
    input.SetScreenSize(settings.size);
    input.SetSafeArea(settings.safeArea);
    if (settings.script) {
        ApplyScreen(*settings.script, input);
        input.SetFeeder(ScriptPlayer(*settings.script, project));
    }
    for (int i = 0; i < settings.frames; ++i) runtime.Step(HeadlessSettings::FRAME_TIME);
    input.SetFeeder({});

    bool ok = true;
    if (!settings.screenshot.empty()) {
        const Vec2 size = input.ScreenSize(); // the script's, when it names one
        CairoCanvas canvas(int(size.x), int(size.y));
        if (draw) draw(canvas);
        ok &= canvas.WritePng(settings.screenshot);
    }
    if (!settings.state.empty()) {
        std::ofstream f(settings.state, std::ios::binary | std::ios::trunc);
        f << DumpState(runtime, sources).dump(2) << "\n";
        if (!f) {
            Log::Error("Cannot write the state file \"" + settings.state + "\"");
            ok = false;
        }
    }
    return ok;
}

} // namespace np
