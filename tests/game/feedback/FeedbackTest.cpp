// The feedback's pieces on their own: the settings and their keys, the draw tick's pitch, the wrong
// number's difference, and GameFeedback hearing the hub and the buttons once and only as it should.
#include "engine/audio/Audio.h"
#include "engine/audio/Haptics.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/feedback/Cues.h"
#include "game/feedback/FeedbackSettings.h"
#include "game/feedback/GameFeedback.h"
#include "game/feedback/MoverFeedback.h"
#include "game/feedback/WinConfetti.h"
#include "game/flow/EventManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace game;

namespace {

// The entries other than "long" stay empty, because those tests look at the names in the audio
// history and not at samples. "long" has a sustain so that it is still sounding when the setting
// is switched off partway.
const char* const SOUNDS = R"({ "sounds": {
    "button": {}, "crash": {}, "win": {}, "finish": {}, "coin": {}, "success": {}, "stack": {},
    "long": { "sustain": 2 } } })";

// Member order matters: the three references are bound to systems inside rt, so rt must be
// declared before them. The store comes before rt and therefore outlives it.
struct FeedbackParts : ::testing::Test {
    np::MemoryStore store;
    np::Runtime rt;
    np::Input& input = rt.AddSystem<np::Input>();
    np::UISystem& ui = rt.AddSystem<np::UISystem>(rt);
    np::Audio& audio = np::Audio::Of(rt);
    void SetUp() override {
        EventManager::Clear();
        np::PreferenceStore::SetActive(&store);
        audio.LoadSounds(SOUNDS, "sounds.json");
    }
    // The runtime shuts down first, while the hub and the store are still there for components
    // that are going away. The active store is a pointer to a member of this fixture, so it is
    // cleared before the fixture dies.
    void TearDown() override {
        rt.Shutdown();
        EventManager::Clear();
        np::PreferenceStore::SetActive(nullptr);
    }
    // The step gives the new component a frame of its own before the test raises anything.
    GameFeedback& Feedback() {
        GameFeedback& f = rt.CreateObject("managers").AddComponent<GameFeedback>();
        rt.Step(1 / 60.0f);
        return f;
    }
    std::vector<std::string> Cues() const {
        std::vector<std::string> out;
        for (const auto& p : audio.History()) out.push_back(p.sound);
        return out;
    }
};

} // namespace

TEST_F(FeedbackParts, TheSettingsAreOnUntilTurnedOffAndKeptUnderTheirOwnKeys) {
    EXPECT_TRUE(FeedbackSettings::SoundOn());
    EXPECT_TRUE(FeedbackSettings::VibrationOn());
    EXPECT_TRUE(store.Keys().empty()) << "reading writes nothing";
    FeedbackSettings::SetSoundOn(false);
    FeedbackSettings::SetVibrationOn(false);
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"Settings.Sound", "Settings.Vibration"}));
    EXPECT_FALSE(PlayCue(rt, "button"));
    Vibrate(rt, buzz::CRASH);
    EXPECT_TRUE(audio.History().empty());
    EXPECT_TRUE(np::Haptics::Of(rt).History().empty());
    FeedbackSettings::SetSoundOn(true);
    EXPECT_TRUE(PlayCue(rt, "button"));
    // The fallback 7 tells a stored 1 from a missing key.
    EXPECT_EQ(store.GetInt("Settings.Sound", 7), 1);

    // What was remembered comes back after a wipe; what is on needs no key.
    FeedbackSettings::Remember();
    // At this point sound is on, with its key stored as 1, and vibration is off. The restore
    // writes back the vibration's 0 alone, so the sound key stays gone and reads as on by default.
    store.DeleteAll();
    FeedbackSettings::RestoreAfterReset();
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"Settings.Vibration"});
    EXPECT_EQ(store.GetInt("Settings.Vibration", 7), 0);
}

