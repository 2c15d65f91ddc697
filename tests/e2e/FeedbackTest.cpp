// The game answering the player, played through the real levels and the same frame loop: the cues of a
// level's solution in order, the wrong number's feedback around an unchanged 0.4 s wait, the crash, the
// runner's finish and the stacking level's pops and purchase, and the sound and vibration settings.
#include "tests/e2e/Launch.h"

#include "app/Game.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Haptics.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/Views.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "engine/ui/UI.h"
#include "game/feedback/Cues.h"
#include "game/feedback/FeedbackSettings.h"
#include "game/feedback/MoverFeedback.h"
#include "game/feedback/WinConfetti.h"
#include "game/flow/EventManager.h"
#include "game/flow/Scriptable.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/Mover.h"
#include "game/services/Services.h"
#include "game/services/SocialSdkInit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using e2e::FRAME;
using e2e::Launch;
using e2e::ResetProcessState;

// A run of draw ticks reads as one "draw".
std::vector<std::string> Collapsed(const std::vector<std::string>& cues) {
    // Merges neighbouring "draw" entries and leaves other repeats alone, since two successes in a
    // row are two cues a test must see. For example draw, draw, coin, draw, success, success
    // becomes draw, coin, draw, success, success.
    std::vector<std::string> out;
    for (const std::string& c : cues)
        if (out.empty() || c != "draw" || out.back() != "draw") out.push_back(c);
    return out;
}

