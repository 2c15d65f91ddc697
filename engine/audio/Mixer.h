#pragma once
// The mixer: up to VOICES sounds at once, each with its own volume and pitch, summed in float, scaled by
// a master volume and passed through a soft limiter, so that however many sounds meet the output stays
// inside full scale without the hard edge of clipping.
//
// Two threads meet here. The main thread queues (Play, StopAll) and sets (master volume, paused); the
// audio device's callback calls Render. Queued commands go through a lock-free ring and the settings
// are atomics, so the callback never waits on the main thread, and Render allocates nothing: voices,
// the ring and the mixing buffer are all fixed arrays. A sound's samples must stay where they are while
// a voice plays them (SoundBank keeps them until its next Load, which the owner does only while nothing
// renders).
//
// No clicks: a voice that is stopped, or stolen for a newer sound when every voice is busy, fades out
// over 5 ms instead of ending on a step; pausing and resuming the output, and changes of the master
// volume, ramp over the same time.
//
//   Play(sound, volume, pitch)   main thread: queue a sound (pitch 2 plays it an octave up and twice
//                                as fast); false when the queue is full
//   StopAll()                    main thread: every voice fades out
//   SetMasterVolume(v)           any thread
//   SetPaused(paused)            any thread: silence (voices hold where they are) until resumed
//   Render(out, frames)          the device's thread: the next frames of mono output
//   SetOutputRate(rate), Reset() only while nothing renders
#include "engine/audio/CommandRing.h"
#include "engine/audio/SoundBank.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace np {

class Mixer {
  public:
    static constexpr int VOICES = 24;
    static constexpr float FADE_SECONDS = 0.005f;
    static constexpr float LIMIT_KNEE = 0.8f; // below this the limiter leaves the signal untouched

    explicit Mixer(int sourceRate);

    // ---- Main thread ----------------------------------------------------------------------------
    bool Play(const Sound& sound, float volume = 1, float pitch = 1);
    bool StopAll();
    void SetMasterVolume(float volume) { master_.store(volume >= 0 ? volume : 0); }
    float MasterVolume() const { return master_.load(); }
    void SetPaused(bool paused) { paused_.store(paused); }
    bool Paused() const { return paused_.load(); }
    // While nothing renders.
    void SetOutputRate(int rate);
    int OutputRate() const { return outputRate_; }
    int SourceRate() const { return sourceRate_; }
    void Reset();

    // ---- The rendering thread -------------------------------------------------------------------
    void Render(float* out, int frames);

    // ---- Any thread -----------------------------------------------------------------------------
    int ActiveVoices() const { return active_.load(); }  // as the last Render left them
    uint32_t Dropped() const { return dropped_.load(); } // plays lost: queue full, or every voice taken

    // The limiter's curve: the identity up to LIMIT_KNEE, then bending towards (never reaching) 1.
    static float SoftLimit(float x);

  private:
    static constexpr int BLOCK = 256;
    struct Command {
        enum class Kind : uint8_t { Play, StopAll };
        Kind kind = Kind::Play;
        const int16_t* samples = nullptr;
        uint32_t length = 0;
        float gain = 0; // with the worth of one step of the sound's samples
        float pitch = 1;
    };
    struct Voice {
        bool active = false;
        bool fading = false;
        const int16_t* samples = nullptr;
        uint32_t length = 0;
        uint64_t position = 0; // 32.32 fixed point, in samples of the sound
        uint64_t step = 0;
        float gain = 0;
        float fade = 1; // falls to 0 while fading
        uint64_t order = 0;
        bool hasNext = false; // what starts when the fade is over (a stolen voice)
        Command next;
    };

    void Take(const Command& c);
    void Start(Voice& v, const Command& c);
    void MixVoice(Voice& v, float* mix, int frames);

    CommandRing<Command, 256> ring_;
    std::array<Voice, VOICES> voices_;
    std::array<float, BLOCK> mix_{};
    int sourceRate_;
    int outputRate_;
    float fadeStep_;    // per output sample
    float outGain_ = 1; // the output's gain as it ramps towards master (or 0 when paused)
    uint64_t started_ = 0;
    std::atomic<float> master_{1};
    std::atomic<bool> paused_{false};
    std::atomic<int> active_{0};
    std::atomic<uint32_t> dropped_{0};
};

} // namespace np