TEST_F(FeedbackParts, TurningTheSoundOffSilencesWhatIsPlaying) {
    auto owned = std::make_unique<np::RecordingDevice>();
    // Audio takes ownership of the device, so this raw pointer and the samples read through it are
    // used before CloseDevice.
    np::RecordingDevice* device = owned.get();
    audio.OpenDevice(std::move(owned));
    PlayCue(rt, "long");
    device->Pump(4800);
    FeedbackSettings::SetSoundOn(false);
    device->Pump(4800);
    const std::vector<float>& s = device->Samples();
    float tail = 0;
    // The check starts at index 5280, 480 past the 4800 pumped with the sound on. That leaves a
    // short stretch for the sound to die away, after which the output must be exactly zero.
    for (size_t i = 4800 + 480; i < s.size(); ++i) tail = std::max(tail, std::fabs(s[i]));
    EXPECT_EQ(tail, 0.0f);
    audio.CloseDevice();
}

TEST_F(FeedbackParts, TheDrawTickClimbsHalfASemitoneAPointUpToAnOctave) {
    GameFeedback f;
    // The pitch is 2 to the power (points - 1) * 0.5 / 12. Point 13 is 12 half semitones up, so
    // 2^0.5, and point 25 is 24 of them, a full octave, so 2. Zero points count as one, and 1000
    // stays at the cap.
    struct Case {
        int points;
        float pitch;
    } cases[] = {{0, 1}, {1, 1}, {2, std::exp2(0.5f / 12)}, {13, std::exp2(0.5f)}, {25, 2}, {1000, 2}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(f.DrawPitch(c.points), c.pitch) << c.points;
}

TEST_F(FeedbackParts, TheDifferenceIsSignedAndNeverOverflows) {
    // The last two rows need more than 32 bits: INT32_MAX - INT32_MIN is 4294967295, so the
    // subtraction has to be done in a wider type.
    struct Case {
        int32_t value, target;
        const char* text;
    } cases[] = {{8, 5, "+3"},
                 {2, 5, "-3"},
                 {0, 0, "0"},
                 {INT32_MAX, INT32_MIN, "+4294967295"},
                 {INT32_MIN, INT32_MAX, "-4294967295"}};
    for (const Case& c : cases) EXPECT_EQ(MoverFeedback::DifferenceText(c.value, c.target), c.text);
}

TEST_F(FeedbackParts, ACollisionTellsTwiceAndCrashesOnceAWinIsCelebratedOnce) {
    Feedback();
    EventManager::CollisonMover.Raise();
    EventManager::CollisonMover.Raise();
    EventManager::SetWin.Raise();
    EventManager::SetWin.Raise();
    // Repeats within one frame count once, which gives one crash and one win. After this step a
    // further collision is a new one and crashes again.
    rt.Step(1 / 60.0f);
    EventManager::CollisonMover.Raise();
    EXPECT_EQ(Cues(), (std::vector<std::string>{"crash", "win", "crash"}));
    EXPECT_EQ(np::Haptics::Of(rt).History().size(), 3u); // two crashes and the win
    int bursts = 0;
    for (np::SceneObject* o : rt.Objects()) bursts += o->GetComponent<WinConfetti>() != nullptr;
    EXPECT_EQ(bursts, 1);
}

TEST_F(FeedbackParts, ItStopsListeningWhenItGoes) {
    GameFeedback& f = Feedback();
    EventManager::CollectCoin.Raise();
    // The component is gone once the step has run, so the coin and the success raised afterwards
    // add no cue.
    rt.Destroy(f.Object());
    rt.Step(1 / 60.0f);
    EventManager::CollectCoin.Raise();
    EventManager::SuccessDrawAction.Raise();
    EXPECT_EQ(Cues(), std::vector<std::string>{"coin"});
}

TEST_F(FeedbackParts, APressedButtonClicks) {
    Feedback();
    np::SceneObject& o = rt.CreateObject("button");
    np::ScreenRect& r = o.AddComponent<np::ScreenRect>();
    // With anchors and pivot at zero and a size of 200, the pointer at (50, 50) falls inside the
    // button. The button is made after the feedback, so the click must be heard without any wiring
    // between the two.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.size = {200, 200};
    o.AddComponent<np::UIImage>();
    np::Button& b = o.AddComponent<np::Button>();
    int clicks = 0;
    b.AddClick([&] { ++clicks; });
    input.SetScreenSize({1080, 1920});
    input.SetPointerPosition({50, 50});
    input.SetButton(0, true);
    rt.Step(1 / 60.0f);
    input.SetButton(0, false);
    rt.Step(1 / 60.0f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Cues(), std::vector<std::string>{"button"});
}
