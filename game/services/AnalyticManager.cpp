/*
 * Turns the level events of EventManager into progression events for the analytics service. The
 * handlers are attached only while the component is enabled, and they meet in Report, which reads
 * the active scene afresh and names the event after its build index.
 */
#include "game/services/AnalyticManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/services/Services.h"

#include <string>

namespace game {

void AnalyticManager::OnCreated() {
    Services::Analytics().Initialize();
}

void AnalyticManager::OnEnabled() {
    EventManager::StartLevel.Attach<&AnalyticManager::LevelStarted>(this);
    EventManager::SetLose.Attach<&AnalyticManager::LevelFail>(this);
    EventManager::SetWin.Attach<&AnalyticManager::LevelWin>(this);
}

// Mirrors OnEnabled: an event left attached could still call this component after it was disabled
// or destroyed.
void AnalyticManager::OnDisabled() {
    EventManager::StartLevel.Detach<&AnalyticManager::LevelStarted>(this);
    EventManager::SetLose.Detach<&AnalyticManager::LevelFail>(this);
    EventManager::SetWin.Detach<&AnalyticManager::LevelWin>(this);
}

void AnalyticManager::LevelStarted() {
    Report(ProgressionStatus::Start);
}

void AnalyticManager::LevelWin() {
    Report(ProgressionStatus::Complete);
}

void AnalyticManager::LevelFail() {
    Report(ProgressionStatus::Fail);
}

void AnalyticManager::Report(ProgressionStatus status) {
    thisScene = SceneRef::Of(np::Runtime::Get().ActiveScene());
    if (status == ProgressionStatus::Start) {
        // Not cleared again, so the message below appears only for outcomes that come before this
        // component's first start.
        startedInScene_ = true;
    } else if (!startedInScene_) {
        // Worth a line when reading a session: a completion with no start in the same scene.
        np::Log::Info(std::string("AnalyticManager: ") + ProgressionStatusName(status) +
                      " before any StartLevel of the scene; named after the active scene \"" +
                      thisScene.name + "\"");
    }
    // A scene with build index 3 is reported as "Level 3".
    Services::Analytics().NewProgressionEvent(status, "Level " + std::to_string(thisScene.buildIndex));
}

} // namespace game
