// numpaths-waveform SOUND.wav PICTURE.png [STATE.json]: draws a sound as a waveform, the loudest and
// quietest sample of each column, with full scale and the mixer limiter's knee marked and, given the
// headless state dump of the run that made it, each cue named at the frame it played. For looking at
// what the game sounds like (scripts/sound-look); nothing in the game or the tests needs it.
#include "engine/audio/Mixer.h"
#include "engine/audio/Wav.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: numpaths-waveform SOUND.wav PICTURE.png [STATE.json]\n");
        return 2;
    }
    try {
        const np::WavSound sound = np::ReadWav(argv[1]);
        nlohmann::json cues = nlohmann::json::array();
        if (argc == 4) {
            std::ifstream f(argv[3]);
            if (!f) throw std::runtime_error(std::string(argv[3]) + ": cannot be read");
            cues = nlohmann::json::parse(f).value("audio", nlohmann::json::array());
        }
        const int width = 1800, height = 420, top = 40, bottom = 30;
        const float plot = float(height - top - bottom), mid = float(bottom) + plot / 2;
        np::CairoCanvas canvas(width, height);
        canvas.Clear({0.07f, 0.08f, 0.1f, 1});
        const size_t n = sound.samples.size();
        const double seconds = sound.sampleRate > 0 ? double(n) / sound.sampleRate : 0;
        auto y = [&](float v) { return mid + v * plot / 2; };
        for (float level : {1.0f, -1.0f, np::Mixer::LIMIT_KNEE, -np::Mixer::LIMIT_KNEE, 0.0f})
            canvas.StrokePolyline({{0, y(level)}, {float(width), y(level)}}, 1,
                                  level == 0             ? np::Color{0.3f, 0.3f, 0.35f, 1}
                                  : std::abs(level) == 1 ? np::Color{0.8f, 0.25f, 0.25f, 0.8f}
                                                         : np::Color{0.8f, 0.6f, 0.2f, 0.5f});
        for (int x = 0; x < width && n > 0; ++x) {
            const size_t a = size_t(double(x) / width * double(n)),
                         b = std::max(a + 1, size_t(double(x + 1) / width * double(n)));
            float lo = 0, hi = 0;
            for (size_t i = a; i < b && i < n; ++i) {
                lo = std::min(lo, sound.samples[i]);
                hi = std::max(hi, sound.samples[i]);
            }
            canvas.StrokePolyline({{float(x) + 0.5f, y(lo) - 0.5f}, {float(x) + 0.5f, y(hi) + 0.5f}}, 1,
                                  {0.45f, 0.8f, 0.95f, 1});
        }
        np::TextStyle label;
        label.size = 13;
        label.align = np::TextAlign::Left;
        label.color = {0.9f, 0.9f, 0.9f, 1};
        // A run of one cue (the drawing's ticks) is named once, with its count; cues of one frame stack.
        int row = 0;
        int64_t lastFrame = -1;
        for (size_t i = 0; i < cues.size(); ++i) {
            const std::string name = cues[i].value("cue", std::string("?"));
            const int64_t frame = cues[i].value("frame", int64_t(0));
            const double at = double(frame - 1) / 60.0;
            if (seconds <= 0 || at > seconds) continue;
            const float x = float(at / seconds * width);
            canvas.StrokePolyline({{x, float(bottom)}, {x, float(height - top)}}, 1, {1, 1, 1, 0.25f});
            if (i > 0 && cues[i - 1].value("cue", std::string()) == name &&
                cues[i - 1].value("frame", 0) != frame)
                continue;
            size_t run = 1;
            while (i + run < cues.size() && cues[i + run].value("cue", std::string()) == name) ++run;
            row = frame == lastFrame ? row + 1 : 0;
            lastFrame = frame;
            const std::string text = run > 1 ? name + " x" + std::to_string(run) : name;
            canvas.DrawText(text, {x + 3, float(height - 14 - 14 * (row % 3))}, label);
        }
        label.color = {0.6f, 0.6f, 0.65f, 1};
        for (int s = 0; s <= int(seconds); ++s)
            canvas.DrawText(std::to_string(s) + " s", {float(s / seconds * width) + 3, 8}, label);
        return canvas.WritePng(argv[2]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "numpaths-waveform: %s\n", e.what());
        return 2;
    }
}
