#pragma once
// What a test, a tool or the browser page needs to know about a running game, as JSON. No drawing is
// involved, so every platform can offer it.
//
// State dump, one JSON object:
//   frame       the number of frames run
//   scene       { name, buildIndex } of the active scene
//   objects     [ { path: "Root/Child", active, position: [x, y, z],
//                   components: { Type: { field: value } } } ]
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

nlohmann::json DumpState(const Runtime& runtime, const StateSources& sources);

} // namespace np
