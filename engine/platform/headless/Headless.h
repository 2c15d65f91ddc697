#pragma once
// The headless run loop: the same frames as the window, at a fixed 1/60 s, with input from a script,
// and at the end an optional PNG of the last frame and a JSON dump of the state a test needs.
//
// State dump, one JSON object:
//   frame       the number of frames run
//   scene       { name, buildIndex } of the active scene
//   objects     [ { path: "Root/Child", active, position: [x, y, z], components: { Type: { field: value } } }
//   ] prefs       { key: value } of the preference store analytics   [ { status, name } ] of the run log [ {
//   level, text } ]
#include "engine/core/Runtime.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/cairo/CairoCanvas.h"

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

struct HeadlessSettings {
    int frames = 600;
    std::optional<InputScript> script;
    std::string screenshot; // PNG path, or empty
    std::string state;      // JSON path, or empty
    Vec2 size{540, 960};
    static constexpr float FRAME_TIME = 1.0f / 60.0f;
};

// Runs the frames; draws only the last one, and only when a screenshot is asked for. Returns false
// (with the reason in the log) when the screenshot or the state file cannot be written.
bool RunHeadless(Runtime& runtime, Input& input, const HeadlessSettings& settings,
                 const WorldToScreen& project, const std::function<void(Canvas&)>& draw,
                 const StateSources& sources);

} // namespace np
