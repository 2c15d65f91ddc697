#include "engine/audio/Mixer.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace np;

namespace {

constexpr int RATE = 48000;
constexpr int FADE = int(Mixer::FADE_SECONDS * RATE);

// A sound of `length` samples at `level`, with the guard zero.
Sound Flat(size_t length, float level) {
    return Sound::Of("flat", std::vector<float>(length, level));
}

// A loud square wave, starting and ending on zero like every made sound.
Sound Square(size_t length, int period, float level) {
    std::vector<float> samples(length, 0.0f);
    for (size_t i = 1; i + 1 < length; ++i) samples[i] = (int(i) / (period / 2)) % 2 ? -level : level;
    return Sound::Of("square", samples);
}

std::vector<float> Render(Mixer& mixer, int frames) {
    std::vector<float> out(size_t(frames), 99.0f);
    mixer.Render(out.data(), frames);
    return out;
}

float LargestStep(const std::vector<float>& s) {
    float step = 0;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
    return step;
}

} // namespace

TEST(Mixer, SixteenLoudVoicesStayInsideFullScaleAndFallSilentWhenTheyEnd) {
    Mixer mixer(RATE);
    std::vector<Sound> sounds;
    for (int i = 0; i < 16; ++i) sounds.push_back(Square(size_t(2000 + 300 * i), 40 + 4 * i, 0.9f));
    for (const Sound& s : sounds) ASSERT_TRUE(mixer.Play(s, 1.0f));
    const std::vector<float> out = Render(mixer, 8000);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, Mixer::LIMIT_KNEE); // the sum went far past full scale...
    EXPECT_LT(peak, 1.0f);              // ...and the limiter kept it inside
    // The longest voice is 6,500 samples: after it everything is exactly silent.
    for (size_t i = 6500; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    for (float v : Render(mixer, 1000)) ASSERT_EQ(v, 0.0f);
}

TEST(Mixer, AQuietVoiceComesOutAsItIsAtItsVolume) {
    Mixer mixer(RATE);
    Sound s = Square(3000, 50, 0.5f);
    mixer.Play(s, 0.8f);
    const std::vector<float> out = Render(mixer, 3500);
    for (size_t i = 0; i < 3000; ++i) ASSERT_FLOAT_EQ(out[i], s.At(i) * 0.8f) << i;
    for (size_t i = 3000; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
}

TEST(Mixer, PitchTwoPlaysTheSoundAnOctaveUpInHalfTheTime) {
    Mixer mixer(RATE);
    std::vector<float> samples;
    for (int i = 0; i < 1000; ++i) samples.push_back(float(i) / 2000.0f);
    const Sound s = Sound::Of("ramp", samples);
    mixer.Play(s, 1.0f, 2.0f);
    const std::vector<float> out = Render(mixer, 600);
    for (size_t k = 0; k < 500; ++k) ASSERT_FLOAT_EQ(out[k], s.At(2 * k)) << k;
    for (size_t k = 500; k < 600; ++k) ASSERT_EQ(out[k], 0.0f) << k;
}

TEST(Mixer, AVoiceStolenForANewSoundFadesInsteadOfStopping) {
    Mixer mixer(RATE);
    const Sound flat = Flat(20000, 0.02f);
    for (int i = 0; i < Mixer::VOICES; ++i) mixer.Play(flat);
    std::vector<float> out = Render(mixer, 100);
    EXPECT_NEAR(out.back(), 0.02f * Mixer::VOICES, 1e-4f);
    const Sound late = Flat(20000, 0.1f);
    mixer.Play(late); // every voice is busy: the oldest makes way
    const std::vector<float> more = Render(mixer, 2 * FADE);
    out.insert(out.end(), more.begin(), more.end());
    // Down by the old voice over the fade, then up by the new one at once (it starts from its first
    // sample, as every sound does, which a made sound has at zero).
    EXPECT_LT(LargestStep(std::vector<float>(out.begin() + 100, out.begin() + 100 + FADE - 1)), 0.001f);
    EXPECT_NEAR(out.back(), 0.02f * (Mixer::VOICES - 1) + 0.1f, 1e-4f);
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::VOICES);
}

TEST(Mixer, NewSoundsTakeTheVoicesThatAreFadingOutBeforeTheyStealPlayingOnes) {
    Mixer mixer(RATE);
    const Sound flat = Flat(48000, 0.01f);
    for (int i = 0; i < 16; ++i) mixer.Play(flat);
    Render(mixer, 100);
    mixer.StopAll();
    for (int i = 0; i < 16; ++i) mixer.Play(flat); // 8 free voices, then 8 of the 16 fading out
    Render(mixer, 2 * FADE);
    EXPECT_EQ(mixer.ActiveVoices(), 16);
    EXPECT_EQ(mixer.Dropped(), 0u);
}

