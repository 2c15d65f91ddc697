/*
 * Checks the samples made from tone recipes by measuring them, not by comparing with stored audio.
 * Tone gives a plain layer, a test changes the fields it is about, Of wraps the layer in a recipe
 * and Synthesize renders it. Pitch is then read from zero crossings, brightness from
 * sample-to-sample change, and length from the sample count.
 */
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace np;

namespace {

constexpr int RATE = 48000;

// The envelope lasts 0.01 + 0.2 + 0.1 = 0.31 s, so the windows measured below, up to 0.2 s, end
// before the decay starts at 0.21 s.
ToneLayer Tone(Waveform wave, float frequency) {
    ToneLayer l;
    l.wave = wave;
    l.frequency = frequency;
    l.attack = 0.01f;
    l.sustain = 0.2f;
    l.decay = 0.1f;
    l.volume = 0.5f;
    return l;
}

SoundRecipe Of(ToneLayer l) {
    SoundRecipe r;
    r.layers.push_back(std::move(l));
    return r;
}

// Upward zero crossings per second between two times.
double Crossings(const std::vector<float>& s, float from, float to) {
    // The end is cut to the signal but the division below is by the full span, so a window past
    // the end would read too low.
    const size_t a = size_t(from * RATE), b = std::min(s.size(), size_t(to * RATE));
    int n = 0;
    for (size_t i = a + 1; i < b; ++i) n += (s[i - 1] < 0 && s[i] >= 0);
    return n / double(to - from);
}

} // namespace

TEST(Synth, EveryWaveStartsAndEndsOnZeroAndStaysFinite) {
    for (Waveform wave :
         {Waveform::Square, Waveform::Triangle, Waveform::Saw, Waveform::Sine, Waveform::Noise}) {
        ToneLayer l = Tone(wave, 700);
        l.duty = 0.2f; // off centre: a constant part the DC blocker must take out before the end
        l.lowpass = 3000;
        l.resonance = 0.8f;
        l.noise = 0.2f;
        const std::vector<float> s = Synthesize(Of(l), RATE);
        SCOPED_TRACE(int(wave));
        ASSERT_GT(s.size(), size_t(RATE / 4));
        EXPECT_EQ(s.front(), 0.0f);
        EXPECT_EQ(s.back(), 0.0f);
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
        // The attack opens from silence and the end closes into it: no step at either end.
        for (size_t i = 1; i < 24; ++i) EXPECT_LT(std::fabs(s[i]), 0.0021f * float(i + 1)) << i;
        // Counted back from the sample before the last. The bound above comes from the attack: 0.5
        // over 480 samples is about 0.00104 a sample, and twice that is allowed.
        for (size_t i = 1; i < 24; ++i) EXPECT_LT(std::fabs(s[s.size() - 1 - i]), 0.01f) << i;
    }
}

TEST(Synth, TheSameRecipeGivesTheSameSamplesAndTheSeedChangesTheNoise) {
    ToneLayer l = Tone(Waveform::Noise, 300);
    EXPECT_EQ(Synthesize(Of(l), RATE), Synthesize(Of(l), RATE));
    ToneLayer other = l;
    other.seed = 2;
    EXPECT_NE(Synthesize(Of(l), RATE), Synthesize(Of(other), RATE));
}

TEST(Synth, PlaysTheFrequencyItsSlideAndItsSteps) {
    const std::vector<float> plain = Synthesize(Of(Tone(Waveform::Sine, 1000)), RATE);
    // One crossing more or less in 0.18 s shifts the result by about 5.6, so 15 leaves room for
    // two.
    EXPECT_NEAR(Crossings(plain, 0.02f, 0.2f), 1000, 15);

    ToneLayer stepped = Tone(Waveform::Sine, 500);
    stepped.steps = {{0.1f, 2.0f}};
    const std::vector<float> s = Synthesize(Of(stepped), RATE);
    EXPECT_NEAR(Crossings(s, 0.02f, 0.1f), 500, 15);
    EXPECT_NEAR(Crossings(s, 0.11f, 0.2f), 1000, 15);

    ToneLayer sliding = Tone(Waveform::Sine, 400);
    sliding.slide = 2; // two octaves a second
    const std::vector<float> up = Synthesize(Of(sliding), RATE);
    // The pitch halfway through the window stands for the whole: at 0.025 s two octaves a second
    // have raised it by 0.05 octave, to about 414. The later window has its middle at 0.175 s,
    // hence 0.35.
    EXPECT_NEAR(Crossings(up, 0.0f, 0.05f), 400 * std::exp2(0.05), 40);
    EXPECT_NEAR(Crossings(up, 0.15f, 0.2f), 400 * std::exp2(0.35), 40);
}

TEST(Synth, LastsItsEnvelopeAfterItsDelay) {
    ToneLayer l = Tone(Waveform::Square, 440);
    l.delay = 0.1f;
    const std::vector<float> s = Synthesize(Of(l), RATE);
    EXPECT_NEAR(double(s.size()) / RATE, RecipeSeconds(Of(l)), 2.0 / RATE);
    EXPECT_GT(RecipeSeconds(Of(l)), 0.1f + 0.01f + 0.2f + 0.1f - 1e-4f);
    // One sample short of the 4800 of the delay, to leave room for rounding.
    for (size_t i = 0; i < size_t(0.1 * RATE) - 1; ++i) ASSERT_EQ(s[i], 0.0f) << i;
    float loudest = 0;
    for (float v : s) loudest = std::max(loudest, std::fabs(v));
    EXPECT_GT(loudest, 0.4f);
}

TEST(Synth, LayersAddUpAndTheLowPassTakesTheEdgeOff) {
    ToneLayer a = Tone(Waveform::Sine, 300), b = Tone(Waveform::Sine, 300);
    SoundRecipe both;
    both.layers = {a, b};
    const std::vector<float> one = Synthesize(Of(a), RATE), two = Synthesize(both, RATE);
    ASSERT_EQ(one.size(), two.size());
    // A period is 48000 / 300 = 160 samples, which shares no factor with 97, so the stride visits
    // different phases of the wave.
    for (size_t i = 0; i < one.size(); i += 97) EXPECT_NEAR(two[i], 2 * one[i], 1e-5f);

    // How much a signal changes from one sample to the next: high frequencies change it most.
    auto roughness = [](const std::vector<float>& s) {
        double sum = 0;
        for (size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
        return sum;
    };
    ToneLayer bright = Tone(Waveform::Square, 2000), dull = bright;
    dull.lowpass = 400;
    EXPECT_LT(roughness(Synthesize(Of(dull), RATE)), roughness(Synthesize(Of(bright), RATE)) / 4);
}
