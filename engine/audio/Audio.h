#pragma once
// numpaths audio: short sounds made at start-up from recipes, played through a mixer of voices into
// whichever device the platform opened.
//
// What it promises:
//   - Play never waits and never fails loudly: with no device (a test, a headless run without
//     --audio-out) a sound is only noted; a name the sounds file lacks is noted nowhere, with one
//     warning in the log per name (none at all before a sounds file is loaded: a runtime without one,
//     such as a solver's replay, is simply silent).
//   - What was played is kept by frame (the newest HISTORY entries): the headless state dump lists it.
//   - The device's callback is the one piece of code on another thread. It reads what this side queued
//     through a lock-free ring and never allocates (Mixer.h). Sounds are only reloaded with the device
//     closed, so a voice never reads freed samples.
//   - Nothing in the frame waits for a sound: a cue is queued and the frame goes on.
//
// Modules:
//   Synth.h         a sound from a recipe: tone, pitch slide and steps, envelope, noise, filters
//   SoundBank.h     the recipes file (assets/sounds.json) and its sounds by name
//   Mixer.h         voices, master volume, soft limiter; the thread boundary
//   AudioDevice.h   backends: RecordingDevice (headless) here; SDL2 and Web Audio under engine/platform
//   Wav.h           16-bit WAV files of a mix
//   Haptics.h       vibrations, where the device has a motor
//
//   Audio::Of(runtime)                  the runtime's audio, added on first use
//   LoadSounds(jsonText, fileName)      make every sound of a sounds file (throws AssetError)
//   Has(name)                           whether the sounds file has it
//   Play(name, volume, pitch)           start a sound now
//   StopAll()                           every voice fades out
//   SetOutputPaused(paused)             silence the output (the device's stream too) or bring it back;
//                                       voices hold while paused (the page is hidden, the app is away)
//   SetMasterVolume(volume)
//   History() / ClearHistory()          what was played, by frame
//   OpenDevice(device) / CloseDevice()  where the mix goes; the mixer's output starts at once
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Runtime.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace np {

class Audio : public FrameSystem {
  public:
    static constexpr int SAMPLE_RATE = 48000; // the sounds' rate; a device at another rate is resampled
    static constexpr size_t HISTORY = 4096;

    explicit Audio(Runtime& runtime);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    static Audio& Of(Runtime& runtime);
    static Audio* Current(); // the current runtime's, or null when it has none

    // ---- Sounds ---------------------------------------------------------------------------------
    void LoadSounds(const std::string& jsonText, const std::string& fileName);
    bool Has(std::string_view name) const { return bank_.Find(name) != nullptr; }
    const SoundBank& Sounds() const { return bank_; }

    // ---- Playing --------------------------------------------------------------------------------
    // `pitch` 2 plays the sound an octave higher (and in half the time). False for an unknown name.
    bool Play(std::string_view name, float volume = 1, float pitch = 1);
    void StopAll();
    void SetOutputPaused(bool paused);
    bool OutputPaused() const { return mixer_.Paused(); }
    void SetMasterVolume(float volume) { mixer_.SetMasterVolume(volume); }

    // ---- What played ----------------------------------------------------------------------------
    struct Played {
        int64_t frame;
        std::string sound;
        float volume;
        float pitch;
    };
    const std::deque<Played>& History() const { return history_; }
    void ClearHistory() { history_.clear(); }

    // ---- Devices --------------------------------------------------------------------------------
    // Replaces the open device (closing it first). False when the new one has no output; the audio then
    // has no device, as before any was opened.
    bool OpenDevice(std::unique_ptr<AudioDevice> device);
    void CloseDevice();
    AudioDevice* Device() const { return device_.get(); }
    Mixer& GetMixer() { return mixer_; }

  private:
    Runtime* runtime_;
    SoundBank bank_;
    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_; // after the mixer: it goes first
    std::deque<Played> history_;
    std::set<std::string, std::less<>> warned_;
    bool loaded_ = false; // a sounds file has been loaded
};

} // namespace np
