#pragma once
// Sounds made from a dozen numbers. A layer is one tone (square, triangle, saw, sine or pitched noise)
// whose pitch slides, wobbles and jumps, shaped by an attack / sustain / decay envelope, with white noise
// mixed in and a resonant low-pass and a high-pass filter on it. A sound is one layer or several, each
// starting after its own delay. Making one costs well under a millisecond, so the game makes all of its
// sounds at start-up from assets/sounds.json (SoundBank.h) instead of shipping recordings.
//
// What it promises:
//   - every sound starts and ends on zero: the envelope opens from silence (at least 1 ms) and closes
//     to it, the filters' ring is let out and faded, and a DC blocker keeps an off-centre square wave
//     from ending on a step; so nothing clicks where a voice begins or ends
//   - the same recipe gives the same samples, bit for bit: noise comes from the layer's own seed
//   - square and saw edges are smoothed (PolyBLEP), so high notes do not alias into whistles
//
//   Synthesize(recipe, sampleRate)   the samples, mono, at the rate asked for
//   RecipeSeconds(recipe)            how long the result lasts, tails included
#include <cstdint>
#include <vector>

namespace np {

enum class Waveform : int32_t { Square = 0, Triangle = 1, Saw = 2, Sine = 3, Noise = 4 };

// From `at` seconds on, the pitch is `ratio` times what the slide makes it (an arpeggio's note).
struct PitchStep {
    float at = 0;
    float ratio = 1;
};

struct ToneLayer {
    Waveform wave = Waveform::Square;
    float frequency = 440;   // Hz at the start
    float slide = 0;         // octaves per second
    float slideAccel = 0;    // octaves per second, per second
    float minFrequency = 20; // the slide stops at these
    float maxFrequency = 16000;
    float vibratoDepth = 0; // semitones
    float vibratoRate = 0;  // Hz
    std::vector<PitchStep> steps;
    float duty = 0.5f;      // square: the share of a cycle spent high
    float dutySweep = 0;    // change of duty per second
    float attack = 0.005f;  // seconds, from silence to full
    float sustain = 0.05f;  // seconds at full
    float punch = 0;        // the sustain starts this much louder and falls back to full
    float decay = 0.1f;     // seconds, from full to silence
    float noise = 0;        // share of white noise mixed into the tone, 0 to 1
    float lowpass = 0;      // cutoff in Hz; 0: no low-pass
    float lowpassSweep = 0; // octaves per second
    float resonance = 0;    // 0 to 1
    float highpass = 0;     // cutoff in Hz; 0: only the DC blocker
    float volume = 0.5f;    // 0 to 1
    float delay = 0;        // seconds of silence before the layer starts
    uint32_t seed = 1;      // of its noise
};

struct SoundRecipe {
    std::vector<ToneLayer> layers;
    float volume = 1; // over all layers
};

constexpr float MIN_ATTACK = 0.001f; // seconds: a voice never jumps out of silence
constexpr float MIN_DECAY = 0.002f;

float RecipeSeconds(const SoundRecipe& recipe);
std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate);

} // namespace np
