/*
 * Hands the same registry to GameFeedback first and then to SettingsToggle, each registering
 * itself.
 */
#include "game/feedback/Registration.h"

#include "game/feedback/GameFeedback.h"
#include "game/feedback/SettingsToggle.h"

namespace game {

void RegisterFeedbackComponents(np::ComponentRegistry& registry) {
    GameFeedback::Register(registry);
    SettingsToggle::Register(registry);
}

} // namespace game
