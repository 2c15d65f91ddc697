/*
 * Moves a numbered token along a drawn path and settles what happens at its end. MoveMover chooses
 * the path and sets isMove; OnFrame then steps from point to point and, after the last one, either
 * stops or glides to the end pad, where Arrived compares the numbers. A match raises
 * SuccessDrawAction, and a mismatch schedules GoStartPos. GoStartPos is the common reset: it
 * settles the glide, cancels knock-back and pending send-home, and restores position and number.
 * Both path following and AddValue depend on isMove.
 */
#include "game/puzzle/Mover.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/PuzzleTypes.h"

#include <algorithm>
#include <string>

namespace game {

const std::vector<np::Vec3>& Mover::_pathList() const {
    if (const Line* line = pathLine_.Get()) return line->pathList;
    return ownPath_;
}

void Mover::OnFirstFrame() {
    SetTwen();
    const DevGameManager* dev = DevGameManager::ins.Get();
    const DrawManager* route = drawManager.Get();
    if (np::ParticleBurst* fx = vfx_coplatePaticle.Get(); fx && dev && route)
        fx->color = dev->GetLineRendererColor(route->lineColor);
}

void Mover::SetTwen() {
    tween = np::tween::Scale(GetTransform(), 0.8f, 0.4f)
                .WithLoops(-1, np::LoopType::BackAndForth)
                .WithDelay(1.0f)
                .WithEase(np::Ease::Linear);
}

void Mover::TwenStop() {
    tween.Kill(false);
    // Brings the token back to full size from wherever the idle pulse had left its scale.
    np::tween::Scale(GetTransform(), 1.0f, 0.1f);
}

void Mover::SetTargetValue(int32_t startVal, int32_t endval) {
    // Both numbers are stored before GoStartPos runs: it may complete a glide, whose arrival test
    // reads targetValue, and it copies startValue into value.
    targetValue = endval;
    startValue = startVal;
    SetTextValue();
    GoStartPos();
}

void Mover::SetTextValue() {
    if (np::TextView* label = valueTMP.Get()) label->text = std::to_string(value);
}

void Mover::GoStartPos() {
    KillStartPointBounceTween();
    // A glide still under way finishes first, so a mover with the right number still succeeds.
    CompleteGlide();
    // After the glide: a wrong number there starts a send-home of its own, which this one replaces.
    sendHome_.Kill(false);
    knockBack_.Kill(false);
    distance = NOT_FOLLOWING;
    isMove = false;
    _orderIndex = 0;
    if (np::Transform* start = startPos.Get()) {
        const np::Vec3 s = start->Position();
        GetTransform().SetPosition({s.x, BOARD_HEIGHT, s.z});
    }
    // Restored only after the glide was completed above, because the arrival test needs the number
    // the token earned. With start 3, a +5 gate and target 8, the test sees 8, and then the token
    // shows 3 again.
    value = startValue;
    SetTextValue();
}

void Mover::CompleteGlide() {
    if (moveTween.IsActive() && !moveTween.IsComplete()) moveTween.Complete();
}

void Mover::MoveMover(const std::vector<np::Vec3>& pathList, Line* owner) {
    clashPower = FIRST_CLASH_POWER;
    _orderIndex = 0;
    // Addresses are compared, not contents: only the owner's very own list can be read in place.
    // Any other list may not outlive this call, so it is copied.
    if (owner && &owner->pathList == &pathList) {
        pathLine_ = owner;
    } else {
        pathLine_.Reset();
        ownPath_ = pathList;
    }
    isMove = true;
}

// Steps straight toward the current point at `speed` units per second and takes at most one point
// per frame. The distance is measured before the step. Since REACHED is 1.2, a token 1.1 from its
// point already turns to the next one, while at 1.5 it keeps going; it rounds corners without
// touching each point.
void Mover::OnFrame() {
    if (!isMove) return;
    const std::vector<np::Vec3>& path = _pathList();
    if (_orderIndex < 0 || size_t(_orderIndex) >= path.size()) {
        // The list was emptied under the mover (its line was destroyed): nothing left to follow.
        distance = NOT_FOLLOWING;
        isMove = false;
        _orderIndex = 0;
        return;
    }
    np::Transform& t = GetTransform();
    target = path[size_t(_orderIndex)];
    const np::Vec3 position = t.Position();
    direction = np::Normalized(target - position);
    distance = np::Distance(position, target);
    t.SetPosition(position + direction * speed * Object().GetRuntime().time.deltaTime);
    if (distance > REACHED) return;

    _orderIndex += 1;
    // Unlike _orderIndex, this is not reset when the run ends, so GetCurrentDirection can still
    // find the last completed segment after the token has stopped.
    _lastIndex = _orderIndex;
    if (size_t(_orderIndex) < path.size()) return;

    distance = NOT_FOLLOWING;
    isMove = false;
    _orderIndex = 0;
    // Without this flag the token simply stays where the path ran out: no glide and no arrival
    // test.
    if (!trueEndPos) return;
    np::Transform* end = endPos.Get();
    if (!end) return;
    np::Handle<Mover> self(this);
    moveTween = np::tween::Move(t, end->Position(), 0.2f).WhenComplete([self] {
        if (Mover* m = self.Get()) m->Arrived();
    });
}

void Mover::Arrived() {
    if (value == targetValue) {
        if (np::ParticleBurst* fx = vfx_coplatePaticle.Get()) fx->Play();
        EventManager::SuccessDrawAction.Raise();
        if (DrawManager* route = drawManager.Get()) route->SetEndValueComplateSprite();
        return;
    }
    np::Handle<Mover> self(this);
    sendHome_ = np::tween::NewSequence()
                    .AppendInterval(0.4f)
                    .AppendCallback([self] {
                        if (Mover* m = self.Get()) m->GoStartPos();
                    })
                    .LinkTo(*this);
    // Raised after sendHome_ is stored, so a listener that calls GoStartPos itself also cancels
    // the pending send-home.
    ArrivedWithWrongNumber.Raise(this);
}

// Ignored unless the token is following its path. isMove is already false during the glide to the
// end pad, so a gate touched there no longer changes the number.
void Mover::AddValue(int32_t val) {
    if (!isMove) return;
    value = WrapAdd(value, val);
    SetTextValue();
    np::tween::Scale(GetTransform(), 1.2f, 0.12f).WithLoops(2, np::LoopType::BackAndForth);
}

void Mover::KnockBack(const np::Vec3& offset) {
    // Following must stop first, or OnFrame would keep pulling the token toward its path while the
    // tween pushes it away.
    isMove = false;
    np::Transform& t = GetTransform();
    knockBack_ = np::tween::Move(t, t.Position() + offset, 0.4f);
    // Callers have already used the power for their offset, so the lower one counts from the next
    // hit. After MoveMover sets it to 2, the first three knock-backs use 2, 1 and 0.
    clashPower = WrapSub(clashPower, 1);
    SetStartPointBounceTween();
}

void Mover::CollisionWall() {
    isMove = false;
    // The push goes back against the last completed segment: heading along +X with clashPower 2
    // gives an offset of -2 on X.
    const np::Vec3 dir = GetCurrentDirection();
    // Through float: negating the smallest int would overflow.
    KnockBack(dir * -float(clashPower));
}

// Here the push follows `dir`, which MoverCollider takes from the other mover's route, so the sign
// stays positive. A zero `dir` moves nothing but still stops the token and uses up one power.
void Mover::MoverCrahGo(const np::Vec3& dir) {
    KnockBack(dir * float(clashPower));
}

np::Vec3 Mover::GetCurrentDirection() const {
    const std::vector<np::Vec3>& path = _pathList();
    const int32_t count = int32_t(std::min<size_t>(path.size(), size_t(INT32_MAX)));
    if (count < 2) return np::Vec3(0);
    // The early return above guarantees count is at least 2, which clamp needs for a valid range.
    // With 5 points, a _lastIndex of 3 uses points 1 and 2, 0 is raised to 2 and uses points 0 and
    // 1, and a stale 9 is lowered to 5 and uses points 3 and 4.
    const int32_t last = std::clamp(_lastIndex, int32_t(2), count);
    return np::Normalized(path[size_t(last - 1)] - path[size_t(last - 2)]);
}

void Mover::SetStartPointBounceTween() {
    np::Log::Info(Object().name + " -- " + startPointTween.ToString());
    // One endless bounce at a time: a second one would replace the handle, and
    // KillStartPointBounceTween could then no longer stop the first.
    if (startPointTween.IsPlaying()) return;
    np::Transform* start = startPos.Get();
    if (!start) return;
    startPointTween = np::tween::Scale(*start, 0.95f, 0.4f)
                          .WithLoops(-1, np::LoopType::BackAndForth)
                          .WithDelay(0.2f)
                          .WithEase(np::Ease::Linear);
}

void Mover::KillStartPointBounceTween() {
    startPointTween.Kill(false);
    // 1.15 is the pad's resting scale. It is set even if no bounce was running, since a killed
    // bounce may stop at any size.
    if (np::Transform* start = startPos.Get()) start->SetLocalScale(np::Vec3(1.15f));
}

void Mover::Register(np::ComponentRegistry& registry) {
    registry.Component<Mover>("Mover")
        .Field("speed", &Mover::speed)
        .Field("startValue", &Mover::startValue)
        .Field("value", &Mover::value)
        .Field("startPos", &Mover::startPos)
        .Field("endPos", &Mover::endPos)
        .Field("valueTMP", &Mover::valueTMP)
        .Field("vfx_coplatePaticle", &Mover::vfx_coplatePaticle)
        .Field("drawManager", &Mover::drawManager)
        .Field("_orderIndex", &Mover::_orderIndex)
        .Field("_lastIndex", &Mover::_lastIndex)
        .Field("isMove", &Mover::isMove)
        .Field("distance", &Mover::distance)
        .Field("direction", &Mover::direction)
        .Field("target", &Mover::target)
        .Field("trueEndPos", &Mover::trueEndPos)
        .Field("targetValue", &Mover::targetValue)
        .Field("clashPower", &Mover::clashPower)
        .Call<&Mover::SetTwen>("SetTwen")
        .Call<&Mover::SetStartPointBounceTween>("SetStartPointBounceTween")
        .Call<&Mover::KillStartPointBounceTween>("KillStartPointBounceTween")
        .Call<&Mover::TwenStop>("TwenStop")
        .Call<&Mover::SetTrueEndPos>("SetTrueEndPos")
        .Call<&Mover::GoStartPos>("GoStartPos")
        .Call<&Mover::SetTextValue>("SetTextValue")
        .Call<&Mover::AddValue>("AddValue")
        .Call<&Mover::StopMover>("StopMover")
        .Call<&Mover::CollisionWall>("CollisionWall");
}

} // namespace game
