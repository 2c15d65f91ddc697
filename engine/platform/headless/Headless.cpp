#include "engine/platform/headless/Headless.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/render/FramePainter.h"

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
    RecordingDevice* recorder = nullptr;
    if (!settings.audioOut.empty()) {
        auto device = std::make_unique<RecordingDevice>();
        recorder = device.get();
        if (!Audio::Of(runtime).OpenDevice(std::move(device))) recorder = nullptr;
    }
    // The picture is painted as a window that has run a while paints it: two whole frames warm the
    // caches (the second draws what it can from kept pictures), the last is drawn only where it
    // differs from the one before. It has the screen's size (the script's, when it names one).
    std::optional<CairoCanvas> canvas;
    FramePainter painter;
    auto paint = [&] {
        const Vec2 size = input.ScreenSize();
        if (!canvas || canvas->Size() != size) canvas.emplace(int(size.x), int(size.y));
        painter.Paint(*canvas, draw);
    };
    const bool shoot = !settings.screenshot.empty();
    constexpr int samplesPerFrame = Audio::SAMPLE_RATE / 60;
    bool ok = true;
    for (int i = 0; i < settings.frames && ok; ++i) {
        runtime.Step(HeadlessSettings::FRAME_TIME);
        if (recorder) recorder->Pump(samplesPerFrame);
        ok = runtime.SceneLoadError().empty(); // a run on an empty scene would test nothing
        if (!shoot || i + PAINTED_FRAMES < settings.frames) continue;
        if (i + 1 < settings.frames) painter.Invalidate();
        paint();
    }
    input.SetFeeder({});

    if (recorder) {
        Audio& audio = Audio::Of(runtime);
        const int tail = int(SoundBank::LONGEST * Audio::SAMPLE_RATE) / samplesPerFrame;
        for (int i = 0; i < tail && audio.GetMixer().ActiveVoices() > 0; ++i) recorder->Pump(samplesPerFrame);
        ok &= WriteWav(settings.audioOut, recorder->Samples(), Audio::SAMPLE_RATE);
        audio.CloseDevice();
    }
    if (shoot) {
        if (!canvas) paint(); // no frames were run, or the run stopped early
        ok &= canvas->WritePng(settings.screenshot);
    }
    if (!settings.state.empty()) {
        std::ofstream f(settings.state, std::ios::binary | std::ios::trunc);
        f << StateText(DumpState(runtime, sources), 2) << "\n";
        if (!f) {
            Log::Error("Cannot write the state file \"" + settings.state + "\"");
            ok = false;
        }
    }
    return ok;
}

} // namespace np
