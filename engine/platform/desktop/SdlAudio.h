#pragma once
// The desktop's sound: an SDL2 audio device that pulls the mixer's output, mono float at the sounds'
// rate (SDL converts to whatever the sound card takes). Which card, or none, is SDL's choice:
// SDL_AUDIODRIVER=disk writes the stream to the file SDL_DISKAUDIOFILE names instead.
//
// The callback runs on SDL's audio thread and does nothing but Mixer::Render into SDL's buffer.
#include "engine/audio/AudioDevice.h"

#include <cstdint>

namespace np {

class SdlAudioDevice final : public AudioDevice {
  public:
    ~SdlAudioDevice() override { Close(); }
    // False, with the reason in the log, when SDL has no audio output.
    bool Open(Mixer& mixer) override;
    void Close() override;
    void SetPaused(bool paused) override;

  private:
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

} // namespace np
