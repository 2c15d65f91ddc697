#include "engine/platform/headless/StateDump.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

#include <unordered_map>

namespace np {

using nlohmann::json;

namespace {

// The names from the object up, at most PATH_DEPTH of them: a full path for every object of a deep
// tree would make the dump grow with the square of its depth.
std::string DumpPath(const SceneObject& o) {
    std::vector<const std::string*> names{&o.name};
    const Transform* p = o.GetTransform().Parent();
    for (; p && names.size() < STATE_PATH_DEPTH; p = p->Parent()) names.push_back(&p->Object().name);
    std::string path = p ? ".../" : "";
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += **it;
        if (it + 1 != names.rend()) path += '/';
    }
    return path;
}

} // namespace

json DumpState(const Runtime& runtime, const StateSources& sources) {
    json out = json::object();
    out["frame"] = runtime.time.frameCount;
    out["scene"] = {{"name", runtime.ActiveScene().Name()},
                    {"buildIndex", runtime.ActiveScene().BuildIndex()}};
    const std::vector<SceneObject*> all = runtime.Objects();
    std::unordered_map<const SceneObject*, int> index;
    index.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) index.emplace(all[i], int(i));
    json objects = json::array();
    for (SceneObject* o : all) {
        json obj = json::object();
        obj["path"] = DumpPath(*o);
        const Transform* parent = o->GetTransform().Parent();
        auto at = parent ? index.find(&parent->Object()) : index.end();
        obj["parent"] = at != index.end() ? at->second : -1;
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

std::string StateText(const json& state, int indent) {
    // Texts reach the dump from outside (a file name, a stored key, a log line quoting a file): bytes
    // that are not UTF-8 are written as U+FFFD rather than refusing the whole dump.
    return state.dump(indent, ' ', false, json::error_handler_t::replace);
}

} // namespace np
