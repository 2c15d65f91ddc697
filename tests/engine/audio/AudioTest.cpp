#include "engine/audio/Audio.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/audio/Haptics.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace np;

namespace {

const char* const SOUNDS = R"({ "sounds": {
    "tick": { "wave": "sine", "frequency": 900, "sustain": 0.01, "decay": 0.02 },
    "boom": { "wave": "noise", "sustain": 0.05, "decay": 0.1 } } })";

// A device that only says what was asked of it.
struct FakeDevice : AudioDevice {
    // Results go to variables owned by the test, because the device itself is handed over to
    // Audio. Those variables must outlive the device.
    int* opens;
    bool* paused;
    bool works;
    FakeDevice(int* o, bool* p, bool w) : opens(o), paused(p), works(w) {}
    bool Open(Mixer&) override {
        ++*opens;
        return works;
    }
    void Close() override {}
    void SetPaused(bool p) override { *paused = p; }
};

struct AudioTest : ::testing::Test {
    Runtime rt;
    // Must stay below rt: members are initialised in declaration order, and this one is obtained
    // from rt.
    Audio& audio = Audio::Of(rt);
    void SetUp() override {
        // The log is shared by the whole process, so warnings left by an earlier test would upset
        // the counts checked here.
        Log::Clear();
        audio.LoadSounds(SOUNDS, "sounds.json");
    }
};

// Looks at samples from `from` up to but not including `to`, cut off at the end of the data. An
// empty range gives 0, so a check for silence means something only once the size has been checked.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

} // namespace

