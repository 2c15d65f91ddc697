/*
 * Runs one route from press to mover launch. DrawStart raises the level-wide reset and sets
 * isDraw; while that is true, OnFrame turns the held pointer into board points and feeds them to
 * the line. A lift in OnFrame or a call to DrawEnd raises EndDrawAction, whose handler in each
 * enabled DrawManager sends its mover along its own line, if it has points. A reset can complete a
 * glide and so win the level, which is why GAME_END is tested again after steps that send movers
 * home.
 */
#include "game/puzzle/DrawManager.h"

#include "engine/assets/Registry.h"
#include "engine/input/Input.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/Spawn.h"

#include <string>

namespace game {

namespace {

// The primary pointer: mouse button 0, or on a phone the first finger.
struct Pointer {
    np::Vec2 position{0};
    bool held = false;
    bool released = false;
};

// Merges mouse and touch into one state. Without an input system the result is neither held nor
// released, so a drawing simply waits.
Pointer ReadPointer(const np::Input* input) {
    Pointer p;
    if (!input) return p;
    p.position = input->PointerPosition();
    p.held = input->ButtonHeld(0);
    p.released = input->ButtonWentUp(0);
    if (const np::Touch* t = input->GetTouch(0)) {
        // A cancelled touch counts as a lift; otherwise a touch the system interrupts would leave
        // the drawing open.
        const bool lifted = t->phase == np::TouchPhase::Ended || t->phase == np::TouchPhase::Cancelled;
        // The touch position is used only when button 0 reports nothing, so a pointer seen by both
        // sources keeps the position of the first.
        if (!p.held && !p.released) p.position = t->position;
        p.held = p.held || !lifted;
        p.released = p.released || lifted;
    }
    return p;
}

} // namespace

// Gives null for a list that is too short as well as for an empty handle, so callers need one test
// only.
np::SpriteView* DrawManager::Slot(size_t index) const {
    return index < spriteRenderers.size() ? spriteRenderers[index].Get() : nullptr;
}

void DrawManager::OnEnabled() {
    EventManager::EndDrawAction.Attach<&DrawManager::EndDrawActionFunc>(this);
    EventManager::StarDrawAction.Attach<&DrawManager::StarDrawActionFunc>(this);
}

void DrawManager::OnDisabled() {
    EventManager::EndDrawAction.Detach<&DrawManager::EndDrawActionFunc>(this);
    EventManager::StarDrawAction.Detach<&DrawManager::StarDrawActionFunc>(this);
}

void DrawManager::OnFirstFrame() {
    _cam = np::Camera::Main(Object().GetRuntime());
    if (np::TextView* label = targetValueText.Get()) label->text = std::to_string(targetValue);
    // The mover receives both numbers from this route; the label above shows the target alone.
    if (Mover* m = mover.Get()) m->SetTargetValue(startValue, targetValue);
    if (DevGameManager* dev = DevGameManager::ins.Get()) {
        if (np::SpriteView* s = Slot(0)) s->sprite = dev->GetMoverSprite(lineColor);
        if (np::SpriteView* s = Slot(1)) {
            s->sprite = dev->GetStartSprite(lineColor);
            // The start pad is tinted on top of its sprite, unlike the mover and the end pad,
            // which only get sprites here.
            s->color = dev->GetLineRendererColor(lineColor);
        }
        if (np::SpriteView* s = Slot(2)) s->sprite = dev->GetEndSprite(lineColor);
    }
    if (np::TextView* label = targetValueText.Get()) label->color = np::Color::White();
}

void DrawManager::CreateLine() {
    np::SceneObject* copy = SpawnCopy(_linePrefab, mousePos);
    // _currentLine stays empty when no copy is made, so the next held frame tries again.
    if (!copy) return;
    copy->GetTransform().SetRotation(np::Quat(1, 0, 0, 0));
    Line* line = copy->GetComponentInChildren<Line>(true);
    if (!line) return;
    _currentLine = line;
    const np::Color c =
        DevGameManager::ins ? DevGameManager::ins->GetLineRendererColor(lineColor) : np::Color::White();
    if (np::PolylineView* r = line->_renderer.Get()) r->color = c;
    // Copies the route colour but sets its own alpha, 0.86, so the tint is slightly see-through
    // whatever alpha the table holds.
    if (np::SpriteView* s = Slot(3)) s->color = {c.r, c.g, c.b, LINE_TINT_ALPHA};
}

void DrawManager::OnFrame() {
    if (!isDraw) return;
    np::Runtime& rt = Object().GetRuntime();
    const Pointer pointer = ReadPointer(rt.GetSystem<np::Input>());
    np::Camera* cam = _cam.Get();
    // The camera is looked up again only when the kept handle reads empty. If there is still none,
    // mousePos keeps its last value.
    if (!cam) {
        cam = np::Camera::Main(rt);
        _cam = cam;
    }
    if (cam) mousePos = cam->ScreenToWorld({pointer.position.x, pointer.position.y, POINTER_DEPTH});
    direction = {0, -1, 0};

    if (pointer.held) {
        // The line is made on the first held frame rather than in DrawStart, because mousePos has
        // been brought up to date by then. Later drawings reuse it.
        if (!_currentLine) CreateLine();
        hit = np::PhysicsWorld::Of(rt).RayCast(mousePos, direction, RAY_LENGTH, np::DEFAULT_RAY_MASK,
                                               np::TriggerHits::UseSetting);
        if (hit) {
            // The height of the surface hit is dropped: a hit at (2, 0.4, 7) becomes the path
            // point (2, 0.1, 7), which keeps the path flat.
            const np::Vec3 point{hit.point.x, BOARD_HEIGHT, hit.point.z};
            if (Line* line = _currentLine.Get()) line->SetPosition(point);
            if (np::SceneObject* marker = refMover.Get()) marker->GetTransform().SetPosition(point);
        }
    }
    if (pointer.released) {
        if (isDraw) {
            if (np::SceneObject* stop = stopArea.Get()) {
                stop->SetActive(true);
                // On a frame that is released but not held no ray is cast, so hit is still the one
                // from the last held frame.
                stop->GetTransform().SetPosition({hit.point.x, BOARD_HEIGHT, hit.point.z});
            }
            EventManager::EndDrawAction.Raise();
            if (np::SceneObject* marker = refMover.Get()) marker->SetActive(false);
        }
        isDraw = false;
    }
}

void DrawManager::DrawStart() {
    if (DevGameManager::GAME_END) return;
    // Heard by the whole level, so the movers of other routes go home as well. It comes before
    // isDraw is set, so a win found during the reset leaves no drawing open.
    EventManager::StarDrawAction.Raise();
    // The reset may have counted a glide that completed the level: no drawing begins after the win.
    if (DevGameManager::GAME_END) return;
    if (np::SceneObject* stop = stopArea.Get()) stop->SetActive(false);
    isDraw = true;
    // A drawing that ends by a lift leaves this false; DrawEnd sets it to true.
    if (Mover* m = mover.Get()) m->trueEndPos = false;
    if (np::SceneObject* marker = refMover.Get()) marker->SetActive(true);
}

void DrawManager::DrawEnd() {
    if (np::SceneObject* stop = stopArea.Get()) stop->SetActive(false);
    // OnFrame returns at once from here on, so the later lift of the finger raises no second draw
    // end and shows no stop area.
    isDraw = false;
    Mover* m = mover.Get();
    if (m) {
        if (np::Transform* end = m->endPos.Get()) {
            const np::Vec3 e = end->Position();
            if (Line* line = _currentLine.Get()) {
                // Added before the raise below, because its handler hands the line's points to the
                // mover.
                line->SetPosition({e.x, BOARD_HEIGHT, e.z});
                // The pad's middle is a path point only beyond the spacing; drawn, the path reaches it
                // anyway, so it never looks as if it stopped short of the pad.
                if (np::PolylineView* r = line->_renderer.Get(); r && r->PositionCount() > 0)
                    r->SetDrawnEnd({e.x, BOARD_HEIGHT, e.z});
            }
        }
    }
    EventManager::EndDrawAction.Raise();
    // Looked up again: a handler of the raise may have destroyed the mover.
    if (Mover* again = mover.Get()) again->trueEndPos = true;
    if (np::SceneObject* marker = refMover.Get()) marker->SetActive(false);
}

void DrawManager::DrawContinue() {
    // A stop area left on the board is not live after the win: its drawing would end in a new run
    // that could win the level again.
    if (DevGameManager::GAME_END) return;
    // The path is kept and StarDrawAction is not raised: only this route's mover goes home, and
    // the level-wide reset waits for the next draw end.
    isDraw = true;
    if (Mover* m = mover.Get()) m->GoStartPos();
    if (np::SceneObject* marker = refMover.Get()) marker->SetActive(true);
}

void DrawManager::AgainDraw() {
    if (DevGameManager::GAME_END) return;
    // A second press before any held frame made the line finds nothing to empty: it simply starts
    // the drawing again, as the first press did.
    if (Line* line = _currentLine.Get()) line->LineRemove();
    DrawStart();
    if (DevGameManager::GAME_END) return; // the reset completed a winning glide: its sprite stays
    // Takes back the completed sprite that SetEndValueComplateSprite may have put on the end pad
    // in an earlier run.
    if (DevGameManager* dev = DevGameManager::ins.Get())
        if (np::SpriteView* s = Slot(2)) s->sprite = dev->GetEndSprite(lineColor);
}

void DrawManager::AddValueMover(int32_t val) {
    if (Mover* m = mover.Get()) m->AddValue(val);
}

int32_t DrawManager::GetMoverValue() const {
    const Mover* m = mover.Get();
    // Without a mover the result is 0, which a caller cannot tell from a mover whose value is 0.
    return m ? m->value : 0;
}

np::Vec3 DrawManager::MoverCurrentDirection() const {
    const Mover* m = mover.Get();
    return m ? m->GetCurrentDirection() : np::Vec3(0);
}

void DrawManager::MoverCollisonStop() {
    if (Mover* m = mover.Get()) m->StopMover();
}

void DrawManager::SetEndValueComplateSprite() {
    if (DevGameManager* dev = DevGameManager::ins.Get())
        if (np::SpriteView* s = Slot(2)) s->sprite = dev->GetEndComplateSprite(lineColor);
}

// Runs for each enabled route on any route's draw start, not just for the one being drawn.
void DrawManager::StarDrawActionFunc() {
    if (Mover* m = mover.Get()) m->GoStartPos();
}

void DrawManager::EndDrawActionFunc() {
    // The reset before this handler may have completed a winning glide: after the win no mover sets
    // out again.
    if (DevGameManager::GAME_END) return;
    Line* line = _currentLine.Get();
    // A route that has not been drawn yet, or whose path was emptied, keeps its mover where it is.
    if (!line || line->GetPathCount() == 0) return;
    Mover* m = mover.Get();
    if (!m) return;
    // The mover has to be home before it is sent, since it may still be standing somewhere along
    // the path from the run before.
    m->GoStartPos();
    if (DevGameManager::GAME_END) return; // its own glide, completed on the way home, won
    m->MoveMover(line->GetPathPositon(), line);
}

void DrawManager::Register(np::ComponentRegistry& registry) {
    registry.Component<DrawManager>("DrawManager")
        .Field("startValue", &DrawManager::startValue)
        .Field("targetValue", &DrawManager::targetValue)
        .Field("lineColor", &DrawManager::lineColor)
        .Field("_cam", &DrawManager::_cam)
        .Field("_linePrefab", &DrawManager::_linePrefab)
        .Field("isDraw", &DrawManager::isDraw)
        .Field("stopArea", &DrawManager::stopArea)
        .Field("mover", &DrawManager::mover)
        .Field("targetValueText", &DrawManager::targetValueText)
        .Field("spriteRenderers", &DrawManager::spriteRenderers)
        .Field("refMover", &DrawManager::refMover)
        .Field("_currentLine", &DrawManager::_currentLine)
        .Field("mousePos", &DrawManager::mousePos)
        .Field("direction", &DrawManager::direction)
        .Call<&DrawManager::DrawStart>("DrawStart")
        .Call<&DrawManager::DrawEnd>("DrawEnd")
        .Call<&DrawManager::DrawContinue>("DrawContinue")
        .Call<&DrawManager::AgainDraw>("AgainDraw")
        .Call<&DrawManager::AddValueMover>("AddValueMover")
        .Call<&DrawManager::MoverCollisonStop>("MoverCollisonStop")
        .Call<&DrawManager::SetEndValueComplateSprite>("SetEndValueComplateSprite")
        .Call<&DrawManager::StarDrawActionFunc>("StarDrawActionFunc")
        .Call<&DrawManager::EndDrawActionFunc>("EndDrawActionFunc");
}

} // namespace game
