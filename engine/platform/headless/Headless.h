#pragma once
// The headless run loop: the same frames as the window, at a fixed 1/60 s, with input from a script,
// and at the end an optional PNG of the last frame, a JSON dump of the state a test needs and a WAV of
// the run's sound.
//
// The sound: with an audio file asked for, the runtime's audio plays into a recording device that is
// rendered 1/60 s after every frame, so a cue played in frame n starts at sample (n - 1) x 800 of the
// file; after the last frame the sounds still playing ring out (at most 4 s). The same input script
// gives the same bytes.
//
// The state dump is described in StateDump.h.
#include "engine/core/Runtime.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/platform/headless/StateDump.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace np {

struct HeadlessSettings {
    int frames = 600;
    std::optional<InputScript> script;
    std::string screenshot; // PNG path, or empty
    std::string state;      // JSON path, or empty
    std::string audioOut;   // WAV path, or empty
    Vec2 size{540, 960};    // an input script's "screen" and "safeArea" take the place of these
    SafeAreaInsets safeArea;
    static constexpr float FRAME_TIME = 1.0f / 60.0f;
};

// Runs the frames; draws only when a screenshot is asked for, and then only the last PAINTED_FRAMES
// frames, through a FramePainter as the window does. Returns false (with the reason in the log) when a
// scene load is refused (the run stops after that frame, and the screenshot, state and audio are still
// written) or the screenshot, the state or the audio file cannot be written.
constexpr int PAINTED_FRAMES = 3;
bool RunHeadless(Runtime& runtime, Input& input, const HeadlessSettings& settings,
                 const WorldToScreen& project, const std::function<void(Canvas&)>& draw,
                 const StateSources& sources);

} // namespace np
