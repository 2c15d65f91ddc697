/*
 * Empties the hub slot by slot from a list kept by hand: a slot added to EventManager needs its
 * own line here, or its handlers or provider would survive the clearing.
 */
#include "game/flow/EventManager.h"

namespace game {

// Called from a handler, it leaves the running raise its old list, so that raise still reaches its
// remaining handlers.
void EventManager::Clear() {
    StartLevel.Clear();
    OpenNextLevel.Clear();
    RestartLevel.Clear();
    SwitchPauseLevel.Clear();
    SetWin.Clear();
    SetLose.Clear();
    OnGameStarted.Clear();
    OnGameCompleted.Clear();
    IsGameStarted.Clear();
    IsGameCompleted.Clear();
    SwitchPlayerCanControl.Clear();
    SwitchPlayerCanSway.Clear();
    GetJoystick.Clear();
    GetInput.Clear();
    GetInputDelta.Clear();
    InputStarted.Clear();
    InputEnded.Clear();
    IsTouching.Clear();
    IsPointerOverUI.Clear();
    ChangeProgressBarFillAmount.Clear();
    ResetProgressData.Clear();
    SetAnimation.Clear();
    PlayerCanTakeProduct.Clear();
    SetCurrentProduct.Clear();
    SetCurrentUnloadProduct.Clear();
    PlayerTookProduct.Clear();
    PlayerCanUnloadProduct.Clear();
    StarDrawAction.Clear();
    EndDrawAction.Clear();
    SuccessDrawAction.Clear();
    CollectCoin.Clear();
    CollisonMover.Clear();
}

} // namespace game
