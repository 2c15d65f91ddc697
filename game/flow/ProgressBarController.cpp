/*
 * Looks up both objects and the starting distance on the first frame, then raises the covered
 * fraction each frame; if either object is missing, nothing is raised.
 */
#include "game/flow/ProgressBarController.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"

namespace game {

void ProgressBarController::OnFirstFrame() {
    np::Runtime& rt = Object().GetRuntime();
    playerTransform.object = rt.FindWithTag("Player");
    endLineTransform.object = rt.FindWithTag("FinishLine");
    if (!endLineTransform || !playerTransform) return;
    endLinePosition = endLineTransform->Position();
    fullDistance = np::Distance(playerTransform->Position(), endLinePosition);
}

void ProgressBarController::OnFrame() {
    if (!endLineTransform || !playerTransform) return;
    const np::Vec3 player = playerTransform->Position();
    // The distance would grow again beyond the line and run the bar backwards, so the last
    // fraction stands.
    if (player.z > endLinePosition.z) return; // past the line
    const float d = np::Distance(endLinePosition, player);
    // With fullDistance 100 and 75 left, (75 - 100) / (0 - 100) gives 0.25. A start on the line
    // gives 0 instead of dividing by zero.
    const float fill = fullDistance == 0 ? 0.0f : np::Clamp01((d - fullDistance) / (0 - fullDistance));
    EventManager::ChangeProgressBarFillAmount.Raise(fill);
}

void ProgressBarController::Register(np::ComponentRegistry& registry) {
    registry.Component<ProgressBarController>("ProgressBarController")
        .Field("playerTransform", &ProgressBarController::playerTransform)
        .Field("endLineTransform", &ProgressBarController::endLineTransform)
        .Field("endLinePosition", &ProgressBarController::endLinePosition)
        .Field("fullDistance", &ProgressBarController::fullDistance);
}

} // namespace game
