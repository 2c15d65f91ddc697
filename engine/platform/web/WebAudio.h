#pragma once
// The browser's sound: a Web Audio context whose script processor pulls the mixer's output. Browsers
// start audio only inside a user gesture, so the context is made (or resumed) inside the page's first
// touch, click or key press; until then nothing is rendered and cues are only noted. The processor's
// callback runs on the page's main thread, between frames, and does nothing but Mixer::Render into a
// buffer made at Open. The page can ask how the context is: numpathsAudio() (web/numpaths-page.js).
//
// The browser's motor: navigator.vibrate, where the device has one (WebVibrationMotor).
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Haptics.h"

#include <vector>

namespace np {

class WebAudioDevice final : public AudioDevice {
  public:
    ~WebAudioDevice() override { Close(); }
    bool Open(Mixer& mixer) override;
    void Close() override;
    void SetPaused(bool paused) override;

    // The callback's side (the exported np_web_audio_render and np_web_audio_rate).
    static void Render(int frames);
    static void SetRate(int rate);

  private:
    Mixer* mixer_ = nullptr;
    std::vector<float> buffer_;
};

// A motor for Haptics: navigator.vibrate with the pattern, where the browser has it.
Haptics::Motor WebVibrationMotor();

} // namespace np
