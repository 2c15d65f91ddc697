/*
 * Connects the page's Web Audio callback to the mixer through one shared block of samples. Open
 * publishes the mixer and buffer in globals and gives the page the buffer's address. A later
 * gesture builds the context, which reports its real rate through np_web_audio_rate; from then on
 * each callback has np_web_audio_render fill the buffer and copies it out. The globals serve one
 * device at a time, the last one opened.
 */
#include "engine/platform/web/WebAudio.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"

#include <emscripten.h>

#include <algorithm>

namespace np {

namespace {
WebAudioDevice* g_device = nullptr;
float* g_buffer = nullptr;
int g_capacity = 0;
Mixer* g_mixer = nullptr;
constexpr int BLOCK = 2048; // about 43 ms at 48 kHz: what a phone's browser keeps up with

// clang-format off
// Listens for the first gesture; the context and its processor are made inside it, as browsers ask.
EM_JS(void, np_web_audio_open, (float* buffer, int block, int rate), {
    Module.npAudioBuffer = buffer;
    Module.npAudioOpen = true;
    if (Module.npAudioContext) {
        if (!Module.npAudioPaused) Module.npAudioContext.resume();
        return;
    }
    const start = function () {
        if (Module.npAudioContext) {
            if (!Module.npAudioPaused && Module.npAudioContext.state !== "running") Module.npAudioContext.resume();
            return;
        }
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        let ctx;
        // If the browser refuses the wanted rate, the context takes its own, so the mixer is told
        // the actual rate before any callback.
        try { ctx = new Context({ sampleRate: rate }); } catch (e) { ctx = new Context(); }
        Module.npAudioContext = ctx;
        Module._np_web_audio_rate(ctx.sampleRate);
        const node = ctx.createScriptProcessor(block, 0, 1);
        Module.npAudioBlocks = 0;
        node.onaudioprocess = function (e) {
            const out = e.outputBuffer.getChannelData(0);
            Module.npAudioBlocks++;
            // Close leaves the node connected, so callbacks go on and must write silence
            // themselves.
            if (!Module.npAudioOpen) { out.fill(0); return; }
            Module._np_web_audio_render(out.length);
            // The shift turns a byte address into a float index: address 4096 is index 1024.
            out.set(HEAPF32.subarray(Module.npAudioBuffer >> 2, (Module.npAudioBuffer >> 2) + out.length));
        };
        node.connect(ctx.destination);
        Module.npAudioNode = node;
        // A pause asked for before the context existed was only remembered, and takes effect here.
        if (Module.npAudioPaused) ctx.suspend(); else ctx.resume();
    };
    for (const type of ["touchstart", "touchend", "mousedown", "pointerdown", "keydown", "click"])
        window.addEventListener(type, start, { capture: true, passive: true });
});

EM_JS(void, np_web_audio_close, (), {
    Module.npAudioOpen = false;
});

EM_JS(void, np_web_audio_pause, (int paused), {
    Module.npAudioPaused = !!paused;
    const ctx = Module.npAudioContext;
    if (!ctx) return;
    if (paused) ctx.suspend(); else ctx.resume();
});

EM_JS(void, np_web_vibrate, (const int* pattern, int count), {
    if (!navigator.vibrate) return;
    navigator.vibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count)));
});
// clang-format on
} // namespace

bool WebAudioDevice::Open(Mixer& mixer) {
    Close();
    mixer_ = &mixer;
    buffer_.assign(BLOCK, 0.0f);
    g_device = this;
    g_mixer = &mixer;
    // The page keeps this raw address, so buffer_ must not be resized while the device is open.
    g_buffer = buffer_.data();
    g_capacity = int(buffer_.size());
    np_web_audio_open(g_buffer, BLOCK, Audio::SAMPLE_RATE);
    return true;
}

void WebAudioDevice::Close() {
    // A device already replaced by another must not silence its successor, even from its
    // destructor.
    if (g_device != this) return;
    np_web_audio_close();
    g_device = nullptr;
    g_mixer = nullptr;
    g_buffer = nullptr;
    g_capacity = 0;
    mixer_ = nullptr;
}

void WebAudioDevice::SetPaused(bool paused) {
    np_web_audio_pause(paused ? 1 : 0);
}

void WebAudioDevice::Render(int frames) {
    if (!g_mixer || !g_buffer) return;
    // With a capacity of 2048, a request for 500 frames renders 500 and zeroes the other 1548.
    const int n = std::clamp(frames, 0, g_capacity);
    g_mixer->Render(g_buffer, n);
    std::fill(g_buffer + n, g_buffer + g_capacity, 0.0f);
}

void WebAudioDevice::SetRate(int rate) {
    // Called before the processor first runs: nothing renders yet.
    if (g_mixer) g_mixer->SetOutputRate(rate);
}

Haptics::Motor WebVibrationMotor() {
    return [](const std::vector<int>& pattern) { np_web_vibrate(pattern.data(), int(pattern.size())); };
}

} // namespace np

extern "C" {
EMSCRIPTEN_KEEPALIVE void np_web_audio_render(int frames) {
    np::WebAudioDevice::Render(frames);
}
EMSCRIPTEN_KEEPALIVE void np_web_audio_rate(int rate) {
    np::WebAudioDevice::SetRate(rate);
}
}