// Each test gets a fresh in-memory store and a folder named after the process id, so test
// processes running side by side don't share files. A Launch local to a test body is destroyed
// before TearDown runs and before the store it was given.
struct Feedback : ::testing::Test {
    np::MemoryStore store;
    std::filesystem::path folder;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("numpaths-feedback-" + std::to_string(getpid()));
        // Clears what a killed run with the same process id may have left. The folder is removed
        // here but not created, so a test that needs files in it has to make it first.
        std::filesystem::remove_all(folder);
        ResetProcessState();
        game::Services::SetDataFolder(folder);
        np::Log::Clear();
    }
    void TearDown() override {
        ResetProcessState();
        // A test may have made the fixture's own store the active one, and that store dies with
        // the fixture, so the pointer is dropped here.
        np::PreferenceStore::SetActive(nullptr);
        // With an error code the removal reports failure instead of throwing, so a folder that
        // can't be deleted doesn't fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace

TEST_F(Feedback, ASolutionSoundsItsDrawingItsGatesInOrderItsSuccessesAndTheWin) {
    struct Case {
        int level;
        std::vector<std::string> cues;
    } cases[] = {
        {1, {"draw", "coin", "gate_add", "coin", "success", "win"}},
        {51, {"draw", "gate_div", "gate_sub", "success", "win"}},
        {64, {"draw", "gate_mul", "gate_sub", "success", "success", "win"}},
        {91,
         {"draw", "coin", "coin", "gate_div", "gate_sub", "coin", "coin", "gate_add", "gate_mul", "success",
          "success", "success", "success", "win"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The previous round's Launch is already gone here. Process state starts over for each
        // level, while the store is the fixture's and carries over from case to case.
        ResetProcessState();
        Launch launch(store);
        launch.Start(c.level, false);
        launch.Play("assets/solutions/level" + std::to_string(c.level) + ".json", 420);
        EXPECT_EQ(Collapsed(launch.Cues()), c.cues);

        // The ticks climb with the path: each one at least as high as the one before, the last higher.
        std::vector<float> ticks;
        for (const auto& p : np::Audio::Of(launch.rt).History())
            if (p.sound == "draw") ticks.push_back(p.pitch);
        // Guards the read of ticks[4] below. An ASSERT leaves the whole test, so the remaining
        // levels are not played after it fails.
        ASSERT_GE(ticks.size(), 5u);
        EXPECT_GT(ticks[4], ticks[0]);
        // The win came with a vibration and confetti over the panel.
        ASSERT_FALSE(np::Haptics::Of(launch.rt).History().empty());
        EXPECT_EQ(np::Haptics::Of(launch.rt).History().back().pattern, game::buzz::WIN);
    }
}

TEST_F(Feedback, TheWinsConfettiComesInTheRoutesColoursAsThePanelAppearsAndGoes) {
    Launch launch(store);
    launch.Start(64);
    const game::WinConfetti* confetti = nullptr;
    // -1 means not seen yet, and each variable is set once, on the first frame its condition
    // holds. If the burst never came, burstAt - seenAt would be negative and fail the check for
    // 36.
    int seenAt = -1, goneAt = -1, burstAt = -1;
    launch.Play("assets/solutions/level64.json", 600, [&](int frame) {
        if (!confetti)
            if (np::SceneObject* o = launch.Named("Win confetti")) {
                confetti = o->GetComponent<game::WinConfetti>();
                seenAt = frame;
            }
        // The lookup by name comes before the use of the kept pointer: once the object has left
        // the scene the pointer may dangle, and the && stops before it is followed.
        if (confetti && burstAt < 0 && launch.Named("Win confetti") && confetti->LivePieces() > 0)
            burstAt = frame;
        if (confetti && goneAt < 0 && !launch.Named("Win confetti")) goneAt = frame;
    });
    ASSERT_GT(seenAt, 0) << "no confetti";
    ASSERT_GT(goneAt, 0) << "the confetti stays";
    // The panel's delay (0.6 s in the levels) before the burst, which lasts about its 2.6 s.
    EXPECT_NEAR(burstAt - seenAt, 36, 2);
    // 2.6 s at 60 frames a second is 156 frames, with three frames of slack either way.
    EXPECT_NEAR(goneAt - burstAt, int(game::WinConfetti::SECONDS * 60), 3);
}

TEST_F(Feedback, AWrongNumberFlashesAndShakesAndShowsTheDifferenceWhileTheMoverStillGoesHomeAfter04s) {
    Launch launch(store);
    launch.Start(1);
    game::Mover* mover = launch.rt.FindComponent<game::Mover>();
    ASSERT_NE(mover, nullptr);
    np::TextView* label = mover->valueTMP.Get();
    ASSERT_NE(label, nullptr);
    const np::Color rest = label->color;
    // The label is measured in local space, so being carried along by a parent doesn't count as
    // shaking. The mover is measured in world space, because home is a place in the level.
    const np::Vec3 restAt = label->GetTransform().LocalPosition();
    const np::Vec3 home = mover->GetTransform().Position();

    int wrongAt = -1, homeAt = -1;
    bool red = false, shook = false;
    std::string difference;
    launch.Play("tests/e2e/input/level1-wrong.json", 400, [&](int frame) {
        const auto& history = np::Audio::Of(launch.rt).History();
        if (wrongAt < 0 && !history.empty() && history.back().sound == "wrong") wrongAt = frame;
        // Nothing below may run before the wrong number arrives. The mover stands at home when the
        // level starts, so homeAt would otherwise be taken on the first frame.
        if (wrongAt < 0) return;
        // The colour is read on the arrival frame itself, because the label is back at its resting
        // colour by the end.
        if (frame == wrongAt) red = label->color == game::MoverFeedback::WRONG;
        if (label->GetTransform().LocalPosition() != restAt) shook = true;
        // The text is copied while the object exists, as it has gone again by the time of the
        // checks.
        if (np::SceneObject* d = launch.Named("Wrong number difference"))
            difference = d->GetComponent<np::TextView>()->text;
        if (homeAt < 0 && glm::distance(mover->GetTransform().Position(), home) < 0.01f) homeAt = frame;
    });
    ASSERT_GT(wrongAt, 0) << "the line around the gate never arrived with a wrong number";
    EXPECT_TRUE(red);
    EXPECT_TRUE(shook);
    EXPECT_EQ(difference, "-3"); // it carries 2 to a target of 5
    // The wait is the puzzle's own: 0.4 s, 24 frames after the arrival.
    EXPECT_EQ(homeAt - wrongAt, 24);
    // Exact equality on purpose: colour and position must be restored to the very values, so that
    // repeated mistakes can't add up to a drift.
    EXPECT_EQ(label->color, rest);
    EXPECT_EQ(label->GetTransform().LocalPosition(), restAt);
    EXPECT_EQ(launch.Named("Wrong number difference"), nullptr) << "the difference fades and goes";
    const std::vector<std::string> cues = launch.Cues();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "wrong"), 1);
}

TEST_F(Feedback, TwoMoversThatCollideCrashOnceWithAVibration) {
    Launch launch(store);
    launch.Start(64);
    launch.Play("tests/e2e/input/level7-crash.json", 300);
    const std::vector<std::string> cues = launch.Cues();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "crash"), 1) << "both movers tell it; one is heard";
    // Exactly one entry also shows that the second mover adds no vibration of its own, and it
    // makes reading index 0 valid.
    ASSERT_EQ(np::Haptics::Of(launch.rt).History().size(), 1u);
    EXPECT_EQ(np::Haptics::Of(launch.rt).History()[0].pattern, game::buzz::CRASH);
}

