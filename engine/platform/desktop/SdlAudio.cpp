#include "engine/platform/desktop/SdlAudio.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

#include <SDL2/SDL.h>

namespace np {

namespace {
void Pull(void* mixer, Uint8* stream, int bytes) {
    static_cast<Mixer*>(mixer)->Render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}
} // namespace

bool SdlAudioDevice::Open(Mixer& mixer) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = Audio::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512; // about 11 ms: a cue is heard in the frame after the one that played it
    want.callback = &Pull;
    want.userdata = &mixer;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        Log::Info(std::string("No sound: ") + SDL_GetError());
        Close();
        return false;
    }
    // The callback has not run yet (the device starts paused): the rate can still be set.
    mixer.SetOutputRate(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_); // returns once the callback is over
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

} // namespace np
