#pragma once
// The player's two feedback settings, sound and vibration, each on or off. They are kept in the
// preference store under keys of their own, beside the game's: "Settings.Sound" and
// "Settings.Vibration", 1 on and 0 off; a missing key reads as on, so a store that never had them
// (a first launch, a store from before them) has both on.
//
// A reset of the progress deletes every key of the store; the settings are the player's choice for the
// device, not progress, so they survive it. The scene's GameFeedback remembers them when it is enabled
// and writes back the ones that are off (on needs no key) right after the reset's wipe, in the same
// ResetProgressData raise, and again at its first frame: the level that the reset reloads finds no
// "FirstLaunch" and its level manager, whose first frame comes earlier (it stands before GameFeedback
// in the shared managers), wipes the store once more in the first-launch set-up.
//
//   SoundOn() / SetSoundOn(on)            also silences what is playing when turned off
//   VibrationOn() / SetVibrationOn(on)
//   Remember() / RestoreAfterReset()
#include <string>

namespace np {
class Runtime;
}

namespace game {

struct FeedbackSettings {
    static constexpr const char* SOUND_KEY = "Settings.Sound";
    static constexpr const char* VIBRATION_KEY = "Settings.Vibration";

    static bool SoundOn();
    static bool VibrationOn();
    static void SetSoundOn(bool on);
    static void SetVibrationOn(bool on);

    static void Remember();
    static void RestoreAfterReset();
};

} // namespace game