TEST_F(AudioTest, KeepsWhatPlayedByFrameAndWarnsOnceAboutAnUnknownSound) {
    EXPECT_EQ(&Audio::Of(rt), &audio);
    EXPECT_EQ(Audio::Current(), &audio);
    rt.Step(1 / 60.0f);
    rt.Step(1 / 60.0f);
    EXPECT_TRUE(audio.Play("tick", 0.5f, 1.5f));
    rt.Step(1 / 60.0f);
    EXPECT_TRUE(audio.Play("boom"));
    // A refused cue returns false both times but logs one warning, and neither attempt enters the
    // history, which holds just "tick" and "boom".
    EXPECT_FALSE(audio.Play("ring"));
    EXPECT_FALSE(audio.Play("ring"));
    ASSERT_EQ(audio.History().size(), 2u);
    EXPECT_EQ(audio.History()[0].frame, 2);
    EXPECT_EQ(audio.History()[0].sound, "tick");
    EXPECT_EQ(audio.History()[0].volume, 0.5f);
    EXPECT_EQ(audio.History()[0].pitch, 1.5f);
    EXPECT_EQ(audio.History()[1].frame, 3);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(Log::Contains("No sound \"ring\""));
    // With the two cues above, HISTORY + 12 have now played, yet the history stays at its cap.
    for (size_t i = 0; i < Audio::HISTORY + 10; ++i) audio.Play("tick");
    EXPECT_EQ(audio.History().size(), Audio::HISTORY);

    Runtime silent; // no sounds file: every cue is simply not there
    EXPECT_FALSE(Audio::Of(silent).Play("tick"));
    // Still the single warning from "ring": a runtime with no sounds loaded refuses a cue without
    // logging.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}

TEST_F(AudioTest, ARecordingDeviceHearsWhatPlaysFromTheFrameItPlays) {
    auto owned = std::make_unique<RecordingDevice>();
    // Taken before the move empties `owned`. It is good only while Audio keeps the device, so the
    // samples are read before CloseDevice.
    RecordingDevice* device = owned.get();
    ASSERT_TRUE(audio.OpenDevice(std::move(owned)));
    device->Pump(800);
    audio.Play("tick");
    device->Pump(800);
    device->Pump(3000);
    const std::vector<float>& s = device->Samples();
    ASSERT_EQ(s.size(), 4600u);
    EXPECT_EQ(Peak(s, 0, 800), 0.0f);
    EXPECT_GT(Peak(s, 800, 1600), 0.2f);
    // The cue was played after 800 samples had been pumped, so it must be over at 800 plus its own
    // length.
    EXPECT_EQ(Peak(s, 800 + audio.Sounds().Find("tick")->Length(), s.size()), 0.0f);
    audio.StopAll();
    audio.CloseDevice();
    EXPECT_EQ(audio.Device(), nullptr);
}

TEST_F(AudioTest, PausingTheOutputPausesTheDeviceAndADeadDeviceLeavesNone) {
    int opens = 0;
    bool paused = false;
    ASSERT_TRUE(audio.OpenDevice(std::make_unique<FakeDevice>(&opens, &paused, true)));
    audio.SetOutputPaused(true);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(audio.OutputPaused());
    audio.SetOutputPaused(false);
    EXPECT_FALSE(paused);
    // New sounds go in with the device closed, and it opens again on them.
    audio.LoadSounds(R"({ "sounds": { "tock": {} } })", "sounds.json");
    // One open came from OpenDevice and the second from LoadSounds reopening the device.
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(audio.Has("tock"));
    EXPECT_FALSE(audio.Has("tick"));
    // Broken JSON throws and leaves the earlier set in place, as the next check on "tock" shows.
    EXPECT_THROW(audio.LoadSounds("{", "sounds.json"), AssetError);
    EXPECT_TRUE(audio.Has("tock"));
    EXPECT_FALSE(audio.OpenDevice(std::make_unique<FakeDevice>(&opens, &paused, false)));
    EXPECT_EQ(audio.Device(), nullptr);
    EXPECT_TRUE(audio.Play("tock")); // noted, with nowhere to go
}

TEST(Wav, SixteenBitMonoWithItsHeaderAndFullScaleHeld) {
    const std::vector<unsigned char> b = EncodeWav({0.0f, 0.5f, -1.0f, 2.0f, std::nanf("")}, 48000);
    // A 44-byte header, then five samples of two bytes each.
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    auto u32 = [&](size_t at) {
        // Put together byte by byte, lowest first, so the result does not depend on the host's
        // byte order. Widening before the shift keeps a high top byte out of the sign bit of an
        // int.
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    auto s16 = [&](size_t at) { return int16_t(uint16_t(b[at] | b[at + 1] << 8)); };
    // The size field leaves out the first 8 bytes of the file: 54 - 8 = 46.
    EXPECT_EQ(u32(4), 36u + 10u);
    EXPECT_EQ(u32(24), 48000u); // rate
    EXPECT_EQ(u32(28), 96000u); // bytes a second
    EXPECT_EQ(u32(40), 10u);
    EXPECT_EQ(s16(22), 1);  // channels
    EXPECT_EQ(s16(34), 16); // bits
    EXPECT_EQ(s16(44), 0);
    // 0.5 * 32767 is 16383.5, which rounds up. The same scale takes -1.0 to -32767, holds 2.0 at
    // 32767, and NaN becomes 0.
    EXPECT_EQ(s16(46), 16384);
    EXPECT_EQ(s16(48), -32767);
    EXPECT_EQ(s16(50), 32767);
    EXPECT_EQ(s16(52), 0);
}

TEST(Wav, ReadsBackWhatItWritesAndRefusesWhatItCannotRead) {
    const std::vector<float> samples{0.0f, 0.25f, -0.5f, 1.0f};
    const WavSound back = DecodeWav(EncodeWav(samples, 22050), "a.wav");
    EXPECT_EQ(back.sampleRate, 22050);
    ASSERT_EQ(back.samples.size(), samples.size());
    // Allows one 16-bit step for rounding: 0.25 becomes 8191.75 and is stored as a whole number.
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(back.samples[i], samples[i], 1.0f / 32767);
    std::vector<unsigned char> cut = EncodeWav(samples, 22050);
    // The data chunk still announces 8 bytes, but only 5 are left.
    cut.resize(cut.size() - 3);
    struct Case {
        std::vector<unsigned char> bytes;
        const char* says;
    } cases[] = {{{'R', 'I', 'F', 'F'}, "a.wav: not a WAV file"}, {cut, "a.wav: a chunk runs past the end"}};
    for (const Case& c : cases) {
        try {
            DecodeWav(c.bytes, "a.wav");
            // Reached only if decoding did not throw; without it, accepting bad input would pass
            // unnoticed.
            ADD_FAILURE() << c.says;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(Haptics, KeepsWhatWasAskedByFrameAndHandsItToTheMotorWithinLimits) {
    Runtime rt;
    Haptics& haptics = Haptics::Of(rt);
    EXPECT_EQ(&Haptics::Of(rt), &haptics);
    EXPECT_FALSE(haptics.HasMotor());
    rt.Step(1 / 60.0f);
    // No motor is set yet, so this is kept in the history only. Setting one later does not replay
    // it, which is why `felt` ends with one entry.
    haptics.Vibrate({40});
    std::vector<std::vector<int>> felt;
    haptics.SetMotor([&](const std::vector<int>& p) { felt.push_back(p); });
    rt.Step(1 / 60.0f);
    // Shows three limits at once: 5000 is held to 1000, -3 is raised to 0, and ten entries are cut
    // to eight.
    haptics.Vibrate({5000, -3, 20, 1, 1, 1, 1, 1, 1, 1});
    // An empty pattern is dropped entirely: it reaches neither the history nor the motor.
    haptics.Vibrate({});
    ASSERT_EQ(haptics.History().size(), 2u);
    EXPECT_EQ(haptics.History()[0].frame, 1);
    EXPECT_EQ(haptics.History()[0].pattern, std::vector<int>{40});
    EXPECT_EQ(haptics.History()[1].frame, 2);
    ASSERT_EQ(felt.size(), 1u);
    EXPECT_EQ(felt[0], (std::vector<int>{1000, 0, 20, 1, 1, 1, 1, 1}));
}
