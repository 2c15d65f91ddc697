/*
 * Checks that sounds described in JSON become named sample buffers, and that a bad description is
 * turned down whole with a message pointing at the mistake. Good text goes through a bank's Load
 * and is then looked up with Find or walked with Sounds; bad text goes through Refusal, which
 * turns the thrown AssetError into a string to search. The last test leaves JSON aside, feeds raw
 * floats to Sound::Of and compares what At gives back. A buffer holds one zero more than the
 * sound's Length, so checks at the end of a buffer must allow for it.
 */
#include "engine/audio/SoundBank.h"
#include "engine/assets/AssetLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace np;

namespace {
constexpr int RATE = 48000;

// An accepted text gives an empty string, in which no expected fragment can be found. An exception
// of another type passes through and fails the test.
std::string Refusal(const std::string& text) {
    SoundBank bank;
    try {
        bank.Load(text, "sounds.json", RATE);
    } catch (const AssetError& e) {
        return e.what();
    }
    return "";
}
} // namespace

TEST(SoundBank, MakesEverySoundByNameWithAGuardZero) {
    SoundBank bank;
    bank.Load(R"({ "sounds": {
        "tick": { "wave": "sine", "frequency": 900, "sustain": 0.01, "decay": 0.02 },
        "boom": { "volume": 0.5, "layers": [ { "wave": "noise" }, { "wave": "sine", "delay": 0.1 } ] } } })",
              "sounds.json", RATE);
    ASSERT_EQ(bank.Sounds().size(), 2u);
    const Sound* tick = bank.Find("tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->name, "tick");
    EXPECT_EQ(tick->samples.back(), 0.0f);
    EXPECT_EQ(tick->Length(), tick->samples.size() - 1);
    // The JSON sets no attack, so 0.005 s is the default, and 0.004 s more follows the decay. The
    // sum of 0.039 s is 1872 samples; the tolerance of 48 samples also covers the guard.
    EXPECT_NEAR(double(tick->samples.size()) / RATE, 0.005 + 0.01 + 0.02 + 0.004, 0.001);
    ASSERT_NE(bank.Find("boom"), nullptr);
    // The delayed layer starts at sample 0.1 * 48000 = 4800, so the length has to reach past it.
    EXPECT_GT(bank.Find("boom")->Length(), size_t(0.1 * RATE));
    EXPECT_EQ(bank.Find("tock"), nullptr);
}

// `count` sounds of about `seconds` each.
std::string ManySounds(int count, float seconds) {
    // Sustain and decay add up to `seconds`: 3.9 is written as 3.8 + 0.1.
    std::string text = "{ \"sounds\": {";
    for (int i = 0; i < count; ++i)
        text += (i ? ", \"s" : " \"s") + std::to_string(i) +
                "\": { \"attack\": 0, \"sustain\": " + std::to_string(seconds - 0.1) + ", \"decay\": 0.1 }";
    return text + " } }";
}

TEST(SoundBank, RefusesABadFileNamingTheSoundAndTheField) {
    struct Case {
        std::string text;
        const char* says;
    };
    // Some values are fine alone and fail together: sustain 3 and decay 2 are each below 4 but
    // last 5 s. In the last case each sound has 3.9 s plus the 0.004 s tail, under the limit for
    // one sound, yet 16 * 3.904 = 62.464, shown as 62.5, is over the limit for the bank.
    const Case cases[] = {
        {"{ \"sounds\": ", "sounds.json: not valid JSON"},
        {"{ \"sounds\": { \"a\": { \"w\": 1e999 } } }", "sounds.json: not valid JSON"}, // too large a number
        {"{ \"noises\": {} }", "needs an object \"sounds\""},
        {"{ \"sounds\": {}, \"extra\": 1 }", "unknown field \"extra\""},
        {"{ \"sounds\": { \"a\": 3 } }", "sound \"a\": must be an object"},
        {"{ \"sounds\": { \"a\": { \"wave\": \"organ\" } } }", "sound \"a\": unknown wave \"organ\""},
        {"{ \"sounds\": { \"a\": { \"wave\": 2 } } }", "sound \"a\": \"wave\" must be a name"},
        {"{ \"sounds\": { \"a\": { \"frequency\": \"high\" } } }",
         "sound \"a\": \"frequency\" must be a number"},
        {"{ \"sounds\": { \"a\": { \"frequency\": 0 } } }",
         "sound \"a\": \"frequency\" must be from 1 to 20000"},
        {"{ \"sounds\": { \"a\": { \"volume\": 1.5 } } }", "sound \"a\": \"volume\" must be from 0 to 1"},
        {"{ \"sounds\": { \"a\": { \"attack\": -1 } } }", "sound \"a\": \"attack\" must be from 0 to 4"},
        {"{ \"sounds\": { \"a\": { \"loud\": true } } }", "sound \"a\": unknown field \"loud\""},
        {"{ \"sounds\": { \"a\": { \"vibrato\": { \"speed\": 3 } } } }", "unknown field \"vibrato.speed\""},
        {"{ \"sounds\": { \"a\": { \"steps\": [ { \"at\": 0.1, \"ratio\": 0 } ] } } }",
         "\"steps[0].ratio\" must be from 0.01 to 100"},
        {"{ \"sounds\": { \"a\": { \"seed\": -4 } } }", "\"seed\" must be a whole number"},
        {"{ \"sounds\": { \"a\": { \"minFrequency\": 900, \"maxFrequency\": 100 } } }",
         "\"minFrequency\" is above \"maxFrequency\""},
        {"{ \"sounds\": { \"a\": { \"sustain\": 3, \"decay\": 2 } } }",
         "sound \"a\": lasts longer than 4 seconds"},
        {"{ \"sounds\": { \"a\": { \"layers\": [] } } }", "\"layers\" must be a list of layers"},
        {"{ \"sounds\": { \"a\": { \"layers\": [ {} ], \"wave\": \"sine\" } } }",
         "beside \"layers\" only \"volume\" may stand, not \"wave\""},
        {"{ \"sounds\": { \"a\": { \"layers\": [ {}, { \"decay\": \"x\" } ] } } }",
         "sound \"a\", layer 1: \"decay\" must be a number"},
        {"{ \"sounds\": { \"a\": { \"layers\": [{},{},{},{},{},{},{},{},{}] } } }", "at most 8 layers"},
        {"{ \"sounds\": { \"a\": { \"steps\": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}] } } }",
         "at most 16 steps"},
        {ManySounds(16, 3.9f), "top level: the sounds last 62.5 s in all, more than 60"},
    };
    for (const Case& c : cases) {
        const std::string message = Refusal(c.text);
        EXPECT_NE(message.find(c.says), std::string::npos) << c.text << "\n  gave: " << message;
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test.
        EXPECT_EQ(message.rfind("sounds.json: ", 0), 0u) << message;
    }
}

