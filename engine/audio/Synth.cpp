// The synthesizer. Each layer is rendered sample by sample into the sound's buffer:
//
//   pitch   frequency x 2^(slide t + slideAccel t^2 / 2) x the step's ratio x the vibrato, kept between
//           minFrequency and maxFrequency
//   tone    the waveform at that pitch (PolyBLEP edges for square and saw; noise is a new random value
//           32 times a cycle, so low "notes" rumble and high ones hiss), white noise mixed in
//   filter  a TPT state-variable low-pass (its cutoff may sweep), then a one-pole high-pass
//   level   the envelope: linear attack, sustain with the punch falling off, squared decay to zero
//
// After the envelope closes the filters run on silence for a short tail (their ring), and the sound
// gets a DC blocker and a 3 ms fade into its last sample, which is exactly zero.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr float END_FADE = 0.003f;   // seconds
constexpr float PLAIN_TAIL = 0.004f; // seconds after the envelope closes
constexpr float FILTER_TAIL = 0.04f; // the same with a low-pass, whose resonance rings
constexpr float DC_BLOCK = 20.0f;    // Hz

// xorshift32: small, fast and the same everywhere.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// The correction of a step at phase 0 for a band-limited edge (dt: phase advance per sample).
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

float Envelope(const ToneLayer& l, float t) {
    const float attack = std::max(l.attack, MIN_ATTACK);
    const float decay = std::max(l.decay, MIN_DECAY);
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < l.sustain) return 1.0f + l.punch * (1.0f - t / l.sustain);
    t -= l.sustain;
    if (t < decay) {
        const float u = 1.0f - t / decay;
        return u * u;
    }
    return 0;
}

float LayerVoiced(const ToneLayer& l) {
    return std::max(l.attack, MIN_ATTACK) + l.sustain + std::max(l.decay, MIN_DECAY);
}

float LayerSeconds(const ToneLayer& l) {
    return l.delay + LayerVoiced(l) + (l.lowpass > 0 ? FILTER_TAIL : PLAIN_TAIL);
}

double StepRatio(const ToneLayer& l, float t) {
    double ratio = 1;
    for (const PitchStep& s : l.steps)
        if (t >= s.at) ratio = s.ratio;
    return ratio;
}

void RenderLayer(const ToneLayer& l, int rate, float gain, std::vector<float>& out) {
    const size_t start = size_t(std::lround(double(l.delay) * rate));
    const size_t voiced = size_t(std::ceil(double(LayerVoiced(l)) * rate));
    const size_t length = size_t(std::ceil(double(LayerSeconds(l) - l.delay) * rate));
    Noise noise(l.seed);
    float held = noise.Next();
    double phase = 0, holdPhase = 0;
    // Low-pass state (TPT state-variable filter) and high-pass state.
    double ic1 = 0, ic2 = 0;
    double hpIn = 0, hpOut = 0;
    const double hpCoef = l.highpass > 0 ? 1.0 / (1.0 + 2.0 * PI * l.highpass / rate) : 0.0;
    const double k = 2.0 - 1.9 * std::clamp(double(l.resonance), 0.0, 1.0);
    const double nyquistish = 0.45 * rate;
    const bool sliding = l.slide != 0 || l.slideAccel != 0;
    const bool sweeping = l.lowpassSweep != 0;
    double a1 = 0, a2 = 0, a3 = 0; // the low-pass's coefficients, for its cutoff of the moment

    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        const float t = float(double(i) / rate);
        double x = 0;
        if (i < voiced) {
            double f = double(l.frequency) * StepRatio(l, t);
            if (sliding) f *= std::exp2(double(l.slide) * t + 0.5 * double(l.slideAccel) * t * t);
            if (l.vibratoDepth != 0)
                f *= std::exp2(l.vibratoDepth / 12.0 * std::sin(2.0 * PI * l.vibratoRate * t));
            f = std::clamp(f, double(l.minFrequency), std::min(double(l.maxFrequency), nyquistish));
            const double dt = f / rate;
            const double duty = std::clamp(double(l.duty) + double(l.dutySweep) * t, 0.05, 0.95);
            double tone = 0;
            switch (l.wave) {
            case Waveform::Square: {
                tone = phase < duty ? 1.0 : -1.0;
                tone += PolyBlep(phase, dt);
                const double fall = phase + 1.0 - duty; // the falling edge's own phase
                tone -= PolyBlep(fall >= 1.0 ? fall - 1.0 : fall, dt);
                break;
            }
            case Waveform::Saw:
                tone = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
                break;
            case Waveform::Triangle:
                tone = 1.0 - 4.0 * std::fabs(phase - 0.5);
                break;
            case Waveform::Sine:
                tone = std::sin(2.0 * PI * phase);
                break;
            case Waveform::Noise:
                holdPhase += dt * 32.0;
                while (holdPhase >= 1.0) {
                    holdPhase -= 1.0;
                    held = noise.Next();
                }
                tone = held;
                break;
            }
            phase += dt;
            phase -= std::floor(phase);
            const double mix = std::clamp(double(l.noise), 0.0, 1.0);
            if (mix > 0) tone = (1.0 - mix) * tone + mix * noise.Next();
            x = tone * Envelope(l, t);
        }
        if (l.lowpass > 0) {
            if (sweeping || i == 0) {
                double fc = double(l.lowpass) * std::exp2(double(l.lowpassSweep) * t);
                fc = std::clamp(fc, 20.0, nyquistish);
                const double g = std::tan(PI * fc / rate);
                a1 = 1.0 / (1.0 + g * (g + k));
                a2 = g * a1;
                a3 = g * a2;
            }
            const double v3 = x - ic2;
            const double v1 = a1 * ic1 + a2 * v3;
            const double v2 = ic2 + a2 * ic1 + a3 * v3;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            x = v2;
        }
        if (l.highpass > 0) {
            hpOut = hpCoef * (hpOut + x - hpIn);
            hpIn = x;
            x = hpOut;
        }
        out[start + i] += float(x * gain);
    }
}

} // namespace

float RecipeSeconds(const SoundRecipe& recipe) {
    float seconds = 0;
    for (const ToneLayer& l : recipe.layers) seconds = std::max(seconds, LayerSeconds(l));
    return seconds;
}

std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate) {
    const size_t length = size_t(std::ceil(double(RecipeSeconds(recipe)) * sampleRate)) + 1;
    std::vector<float> out(length, 0.0f);
    for (const ToneLayer& l : recipe.layers) RenderLayer(l, sampleRate, l.volume * recipe.volume, out);

    // A square wave off its centre carries a constant part that would leave the end on a step.
    const double dcCoef = 1.0 / (1.0 + 2.0 * PI * DC_BLOCK / sampleRate);
    double in = 0, y = 0;
    for (float& s : out) {
        y = dcCoef * (y + double(s) - in);
        in = s;
        s = float(y);
    }
    const size_t fade = std::min(length, size_t(std::ceil(double(END_FADE) * sampleRate)));
    for (size_t i = 0; i < fade; ++i) {
        const double u = double(i) / double(fade); // 0 at the end, towards 1 inwards
        out[length - 1 - i] *= float(0.5 - 0.5 * std::cos(PI * u));
    }
    if (!out.empty()) {
        out.front() = 0.0f;
        out.back() = 0.0f;
    }
    return out;
}

} // namespace np
