#pragma once
// SettingsToggle sits on a button of the pause panel and turns one of the player's feedback settings
// (FeedbackSettings.h) on or off: its label says which state the setting is in, from the enable on
// and after every press. Turning the sound on answers with the click that could not be heard while it
// was off; turning vibration on answers with a short buzz.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <string>

namespace np {
class ComponentRegistry;
class TextLabel;
} // namespace np

namespace game {

enum class FeedbackSetting : int32_t { Sound = 0, Vibration = 1 };

class SettingsToggle : public np::Component {
  public:
    FeedbackSetting setting = FeedbackSetting::Sound;
    np::Handle<np::TextLabel> label;
    std::string onText = "Sound: On";
    std::string offText = "Sound: Off";

    bool IsOn() const;
    // Bound to the button's click.
    void Toggle();
    void ShowState();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
};

} // namespace game
