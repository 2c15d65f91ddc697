#pragma once
// What a test, a tool or the browser page needs to know about a running game, as JSON. No drawing is
// involved, so every platform can offer it.
//
// State dump, one JSON object:
//   frame       the number of frames run
//   scene       { name, buildIndex } of the active scene
//   objects     [ { path: "Root/Child", parent, active, position: [x, y, z],
//                   components: { Type: { field: value } } } ]
//               parent is the index in this list of the object's parent (-1 at the top); the path
//               names at most STATE_PATH_DEPTH objects, the nearest ones, after ".../" when cut
//   prefs       { key: value } of the preference store
//   analytics   [ { status, name } ] of the run
//   audio       [ { frame, cue } ]: the sounds played, oldest first (the newest Audio::HISTORY)
//   log         [ { level, text } ]
#include "engine/core/Runtime.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace np {

// What the dump cannot know by itself; each piece is optional.
struct StateSources {
    // A component's type name and designer fields, or nothing for a component that has none to show.
    std::function<std::optional<std::pair<std::string, nlohmann::json>>(const Component&)> component;
    std::function<nlohmann::json()> prefs;     // an object
    std::function<nlohmann::json()> analytics; // a list
};

inline constexpr size_t STATE_PATH_DEPTH = 64;

nlohmann::json DumpState(const Runtime& runtime, const StateSources& sources);
// The dump as JSON text (indent -1: one line). Never throws: bytes that are not UTF-8 become U+FFFD.
std::string StateText(const nlohmann::json& state, int indent = -1);

} // namespace np
