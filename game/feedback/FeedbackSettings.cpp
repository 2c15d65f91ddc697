/*
 * Keeps the two switches in the preference store, which answers the reads, and a copy in memory
 * that a wipe of the store does not reach. Remember must run before the wipe, as RestoreAfterReset
 * works from that copy.
 */
#include "game/feedback/FeedbackSettings.h"

#include "engine/audio/Audio.h"
#include "engine/storage/PreferenceStore.h"

namespace game {

namespace {
// What the settings were when the scene's feedback last looked, for the reset to give back.
bool g_soundOn = true;
bool g_vibrationOn = true;

bool Read(const char* key) {
    return np::PreferenceStore::Active().GetInt(key, 1) != 0;
}
void Write(const char* key, bool on) {
    np::PreferenceStore& store = np::PreferenceStore::Active();
    store.SetInt(key, on ? 1 : 0);
    store.Save();
}
} // namespace

bool FeedbackSettings::SoundOn() {
    return Read(SOUND_KEY);
}

bool FeedbackSettings::VibrationOn() {
    return Read(VIBRATION_KEY);
}

void FeedbackSettings::SetSoundOn(bool on) {
    Write(SOUND_KEY, on);
    g_soundOn = on;
    if (!on)
        if (np::Audio* audio = np::Audio::Current()) audio->StopAll();
}

void FeedbackSettings::SetVibrationOn(bool on) {
    Write(VIBRATION_KEY, on);
    g_vibrationOn = on;
}

void FeedbackSettings::Remember() {
    g_soundOn = SoundOn();
    g_vibrationOn = VibrationOn();
}

// Writes only where the copy says off and the store reads on. A second call finds the off in place
// and writes nothing, so it can follow each wipe.
void FeedbackSettings::RestoreAfterReset() {
    if (!g_soundOn && SoundOn()) Write(SOUND_KEY, false);
    if (!g_vibrationOn && VibrationOn()) Write(VIBRATION_KEY, false);
}

} // namespace game
