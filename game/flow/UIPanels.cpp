/*
 * Describes the in-game UI's data types to the engine, so that designer data can refer to fields
 * and enumeration values by name. Each Layout function pairs field names with members in a static
 * local, built on the first call and returned by reference from then on. RegisterUIPanelTypes does
 * the same for the enumerations, pairing a name with each value.
 */
#include "game/flow/UIPanels.h"

#include "engine/assets/Registry.h"

namespace game {

// Despite its name, panelName holds a TutorialTypes value and not a text.
const np::RecordLayout& TutorialPanels::Layout() {
    static const np::RecordLayout layout = np::LayoutOf<TutorialPanels>()
                                               .Field("panelName", &TutorialPanels::panelName)
                                               .Field("panelGameObject", &TutorialPanels::panelGameObject);
    return layout;
}

const np::RecordLayout& OnlyLevelPanel::Layout() {
    static const np::RecordLayout layout = np::LayoutOf<OnlyLevelPanel>()
                                               .Field("panel", &OnlyLevelPanel::panel)
                                               .Field("currentLevel", &OnlyLevelPanel::currentLevel);
    return layout;
}

// The list is written by hand: a member added to the struct is not part of the layout until it
// gets a Field entry here.
const np::RecordLayout& ProgressPanel::Layout() {
    static const np::RecordLayout layout =
        np::LayoutOf<ProgressPanel>()
            .Field("progressBarType", &ProgressPanel::progressBarType)
            .Field("levelToLevelBar", &ProgressPanel::levelToLevelBar)
            .Field("onlyFillBar", &ProgressPanel::onlyFillBar)
            .Field("isProgressWinTrigger", &ProgressPanel::isProgressWinTrigger)
            .Field("panel", &ProgressPanel::panel)
            .Field("currentLevel", &ProgressPanel::currentLevel)
            .Field("nextLevel", &ProgressPanel::nextLevel)
            .Field("fillImage1", &ProgressPanel::fillImage1)
            .Field("fillImage2", &ProgressPanel::fillImage2);
    return layout;
}

void RegisterUIPanelTypes(np::ComponentRegistry& registry) {
    // Names are paired with the enumerators themselves, so the order of entries does not decide a
    // value. A new enumerator needs its own entry to be known by name.
    registry.Enum<InGamePanelTypes>({{"OnlyLevel", InGamePanelTypes::OnlyLevel},
                                     {"ProgressBar", InGamePanelTypes::ProgressBar},
                                     {"Both", InGamePanelTypes::Both}});
    registry.Enum<TutorialTypes>({{"Swerve", TutorialTypes::Swerve},
                                  {"Joystick", TutorialTypes::Joystick},
                                  {"Tap", TutorialTypes::Tap},
                                  {"TapAndHold", TutorialTypes::TapAndHold},
                                  {"Draw", TutorialTypes::Draw},
                                  {"Drag", TutorialTypes::Drag},
                                  {"DragAndRelease", TutorialTypes::DragAndRelease}});
    registry.Enum<TutorialTimeTypes>(
        {{"Infinite", TutorialTimeTypes::Infinite}, {"Time", TutorialTimeTypes::Time}});
    registry.Enum<ProgressBarTypes>(
        {{"LevelToLevel", ProgressBarTypes::LevelToLevel}, {"OnlyFillBar", ProgressBarTypes::OnlyFillBar}});
}

} // namespace game