TEST(Mixer, StopAllFadesEveryVoiceOut) {
    Mixer mixer(RATE);
    const Sound flat = Flat(48000, 0.3f);
    mixer.Play(flat);
    mixer.Play(flat);
    std::vector<float> out = Render(mixer, 1000);
    mixer.StopAll();
    const std::vector<float> after = Render(mixer, 1000);
    EXPECT_LT(LargestStep(after), 0.6f / float(FADE) + 1e-4f);
    for (size_t i = size_t(FADE) + 1; i < after.size(); ++i) ASSERT_EQ(after[i], 0.0f) << i;
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(Mixer, APausedOutputRampsToSilenceHoldsTheVoicesAndGoesOnWhereItWas) {
    Mixer mixer(RATE);
    const Sound ramp = Flat(20000, 0.2f);
    mixer.Play(ramp);
    Render(mixer, 5000);
    mixer.SetPaused(true);
    const std::vector<float> fading = Render(mixer, 1000);
    EXPECT_LT(LargestStep(fading), 0.2f / float(FADE) + 1e-5f);
    for (size_t i = size_t(FADE) + 1; i < fading.size(); ++i) ASSERT_EQ(fading[i], 0.0f);
    for (float v : Render(mixer, 48000)) ASSERT_EQ(v, 0.0f); // a second away: nothing plays, nothing ends
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    mixer.SetPaused(false);
    const std::vector<float> back = Render(mixer, 20000);
    EXPECT_LT(LargestStep(std::vector<float>(back.begin(), back.begin() + 2 * FADE)),
              0.2f / float(FADE) + 1e-5f);
    // 5,000 played, then the pause's ramp (rendered in blocks, so up to a block more): the rest comes
    // out after it.
    size_t sounding = 0;
    for (float v : back) sounding += v != 0;
    EXPECT_LE(sounding, size_t(20000 - 5000 - FADE));
    EXPECT_GE(sounding, size_t(20000 - 5000 - FADE - 256));
}

TEST(Mixer, TheMasterVolumeScalesTheMix) {
    Mixer mixer(RATE);
    const Sound flat = Flat(4000, 0.5f);
    mixer.SetMasterVolume(0.5f);
    mixer.Play(flat);
    const std::vector<float> out = Render(mixer, 2000);
    EXPECT_NEAR(out[1500], 0.25f, 1e-6f);
}

TEST(Mixer, TheLimiterBendsSmoothlyAboveItsKneeAndNeverReachesFullScale) {
    EXPECT_EQ(Mixer::SoftLimit(0.5f), 0.5f);
    EXPECT_EQ(Mixer::SoftLimit(-Mixer::LIMIT_KNEE), -Mixer::LIMIT_KNEE);
    float last = 0;
    for (float x = 0; x < 50; x += 0.01f) {
        const float y = Mixer::SoftLimit(x);
        ASSERT_GE(y, last) << x;
        ASSERT_LT(y, 1.0f) << x;
        ASSERT_LT(y - last, 0.0101f) << x; // slope at most 1: no corner at the knee
        ASSERT_FLOAT_EQ(Mixer::SoftLimit(-x), -y);
        last = y;
    }
    EXPECT_EQ(Mixer::SoftLimit(std::nanf("")), 0.0f);
    EXPECT_LT(Mixer::SoftLimit(INFINITY), 1.0f);
}

TEST(Mixer, RenderingAllocatesNothing) {
    Mixer mixer(RATE);
    std::vector<Sound> sounds;
    for (int i = 0; i < 16; ++i) sounds.push_back(Square(size_t(3000 + 500 * i), 60, 0.3f));
    std::vector<float> out(800);
    for (const Sound& s : sounds) mixer.Play(s, 0.5f, 0.9f + 0.02f * float(&s - sounds.data()));
    const long before = testing_support::Allocations();
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 10) mixer.StopAll();
        if (frame == 12)
            for (const Sound& s : sounds) mixer.Play(s, 0.5f); // queued here, taken inside the render
        mixer.Render(out.data(), int(out.size()));
    }
    EXPECT_EQ(testing_support::Allocations() - before, 0);
}

TEST(Mixer, AFullQueueRefusesThePlayAndCountsIt) {
    Mixer mixer(RATE);
    const Sound flat = Flat(100, 0.1f);
    int queued = 0;
    while (mixer.Play(flat) && queued < 10000) ++queued;
    EXPECT_EQ(queued, 255);
    EXPECT_EQ(mixer.Dropped(), 1u);
    Render(mixer, 10);
    EXPECT_TRUE(mixer.Play(flat));
}

TEST(Mixer, ADeviceAtAnotherRateHearsTheSoundAtItsPitch) {
    Mixer mixer(RATE);
    mixer.SetOutputRate(24000); // half the rate: every output sample covers two of the sound's
    const Sound flat = Flat(4800, 0.1f);
    mixer.Play(flat);
    const std::vector<float> out = Render(mixer, 3000);
    size_t sounding = 0;
    for (float v : out) sounding += v != 0;
    EXPECT_EQ(sounding, 2400u);
}
