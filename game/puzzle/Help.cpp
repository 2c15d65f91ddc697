/*
 * Shows a retry button after a collision and runs the drawing tutorial, a set of panels plus a
 * hand that sweeps along Z and draws its own line by ray casts. RetyButton and TutorialManager
 * listen to StarDrawAction while enabled, so one raise of it hides the button and ends the
 * tutorial. TutorialManager stops the drawer through KillDriver before it destroys the hierarchy.
 * The drawer spawns its line in OnCreated; from the first frame on, its tween probes the board on
 * updates and empties the line whenever a pass ends.
 */
#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/render/Views.h"
#include "engine/tween/Tween.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/RetyButton.h"
#include "game/puzzle/Spawn.h"
#include "game/puzzle/TutorialDrawer.h"
#include "game/puzzle/TutorialManager.h"

namespace game {

// ---- RetyButton ---------------------------------------------------------------------------------

void RetyButton::OnEnabled() {
    EventManager::CollisonMover.Attach<&RetyButton::CollisonMoverFunc>(this);
    EventManager::StarDrawAction.Attach<&RetyButton::StarDrawActionFunc>(this);
}

void RetyButton::OnDisabled() {
    EventManager::CollisonMover.Detach<&RetyButton::CollisonMoverFunc>(this);
    EventManager::StarDrawAction.Detach<&RetyButton::StarDrawActionFunc>(this);
}

void RetyButton::CollisonMoverFunc() {
    np::SceneObject* button = retyButton.Get();
    if (!button) return;
    button->SetActive(true);
    // An even number of legs leaves the button at the scale it began with: four legs of 0.4 s grow
    // and shrink it twice in 1.6 s.
    np::tween::Scale(button->GetTransform(), 1.1f, 0.4f)
        .WithLoops(4, np::LoopType::BackAndForth)
        .WithEase(np::Ease::InOutSine);
}

void RetyButton::StarDrawActionFunc() {
    if (np::SceneObject* button = retyButton.Get()) button->SetActive(false);
}

void RetyButton::RetyButtonClick() {
    // The button is not hidden here directly: the raise comes back to StarDrawActionFunc, which
    // does it. TutorialManager hears the same event, so a retry also ends a tutorial that is still
    // showing.
    EventManager::StarDrawAction.Raise();
}

void RetyButton::Register(np::ComponentRegistry& registry) {
    registry.Component<RetyButton>("RetyButton")
        .Field("retyButton", &RetyButton::retyButton)
        .Call<&RetyButton::CollisonMoverFunc>("CollisonMoverFunc")
        .Call<&RetyButton::StarDrawActionFunc>("StarDrawActionFunc")
        .Call<&RetyButton::RetyButtonClick>("RetyButtonClick");
}

// ---- TutorialManager ----------------------------------------------------------------------------

np::SceneObject* TutorialManager::Panel() const {
    // An index outside the list gives null, just as an empty handle does, so callers need to test
    // only the pointer. With two panels, a clickCount of 2 or -1 yields no panel.
    if (clickCount < 0 || size_t(clickCount) >= tutorialPanels.size()) return nullptr;
    return tutorialPanels[size_t(clickCount)].Get();
}

void TutorialManager::OnEnabled() {
    EventManager::StarDrawAction.Attach<&TutorialManager::StarDrawActionFunc>(this);
}

void TutorialManager::OnDisabled() {
    EventManager::StarDrawAction.Detach<&TutorialManager::StarDrawActionFunc>(this);
}

void TutorialManager::OnFirstFrame() {
    // clickCount is a registered field, so designer data may have set it; the reset makes the
    // tutorial open on the first panel whatever was loaded.
    clickCount = 0;
    if (np::SceneObject* panel = Panel()) panel->SetActive(true);
}

void TutorialManager::StarDrawActionFunc() {
    // This has to come before the destruction below: the drawer's line was spawned without a
    // parent, so it is not under the tutorial's root and would stay on the board if KillDriver did
    // not remove it.
    if (TutorialDrawer* drawer = tutorialDrawer.Get()) drawer->KillDriver();
    if (np::SceneObject* panel = Panel()) panel->SetActive(false);
    // The whole tutorial goes; its destruction disables this manager, which detaches it. A manager
    // placed at the top of the scene takes only itself.
    np::Transform* root = GetTransform().Parent();
    Object().GetRuntime().Destroy(root ? root->Object() : Object());
}

void TutorialManager::Register(np::ComponentRegistry& registry) {
    registry.Component<TutorialManager>("TutorialManager")
        .Field("tutorialPanels", &TutorialManager::tutorialPanels)
        .Field("clickCount", &TutorialManager::clickCount)
        .Field("tutorialDrawer", &TutorialManager::tutorialDrawer)
        .Call<&TutorialManager::StarDrawActionFunc>("StarDrawActionFunc");
}

// ---- TutorialDrawer -----------------------------------------------------------------------------

void TutorialDrawer::OnCreated() {
    // SpawnCopy gives null without a template or a library. The hand then still sweeps, but no new
    // line is set for it to draw on.
    np::SceneObject* copy = SpawnCopy(_linePrefab, mousePos);
    if (!copy) return;
    copy->GetTransform().SetRotation(np::Quat(1, 0, 0, 0));
    Line* line = copy->GetComponentInChildren<Line>(true);
    _currentLine = line;
    const DevGameManager* dev = devGame.Get();
    if (line && dev)
        if (np::PolylineView* r = line->_renderer.Get())
            r->color = dev->GetLineRendererColor(LineColor::PURPLE);
}

void TutorialDrawer::OnFirstFrame() {
    // The tween loops without end, so its callbacks hold a handle instead of a bare pointer and do
    // nothing once the drawer is gone.
    np::Handle<TutorialDrawer> self(this);
    tween = np::tween::MoveZ(GetTransform(), SWEEP_END_Z, SWEEP_SECONDS)
                .WithEase(np::Ease::Linear)
                .WithLoops(-1, np::LoopType::Restart)
                .WhenPassEnds([self] {
                    // Restart puts the hand back at the beginning of its sweep. Without emptying
                    // the line first, the next pass would join the old end to the new start with
                    // one long segment.
                    if (TutorialDrawer* d = self.Get())
                        if (Line* line = d->_currentLine.Get()) line->LineRemove();
                })
                .WhenUpdated([self] {
                    if (TutorialDrawer* d = self.Get()) d->Probe();
                });
}

// Casts straight down from the hand's height and Z, at X 0 whatever the hand's own X is. A miss
// adds nothing, and the line itself drops a hit that lies within its tutorial spacing of the last
// point.
void TutorialDrawer::Probe() {
    const np::Vec3 hand = GetTransform().Position();
    mousePos = {0, hand.y, hand.z};
    direction = {0, -1, 0};
    hit = np::PhysicsWorld::Of(Object().GetRuntime())
              .RayCast(mousePos, direction, RAY_LENGTH, np::DEFAULT_RAY_MASK, np::TriggerHits::UseSetting);
    // The point takes BOARD_HEIGHT instead of the height that was hit, so the line stays flat even
    // where the ray strikes something raised.
    if (hit)
        if (Line* line = _currentLine.Get()) line->TutorialSetPos({hit.point.x, BOARD_HEIGHT, hit.point.z});
}

void TutorialDrawer::KillDriver() {
    // The tween goes first, so that no later update can probe and add points to a line that is
    // being emptied and destroyed.
    tween.Kill(false);
    Line* line = _currentLine.Get();
    if (!line) return;
    line->LineRemove();
    Object().GetRuntime().Destroy(line->Object());
}

void TutorialDrawer::Register(np::ComponentRegistry& registry) {
    registry.Component<TutorialDrawer>("TutorialDrawer")
        .Field("_linePrefab", &TutorialDrawer::_linePrefab)
        .Field("devGame", &TutorialDrawer::devGame)
        .Field("_currentLine", &TutorialDrawer::_currentLine)
        .Field("mousePos", &TutorialDrawer::mousePos)
        .Field("direction", &TutorialDrawer::direction)
        .Call<&TutorialDrawer::KillDriver>("KillDriver");
}

} // namespace game
