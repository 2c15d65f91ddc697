#pragma once
// numpaths tweens: everything that moves over time, pulses, fades or waits.
//
// What it promises:
//   - One call starts a tween; nothing has to be set up first. The first call of a runtime adds the
//     tween system to it (tween::System()); a runtime that never starts a tween does not carry one.
//   - Tweens advance once per frame, in step 7 of the frame (after every OnFrame, before routines and
//     OnLateFrame), in the order they were started, so on one property the newest tween is written last.
//     A tween started during that update (from a callback) first advances in the next frame.
//   - Scaled time by default: nothing moves, waits or calls back while the time scale is 0. Unscaled()
//     runs a tween on real time instead.
//   - Start values are read when a tween actually starts, after its delay, so it starts from the value of
//     that moment. A tween in a sequence starts when the sequence's timeline reaches it.
//   - Every ease ends exactly on its target; a back-and-forth with an even number of passes ends exactly
//     where it began. The default ease is Ease::OutQuad (see Ease.h for why).
//   - A Tween is a small value (system, slot, generation). Once its tween has ended or been killed, every
//     operation on it is ignored, IsActive() is false and ToString() is "".
//   - A tween of a scene object (moves, jumps, scales, rotations) checks the object before each step;
//     once it is destroyed the tween stops without touching it and none of its callbacks run (not even
//     the completion). A value tween can be tied to any object the same way with LinkTo().
//   - Callbacks may start, kill or complete any tween, their own included: a killed tween stops at once
//     (no later callback of it runs, not even in the same step), and its memory is only reused after the
//     update pass, so no callback ever runs on a freed tween.
//
// Order of one tween's step: start values read (the first time, after the delay) -> value written ->
// WhenUpdated -> WhenPassEnds (once for every loop pass that ended) -> WhenComplete -> auto-kill.
// A sequence runs its callback steps and its tweens in timeline order inside its own value step, before
// its WhenUpdated.
//
// Kill(false) ends a tween where it is, without any callback. Complete() jumps to the end now (reading
// the start values first if the delay has not passed), runs WhenPassEnds once and WhenComplete once (not
// WhenUpdated), and then ends the tween (unless KeepWhenComplete). On a sequence, Complete() runs every
// callback step that has not yet run in the final pass, in order, and completes each appended tween (its
// own completion runs once). A forever-looping tween completes at the end of its current pass. Kill(true)
// is Complete() and then kill. Operations on a tween inside a sequence are ignored: its sequence
// controls it.
//
// Memory: one 104-byte record per tween (of which every frame's update reads 32), plus, only for tweens
// that have them, 128 bytes for the id and callbacks and 64 bytes for getter/setter functions
// (tests/engine/tween measure it).
//
//   tween::Move / MoveLocal(transform, to, s, snap)       world / local position (snap: whole units)
//   tween::MoveX..Z / MoveLocalX..Z(transform, to, s)     one axis of the position
//   tween::Jump / JumpLocal(transform, to, h, n, s)       to a point with n hops of height h
//   tween::Scale(transform, to, s)                        local scale, to a vector or a uniform factor
//   tween::Rotate / RotateLocal(transform, euler, s)      to Euler angles (degrees), the shorter way
//   tween::Float(value&, to, s) / Float(get, set, to, s)  a float
//   tween::Value(from, to, s, set)                        a float from a fixed start, through a setter
//   tween::Tint(color&, to, s) / Tint(get, set, to, s)    a colour
//   tween::Fade(group, to, s)                             the alpha of a fading group (or any AlphaTarget)
//   tween::NewSequence()                                  an empty sequence
//   tween::KillAll(complete)                              every tween; returns how many
//   tween::Kill(id, complete)                             the tweens with this id
//   tween::KillTweensOf(object, complete)                 the tweens whose target is this object
//   tween::Count()                                        running tweens (a sequence counts once)
//
// The kills and Count() act on top-level tweens: a sequence goes as a whole, with what it holds.
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace np {

class Transform;
class TweenSystem;

enum class LoopType : uint8_t {
    Restart,      // each pass starts again from the start value
    BackAndForth, // every second pass plays backwards (yoyo)
};

// What a fade needs from its target: the UI's fading group implements it. When the object that
// implements it is also a scene object or a component, the fade checks it before each step.
class AlphaTarget {
  public:
    virtual ~AlphaTarget() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

using TweenCallback = std::function<void()>;

// The part of a tween handle that does not depend on its kind.
class TweenHandle {
  public:
    constexpr TweenHandle() = default;

    // Not killed and not ended (a completed tween with KeepWhenComplete stays active).
    bool IsActive() const;
    // Active, not paused and not complete (a tween waiting out its delay is playing).
    bool IsPlaying() const;
    bool IsComplete() const;
    // Ends the tween; with complete, Complete() first.
    void Kill(bool complete = false) const;
    void Complete() const;
    void Pause() const;
    void Play() const;
    // Back to its start (start values kept), delay included, and playing.
    void Restart() const;

    float Duration() const;  // of one pass, in seconds; 0 without a tween
    float TimeScale() const; // 1 without a tween
    int CompletedLoops() const;
    std::string_view Id() const;
    // "tween 3:7 scale" ("tween 3:7 move \"Sway\"" with an id); "" without a tween.
    std::string ToString() const;

    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return a.system_ == b.system_ && a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }

  protected:
    friend class TweenSystem;
    void SetEase(Ease ease);
    void SetDelay(float seconds);
    void SetLoops(int loops, LoopType type);
    void SetId(std::string_view id);
    void SetTimeScale(float scale);
    void SetUnscaled(bool unscaled);
    void SetKeep(bool keep);
    void SetSnapping(bool snap);
    void SetLink(const Tracked& object);
    void SetCallback(int which, TweenCallback fn);

    uint32_t system_ = 0;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// The options of a tween, chainable. Set them in the call that starts the tween; delay, loops and the
// time options only act before the tween has started. All are ignored without a tween.
template <class Self>
class TweenOptions : public TweenHandle {
  public:
    Self& WithEase(Ease ease) { return SetEase(ease), self(); }
    Self& WithDelay(float seconds) { return SetDelay(seconds), self(); }
    // loops: number of passes; -1 forever. 0 and 1 mean one pass.
    Self& WithLoops(int loops, LoopType type = LoopType::Restart) { return SetLoops(loops, type), self(); }
    Self& WithId(std::string_view id) { return SetId(id), self(); }
    // Multiplies the time this tween sees (a sequence's scale drives everything in it).
    Self& WithTimeScale(float scale) { return SetTimeScale(scale), self(); }
    // Real (unscaled) time instead of game time.
    Self& Unscaled(bool unscaled = true) { return SetUnscaled(unscaled), self(); }
    // Keeps the tween after it completes (no auto-kill): it stays active, not playing, until killed.
    Self& KeepWhenComplete(bool keep = true) { return SetKeep(keep), self(); }
    // Moves and jumps: round the position to whole units.
    Self& Snapping(bool snap = true) { return SetSnapping(snap), self(); }
    // Value tweens and sequences: stop without callbacks once `object` is destroyed. (Tweens of a
    // transform are tied to its scene object already; for them this is ignored.)
    Self& LinkTo(const Tracked& object) { return SetLink(object), self(); }
    Self& WhenComplete(TweenCallback fn) { return SetCallback(0, std::move(fn)), self(); }
    // At the end of every loop pass, the last one included.
    Self& WhenPassEnds(TweenCallback fn) { return SetCallback(1, std::move(fn)), self(); }
    // After every step that wrote a value (not during the delay).
    Self& WhenUpdated(TweenCallback fn) { return SetCallback(2, std::move(fn)), self(); }

  private:
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenOptions<Tween> {};

// A timeline of tweens, intervals and callbacks. Build it in the call that makes it: once it has started
// (its first step), appends are refused. A tween can be appended only before it has taken its first
// step and only to one sequence; from then on the sequence controls it (its own delay places it later on
// the timeline, its loops repeat inside it, forever counts as one pass).
class Sequence : public TweenOptions<Sequence> {
  public:
    // After everything so far.
    Sequence& Append(const TweenHandle& tween);
    // At the same time as the tween appended or joined last.
    Sequence& Join(const TweenHandle& tween);
    // At `seconds` from the sequence's start.
    Sequence& Insert(float seconds, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(TweenCallback fn);
    Sequence& InsertCallback(float seconds, TweenCallback fn);
    // Its length once laid out (before it starts: as it stands now).
    float TimelineLength() const;

    operator Tween() const {
        Tween t;
        static_cast<TweenHandle&>(t) = *this;
        return t;
    }
};

namespace tween {

// The current runtime's tween system, added to it on first use.
TweenSystem& System();
// The current runtime's tween system, or nullptr when no tween was ever started in it.
TweenSystem* SystemIfAny();

Tween Move(Transform& transform, const Vec3& to, float seconds, bool snapping = false);
Tween MoveLocal(Transform& transform, const Vec3& to, float seconds, bool snapping = false);
Tween MoveX(Transform& transform, float to, float seconds, bool snapping = false);
Tween MoveY(Transform& transform, float to, float seconds, bool snapping = false);
Tween MoveZ(Transform& transform, float to, float seconds, bool snapping = false);
Tween MoveLocalX(Transform& transform, float to, float seconds, bool snapping = false);
Tween MoveLocalY(Transform& transform, float to, float seconds, bool snapping = false);
Tween MoveLocalZ(Transform& transform, float to, float seconds, bool snapping = false);
// The hops rise along world up (Jump) or the parent's up (JumpLocal); the way to the point follows the
// ease, each hop is a parabola in time.
Tween Jump(Transform& transform, const Vec3& to, float height, int jumps, float seconds,
           bool snapping = false);
Tween JumpLocal(Transform& transform, const Vec3& to, float height, int jumps, float seconds,
                bool snapping = false);
Tween Scale(Transform& transform, const Vec3& to, float seconds);
Tween Scale(Transform& transform, float to, float seconds);
Tween Rotate(Transform& transform, const Vec3& eulerDegrees, float seconds);
Tween RotateLocal(Transform& transform, const Vec3& eulerDegrees, float seconds);
// `value` must outlive the tween, or the tween be tied with LinkTo to the object that holds it.
Tween Float(float& value, float to, float seconds);
Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float seconds);
Tween Value(float from, float to, float seconds, std::function<void(float)> set);
Tween Tint(np::Color& value, const np::Color& to, float seconds);
Tween Tint(std::function<np::Color()> get, std::function<void(np::Color)> set, const np::Color& to,
           float seconds);
// A target that is not a scene object or component must outlive the tween (or use LinkTo).
Tween Fade(AlphaTarget& target, float to, float seconds);
// A component with an `alpha` field and SetAlpha(float), as the UI's FadingGroup: read through the field,
// written through the setter, and tied to the component (a destroyed group is never written).
template <class Group>
requires std::is_base_of_v<Tracked, Group> && requires(Group& g, float a) {
    { g.alpha } -> std::convertible_to<float>;
    g.SetAlpha(a);
}
Tween Fade(Group& group, float to, float seconds) {
    Group* g = &group;
    return Float([g] { return float(g->alpha); }, [g](float a) { g->SetAlpha(a); }, to, seconds)
        .LinkTo(group);
}
Sequence NewSequence();

int KillAll(bool complete = false);
int Kill(std::string_view id, bool complete = false);
int KillTweensOf(const Tracked& object, bool complete = false);
int Count();

} // namespace tween

} // namespace np