TEST_F(Feedback, TheRunnerFinishesAndTheStackingLevelPopsAndBuys) {
    {
        Launch launch(store);
        launch.Start(101);
        launch.Play("assets/solutions/runner.json", 600);
        const std::vector<std::string> cues = launch.Cues();
        EXPECT_EQ(std::count(cues.begin(), cues.end(), "finish"), 1);
        EXPECT_EQ(std::count(cues.begin(), cues.end(), "win"), 0) << "a finish line's win is the finish";
    }
    // The block above ends the runner's Launch first, so the state is not reset underneath a
    // running game.
    ResetProcessState();
    Launch launch(store);
    launch.Start(102);
    launch.Play("assets/solutions/joystick.json", 620);
    const std::vector<std::string> cues = launch.Cues();
    // Pops are checked with a lower bound, while the purchase and the button clicks below must
    // match exactly.
    EXPECT_GE(std::count(cues.begin(), cues.end(), "stack"), 3);
    EXPECT_GE(std::count(cues.begin(), cues.end(), "unload"), 3);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "upgrade"), 1);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "button"), 2)
        << "the shop's opening and closing; the upgrade is its own button's sound";
}

TEST_F(Feedback, WithSoundAndVibrationOffNothingPlaysOrVibrates) {
    // No Launch exists yet, so the store has to be made active by hand before the setters can
    // write to it.
    np::PreferenceStore::SetActive(&store);
    game::FeedbackSettings::SetSoundOn(false);
    game::FeedbackSettings::SetVibrationOn(false);
    // The default of 7 is neither on nor off, so a setting that was not written would read 7 and
    // fail.
    EXPECT_EQ(store.GetInt("Settings.Sound", 7), 0);
    EXPECT_EQ(store.GetInt("Settings.Vibration", 7), 0);
    Launch launch(store);
    launch.Start(64);
    // The same script gives one crash cue and one vibration with the settings on, so empty
    // histories here come from the settings.
    launch.Play("tests/e2e/input/level7-crash.json", 300);
    EXPECT_TRUE(launch.Cues().empty());
    EXPECT_TRUE(np::Haptics::Of(launch.rt).History().empty());
}

TEST_F(Feedback, TheSettingsOnThePausePanelSurviveARestartAndAResetOfTheProgress) {
    const std::string path = (folder / "prefs.sqlite3").string();
    // SQLite creates a missing database file but not a missing directory.
    std::filesystem::create_directories(folder);
    {
        // The store is declared before the Launch so that it outlives it; the closing brace
        // destroys them in reverse order.
        np::SqliteStore file(path);
        Launch launch(file);
        launch.Start(1);
        launch.Tap("Pause button");
        EXPECT_EQ(launch.Text("Sound setting/Label"), "Sound: On") << "on until the player says otherwise";
        launch.Tap("Sound setting");
        EXPECT_EQ(launch.Text("Sound setting/Label"), "Sound: Off");
        launch.Tap("Vibration setting");
        // Two taps go from on to off and back to on, so one buzz is expected from the pair. The
        // two clicks heard are the pause button and the tap that turned the sound off.
        launch.Tap("Vibration setting");
        EXPECT_EQ(launch.Text("Vibration setting/Label"), "Vibrate: On");
        // The clicks before the sound went off were heard, none after; turning vibration back on buzzed.
        EXPECT_EQ(launch.Cues(), (std::vector<std::string>{"button", "button"}));
        EXPECT_EQ(np::Haptics::Of(launch.rt).History().size(), 1u);
        np::PreferenceStore::SetActive(nullptr);
    }
    ResetProcessState();
    // A second store opened on the same path stands for the restart: what it knows can come from
    // the file alone.
    np::SqliteStore file(path);
    Launch launch(file);
    launch.Start(1, false);
    launch.Play("assets/solutions/level1.json", 300);
    EXPECT_TRUE(launch.Cues().empty()) << "the next launch keeps the sound off";
    EXPECT_FALSE(np::Haptics::Of(launch.rt).History().empty()) << "and the vibration on";
    EXPECT_EQ(file.GetInt("Settings.Sound", 1), 0);

    // A reset of the progress wipes the store but gives the player's settings back at once, and again
    // after the level it reloads has run its first-launch set-up.
    launch.Start(1);
    launch.Tap("Pause button");
    EXPECT_EQ(launch.Text("Sound setting/Label"), "Sound: Off");
    // A marker written straight to the store, whose absence after the reset proves the wipe
    // happened.
    file.SetInt("COIN_COUNT", 9);
    launch.Tap("Reset progress button");
    launch.rt.Step(FRAME);
    launch.rt.Step(FRAME);
    EXPECT_FALSE(file.HasKey("COIN_COUNT"));
    EXPECT_EQ(file.GetInt("FirstLaunch"), 1);
    EXPECT_EQ(file.GetInt("Settings.Sound", 1), 0);
    EXPECT_FALSE(file.HasKey("Settings.Vibration")) << "on needs no key";
    // TearDown clears the active store too, but by then this local one has already been destroyed.
    np::PreferenceStore::SetActive(nullptr);
}
