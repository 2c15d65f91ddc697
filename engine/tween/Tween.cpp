// The tween:: calls and the building calls of a sequence; the handle operations are in TweenSystem.cpp,
// next to the record they read.
#include "engine/tween/Tween.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenSystem.h"

namespace np {

// ---- Sequence -----------------------------------------------------------------------------------

Sequence& Sequence::Append(const TweenHandle& tween) {
    // The third argument tells the system where the tween goes: 0 after everything so far, 1
    // alongside the last tween, 2 at a given time. Only 2 comes with a time of its own; the others
    // pass 0. When the lookup by serial gives null, the step is dropped and the chain still goes
    // on.
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->Append(*this, tween, 0, 0);
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& tween) {
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->Append(*this, tween, 1, 0);
    return *this;
}
Sequence& Sequence::Insert(float seconds, const TweenHandle& tween) {
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->Append(*this, tween, 2, seconds);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // AppendStep carries on the numbering of Append: 3 is an interval, 4 a callback at the end, 5
    // a callback at a given time. These are bare numbers, so a change here has to be made in
    // TweenSystem as well.
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->AppendStep(*this, 3, seconds, nullptr);
    return *this;
}
Sequence& Sequence::AppendCallback(TweenCallback fn) {
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->AppendStep(*this, 4, 0, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float seconds, TweenCallback fn) {
    // Here seconds is a point on the timeline, whereas in AppendInterval it is a length.
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->AppendStep(*this, 5, seconds, std::move(fn));
    return *this;
}

// ---- tween:: ------------------------------------------------------------------------------------

namespace tween {

// System() adds the tween system if the runtime has none yet, so starting a tween needs no setup.
// The bool before snap chooses the space: false for world, true for local.
Tween Move(Transform& t, const Vec3& to, float s, bool snap) {
    return System().Move(t, to, s, false, snap);
}
Tween MoveLocal(Transform& t, const Vec3& to, float s, bool snap) {
    return System().Move(t, to, s, true, snap);
}
// The axis is passed as an index, 0 for x, 1 for y and 2 for z. MoveLocalY(t, 2, 0.5f), for
// example, becomes MoveAxis(t, 1, 2, 0.5f, true, false).
Tween MoveX(Transform& t, float to, float s, bool snap) {
    return System().MoveAxis(t, 0, to, s, false, snap);
}
Tween MoveY(Transform& t, float to, float s, bool snap) {
    return System().MoveAxis(t, 1, to, s, false, snap);
}
Tween MoveZ(Transform& t, float to, float s, bool snap) {
    return System().MoveAxis(t, 2, to, s, false, snap);
}
Tween MoveLocalX(Transform& t, float to, float s, bool snap) {
    return System().MoveAxis(t, 0, to, s, true, snap);
}
Tween MoveLocalY(Transform& t, float to, float s, bool snap) {
    return System().MoveAxis(t, 1, to, s, true, snap);
}
Tween MoveLocalZ(Transform& t, float to, float s, bool snap) {
    return System().MoveAxis(t, 2, to, s, true, snap);
}
Tween Jump(Transform& t, const Vec3& to, float height, int jumps, float s, bool snap) {
    return System().Jump(t, to, height, jumps, s, false, snap);
}
Tween JumpLocal(Transform& t, const Vec3& to, float height, int jumps, float s, bool snap) {
    return System().Jump(t, to, height, jumps, s, true, snap);
}
Tween Scale(Transform& t, const Vec3& to, float s) {
    return System().Scale(t, to, s);
}
Tween Scale(Transform& t, float to, float s) {
    // The one factor goes to all three axes: a target of 2 becomes (2, 2, 2).
    return System().Scale(t, Vec3{to}, s);
}
Tween Rotate(Transform& t, const Vec3& euler, float s) {
    return System().Rotate(t, euler, s, false);
}
Tween RotateLocal(Transform& t, const Vec3& euler, float s) {
    return System().Rotate(t, euler, s, true);
}
Tween Float(float& value, float to, float s) {
    return System().Float(value, to, s);
}
// The getter is handed on uncalled, so that the start value can be read when the tween starts and
// not when it is made.
Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float s) {
    return System().Float(std::move(get), std::move(set), to, s);
}
// There is no getter because the caller fixes the start value.
Tween Value(float from, float to, float s, std::function<void(float)> set) {
    return System().Value(from, to, s, std::move(set));
}
Tween Tint(np::Color& value, const np::Color& to, float s) {
    return System().Tint(value, to, s);
}
Tween Tint(std::function<np::Color()> get, std::function<void(np::Color)> set, const np::Color& to, float s) {
    return System().Tint(std::move(get), std::move(set), to, s);
}
// A component with an alpha field takes the template overload in Tween.h instead, which goes
// through Float.
Tween Fade(AlphaTarget& target, float to, float s) {
    return System().Fade(target, to, s);
}
Sequence NewSequence() {
    return System().NewSequence();
}

// The kills do not add a system: with none, there is nothing to kill.
int KillAll(bool complete) {
    TweenSystem* s = SystemIfAny();
    return s ? s->KillAll(complete) : 0;
}
int Kill(std::string_view id, bool complete) {
    TweenSystem* s = SystemIfAny();
    return s ? s->Kill(id, complete) : 0;
}
int KillTweensOf(const Tracked& object, bool complete) {
    TweenSystem* s = SystemIfAny();
    return s ? s->KillTweensOf(object, complete) : 0;
}
int Count() {
    // Looks the system up without adding one, as the kills do, so merely asking for the count
    // leaves a runtime without tweens as it was.
    TweenSystem* s = SystemIfAny();
    return s ? s->Count() : 0;
}

} // namespace tween

} // namespace np