TEST(SoundBank, ARefusedFileLeavesTheSoundsItHad) {
    SoundBank bank;
    bank.Load(R"({ "sounds": { "tick": {} } })", "sounds.json", RATE);
    // "tock" is valid by itself, so its absence below shows that one bad sound turns down the
    // whole file.
    EXPECT_THROW(bank.Load(R"({ "sounds": { "tock": {}, "bad": { "wave": "x" } } })", "sounds.json", RATE),
                 AssetError);
    EXPECT_NE(bank.Find("tick"), nullptr);
    EXPECT_EQ(bank.Find("tock"), nullptr);
}

TEST(SoundBank, TheShippedSoundsLoadEndOnZeroAndStayWellInsideFullScale) {
    std::ifstream file("assets/sounds.json");
    ASSERT_TRUE(file) << "run from the repository root";
    std::stringstream text;
    text << file.rdbuf();
    SoundBank bank;
    bank.Load(text.str(), "assets/sounds.json", RATE);
    EXPECT_GE(bank.Sounds().size(), 16u);
    for (const Sound& s : bank.Sounds()) {
        float peak = 0;
        for (size_t i = 0; i < s.samples.size(); ++i) peak = std::max(peak, std::fabs(s.At(i)));
        EXPECT_LT(peak, 0.7f) << s.name; // headroom for a few cues at once before the limiter bends
        // A floor as well as a ceiling: a sound that came out silent would pass the check above.
        EXPECT_GT(peak, 0.05f) << s.name;
        EXPECT_EQ(s.samples.front(), 0) << s.name;
        EXPECT_EQ(s.samples[s.samples.size() - 2], 0) << s.name; // the sound's own last sample
    }
}

// A sound is held in 16-bit steps of its own peak: each sample comes back within half a step, a sound
// louder than full scale keeps its peak (the mixer's limiter, not the store, bends it), and what is no
// number is silence.
TEST(SoundBank, SoundsAreHeldInSixteenBitStepsOfTheirOwnPeak) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The second case peaks above full scale and the third has no peak to divide by. In the fourth
    // an infinity must not be taken as the peak, or 0.5 would be lost. The empty one still gets
    // its guard.
    const std::vector<std::vector<float>> cases = {{0, 0.25f, -0.5f, 0.7f, 1e-4f, 0},
                                                   {0, 3.0f, -2.5f, 0.001f, 0},
                                                   {0, 0, 0},
                                                   {0, nan, inf, -inf, 0.5f, 0},
                                                   {}};
    for (const std::vector<float>& made : cases) {
        const Sound s = Sound::Of("s", made);
        ASSERT_EQ(s.Length(), made.size());
        ASSERT_EQ(s.samples.back(), 0) << "the guard";
        EXPECT_GT(s.step, 0.0f);
        for (size_t i = 0; i < made.size(); ++i) {
            const float want = std::isfinite(made[i]) ? made[i] : 0.0f;
            // Rounding to the nearest step is off by half a step at most; the extra 1e-7 allows
            // for float arithmetic.
            EXPECT_NEAR(s.At(i), want, s.step / 2 + 1e-7f) << i << " of " << made.size();
        }
    }
}
