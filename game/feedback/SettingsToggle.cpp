/*
 * Flips one of two player settings and keeps a label in step with it. The component holds no copy
 * of the state: IsOn asks FeedbackSettings each time, and both the enable and a press end in
 * ShowState, which writes the text from that answer.
 */
#include "game/feedback/SettingsToggle.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/ui/TextLabel.h"
#include "game/feedback/Cues.h"
#include "game/feedback/FeedbackSettings.h"

namespace game {

bool SettingsToggle::IsOn() const {
    return setting == FeedbackSetting::Vibration ? FeedbackSettings::VibrationOn()
                                                 : FeedbackSettings::SoundOn();
}

void SettingsToggle::OnEnabled() {
    ShowState();
}

void SettingsToggle::ShowState() {
    // A label handle that resolves to nothing is skipped, so the setting can still be switched
    // without one.
    if (np::TextLabel* l = label.Get()) l->text = IsOn() ? onText : offText;
}

void SettingsToggle::Toggle() {
    const bool on = !IsOn();
    np::Runtime& rt = Object().GetRuntime();
    if (setting == FeedbackSetting::Vibration) {
        FeedbackSettings::SetVibrationOn(on);
        // Asked for after the new value is stored, and only when switching on.
        if (on) Vibrate(rt, buzz::WALL);
    } else {
        FeedbackSettings::SetSoundOn(on);
        if (on) PlayCue(rt, cue::BUTTON);
    }
    ShowState();
}

void SettingsToggle::Register(np::ComponentRegistry& registry) {
    registry.Enum<FeedbackSetting>(
        {{"Sound", FeedbackSetting::Sound}, {"Vibration", FeedbackSetting::Vibration}});
    registry.Component<SettingsToggle>("SettingsToggle")
        .Field("setting", &SettingsToggle::setting)
        .Field("label", &SettingsToggle::label)
        .Field("onText", &SettingsToggle::onText)
        .Field("offText", &SettingsToggle::offText)
        .Call<&SettingsToggle::Toggle>("Toggle");
}

} // namespace game
