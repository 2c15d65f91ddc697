#pragma once
// The event hub: the game's one channel between components besides designer references. 32 typed,
// process-wide slots, empty at program start and untouched by scene loads. Components attach their
// handlers when enabled and detach them when disabled; query providers install themselves by
// assignment when enabled and are never removed.
#include "engine/math/Math.h"
#include "game/flow/Event.h"
#include "game/flow/HubTypes.h"

namespace game {

struct EventManager {
    // Level flow
    static inline Event<> StartLevel;
    static inline Event<> OpenNextLevel;
    static inline Event<> RestartLevel;
    static inline Event<> SwitchPauseLevel;
    static inline Event<> SetWin;
    static inline Event<> SetLose;
    static inline Event<> OnGameStarted;
    static inline Event<> OnGameCompleted;
    static inline Query<bool> IsGameStarted;
    static inline Query<bool> IsGameCompleted;
    // Player control
    static inline Event<> SwitchPlayerCanControl;
    static inline Event<> SwitchPlayerCanSway;
    // Input
    static inline Query<np::OnScreenJoystick*> GetJoystick;
    static inline Query<np::Vec2> GetInput;
    static inline Query<np::Vec2> GetInputDelta;
    static inline Event<> InputStarted;
    static inline Event<> InputEnded;
    static inline Query<bool> IsTouching;
    static inline Query<bool> IsPointerOverUI;
    // UI and progress
    static inline Event<float> ChangeProgressBarFillAmount;
    static inline Event<> ResetProgressData;
    // Animation and stacking
    static inline Event<AnimationType, float> SetAnimation;
    static inline Event<bool> PlayerCanTakeProduct;
    static inline Event<np::Transform*> SetCurrentProduct;
    static inline Event<ProductTypes, UnloadArea*> SetCurrentUnloadProduct;
    static inline Event<np::Transform*> PlayerTookProduct;
    static inline Event<bool> PlayerCanUnloadProduct;
    // Drawing puzzle
    static inline Event<> StarDrawAction;
    static inline Event<> EndDrawAction;
    static inline Event<> SuccessDrawAction;
    static inline Event<> CollectCoin;
    static inline Event<> CollisonMover;

    // Empties every slot, as at program start. The game never calls it; tests and repeated headless
    // runs in one process do.
    static void Clear();
};

} // namespace game
