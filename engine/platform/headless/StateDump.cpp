#include "engine/platform/headless/StateDump.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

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
    json audio = json::array();
    if (const Audio* a = runtime.GetSystem<Audio>())
        for (const Audio::Played& p : a->History()) audio.push_back({{"frame", p.frame}, {"cue", p.sound}});
    out["audio"] = std::move(audio);
    json log = json::array();
    for (const LogEntry& e : Log::Entries())
        log.push_back({{"level", LogLevelName(e.level)}, {"text", e.message}});
    out["log"] = std::move(log);
    return out;
}

} // namespace np
