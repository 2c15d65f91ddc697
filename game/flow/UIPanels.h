#pragma once
// The value types of UIManager's designer data: which in-game display and tutorial a level shows, and
// the records that name the pieces of the level-number and progress displays.
#include "engine/assets/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"

#include <cstdint>

namespace np {
class ComponentRegistry;
}

namespace game {

enum class InGamePanelTypes : int32_t { OnlyLevel = 0, ProgressBar = 1, Both = 2 };

enum class TutorialTypes : int32_t {
    Swerve = 0,
    Joystick = 1,
    Tap = 2,
    TapAndHold = 3,
    Draw = 4,
    Drag = 5,
    DragAndRelease = 6,
};

enum class TutorialTimeTypes : int32_t { Infinite = 0, Time = 1 };

enum class ProgressBarTypes : int32_t { LevelToLevel = 0, OnlyFillBar = 1 };

struct TutorialPanels {
    TutorialTypes panelName = TutorialTypes::Swerve;
    np::Handle<np::SceneObject> panelGameObject;

    static const np::RecordLayout& Layout();
};

struct OnlyLevelPanel {
    np::Handle<np::SceneObject> panel;
    np::Handle<np::TextLabel> currentLevel;

    static const np::RecordLayout& Layout();
};

struct ProgressPanel {
    ProgressBarTypes progressBarType = ProgressBarTypes::LevelToLevel;
    np::Handle<np::SceneObject> levelToLevelBar;
    np::Handle<np::SceneObject> onlyFillBar;
    bool isProgressWinTrigger = true;
    np::Handle<np::SceneObject> panel;
    np::Handle<np::TextLabel> currentLevel;
    np::Handle<np::TextLabel> nextLevel;
    np::Handle<np::UIImage> fillImage1;
    np::Handle<np::UIImage> fillImage2;

    static const np::RecordLayout& Layout();
};

// The four enumerations above, by name, for designer data.
void RegisterUIPanelTypes(np::ComponentRegistry& registry);

} // namespace game
