#include "engine/platform/headless/Headless.h"

#include "engine/core/Log.h"

#include <fstream>

namespace np {

using nlohmann::json;

json DumpState(const Runtime& runtime, const StateSources& sources) {
    json out = json::object();
    out["frame"] = runtime.time.frameCount;
    out["scene"] = {{"name", runtime.ActiveScene().Name()},
                    {"buildIndex", runtime.ActiveScene().BuildIndex()}};
    json objects = json::array();
    for (SceneObject* o : runtime.Objects()) {
        json obj = json::object();
        obj["path"] = o->Path();
        obj["active"] = o->ActiveInHierarchy();
        Vec3 p = o->GetTransform().Position();
        obj["position"] = {p.x, p.y, p.z};
        json comps = json::object();
        if (sources.component)
            for (const auto& c : o->Components())
                if (auto named = sources.component(*c)) comps[named->first] = std::move(named->second);
        obj["components"] = std::move(comps);
        objects.push_back(std::move(obj));
    }
    out["objects"] = std::move(objects);
    out["prefs"] = sources.prefs ? sources.prefs() : json::object();
    out["analytics"] = sources.analytics ? sources.analytics() : json::array();
    json log = json::array();
    for (const LogEntry& e : Log::Entries())
        log.push_back({{"level", LogLevelName(e.level)}, {"text", e.message}});
    out["log"] = std::move(log);
    return out;
}

bool RunHeadless(Runtime& runtime, Input& input, const HeadlessSettings& settings,
                 const WorldToScreen& project, const std::function<void(Canvas&)>& draw,
                 const StateSources& sources) {
    input.SetScreenSize(settings.size);
    if (settings.script) input.SetFeeder(ScriptPlayer(*settings.script, project));
    for (int i = 0; i < settings.frames; ++i) runtime.Step(HeadlessSettings::FRAME_TIME);
    input.SetFeeder({});

    bool ok = true;
    if (!settings.screenshot.empty()) {
        CairoCanvas canvas(int(settings.size.x), int(settings.size.y));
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
