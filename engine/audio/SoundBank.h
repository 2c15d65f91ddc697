#pragma once
// The sounds of a game by name, made at load time from the recipes of a sounds file:
//
//   { "sounds": {
//       "coin":  { "wave": "square", "frequency": 988, "steps": [{ "at": 0.06, "ratio": 1.335 }],
//                  "attack": 0.002, "sustain": 0.06, "decay": 0.2, "volume": 0.35 },
//       "crash": { "volume": 0.8, "layers": [ { "wave": "noise", "frequency": 300, ... },
//                                             { "wave": "sine", "frequency": 90, "slide": -2, ... } ] } } }
//
// A sound is one layer's fields (Synth.h: wave, frequency, slide, slideAccel, minFrequency,
// maxFrequency, vibrato {depth, rate}, steps [{at, ratio}], duty, dutySweep, attack, sustain, punch,
// decay, noise, lowpass, lowpassSweep, resonance, highpass, volume, delay, seed) or "layers", a list of
// them, with an overall "volume". Waves: square, triangle, saw, sine, noise. A file that is not valid
// JSON, names an unknown field or wave, or gives a value of the wrong type or outside its range is
// refused as a whole, with the file, the sound and the field named. A sound may last at most 4 s and
// have at most 8 layers of 16 steps each, and a file's sounds at most 60 s in all (what they cost to
// make and keep is bounded by the file's size).
//
// A sound's samples end with one extra zero, so a voice reading between its last two samples never
// reads past the end. They are held as 16-bit steps of the sound's own peak: half the memory of
// floats, and each within 1/65534 of that peak of what was made (some 96 dB down, far below what
// can be heard). Loaded sounds never move or change until the next Load.
#include "engine/audio/Synth.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace np {

struct Sound {
    std::string name;
    std::vector<int16_t> samples; // mono at the bank's rate; the last one is the guard zero
    float step = 0;               // what one step of a sample is worth (full scale is 1)
    size_t Length() const { return samples.empty() ? 0 : samples.size() - 1; }
    float At(size_t i) const { return float(samples[i]) * step; }
    // A sound of these samples (mono, full scale 1; the guard zero is added).
    static Sound Of(std::string name, const std::vector<float>& samples);
};

class SoundBank {
  public:
    static constexpr float LONGEST = 4.0f;       // seconds, one sound
    static constexpr float LONGEST_FILE = 60.0f; // seconds, every sound of a file
    static constexpr size_t MOST_LAYERS = 8;
    static constexpr size_t MOST_STEPS = 16;

    // Reads the recipes (throws AssetError naming the file, sound and field) and makes every sound.
    // Nothing of a refused file is kept: the bank holds what it held before.
    void Load(const std::string& jsonText, const std::string& fileName, int sampleRate);

    const Sound* Find(std::string_view name) const;
    const std::vector<Sound>& Sounds() const { return sounds_; }
    void Clear() { sounds_.clear(); }

  private:
    std::vector<Sound> sounds_; // by name
};

} // namespace np
