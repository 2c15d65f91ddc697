/*
 * Turns a button's press, or a start button's first touch, into hub events. OnFrame polls the
 * hub's IsTouching query and goes through the same ButtonClicked that a press is bound to, so both
 * ways raise the same event. With no provider the query answers false and the touch start stays
 * idle.
 */
#include "game/flow/ButtonController.h"

#include "engine/assets/Registry.h"
#include "game/flow/EventManager.h"

namespace game {

void ButtonController::OnFrame() {
    // Asked every frame whatever the type, so every button sees the same answer in the same frame.
    const bool touching = EventManager::IsTouching.Call();
    // The flag is also a registered field, so a button whose data sets it to true does not start
    // on touch.
    if (touching && !once && buttonTypes == ButtonTypes::StartLevel) {
        ButtonClicked();
        once = true;
    }
}

void ButtonController::ButtonClicked() {
    switch (buttonTypes) {
    case ButtonTypes::StartLevel:
        EventManager::StartLevel.Raise();
        break;
    case ButtonTypes::RestartLevel:
        EventManager::RestartLevel.Raise();
        break;
    case ButtonTypes::OpenNextLevel:
        EventManager::OpenNextLevel.Raise();
        break;
    case ButtonTypes::PauseLevel:
        EventManager::SwitchPauseLevel.Raise();
        break;
    case ButtonTypes::ResetProgressData:
        // The data are cleared before the level scene is reloaded.
        EventManager::ResetProgressData.Raise();
        // Raise returns after its handlers have run, so GameData's reset is complete by now.
        EventManager::RestartLevel.Raise();
        break;
    }
}

void ButtonController::Register(np::ComponentRegistry& registry) {
    registry.Enum<ButtonTypes>({{"StartLevel", ButtonTypes::StartLevel},
                                {"RestartLevel", ButtonTypes::RestartLevel},
                                {"OpenNextLevel", ButtonTypes::OpenNextLevel},
                                {"PauseLevel", ButtonTypes::PauseLevel},
                                {"ResetProgressData", ButtonTypes::ResetProgressData}});
    registry.Component<ButtonController>("ButtonController")
        .Field("buttonTypes", &ButtonController::buttonTypes)
        .Field("once", &ButtonController::once)
        .Call<&ButtonController::ButtonClicked>("ButtonClicked");
}

} // namespace game
