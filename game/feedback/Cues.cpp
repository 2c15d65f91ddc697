/*
 * Puts the player's settings in front of the engine's sound and vibration; each call reads its
 * setting anew, so a switch counts from the next cue.
 */
#include "game/feedback/Cues.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Haptics.h"
#include "game/feedback/FeedbackSettings.h"

namespace game {

bool PlayCue(np::Runtime& runtime, std::string_view cue, float volume, float pitch) {
    if (!FeedbackSettings::SoundOn()) return false;
    return np::Audio::Of(runtime).Play(cue, volume, pitch);
}

void Vibrate(np::Runtime& runtime, const std::vector<int>& pattern) {
    if (!FeedbackSettings::VibrationOn()) return;
    np::Haptics::Of(runtime).Vibrate(pattern);
}

} // namespace game
