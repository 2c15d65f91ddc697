#pragma once
// The tween system: the frame system that owns every tween of one runtime and advances them in step 7
// of the frame. Game code reaches it through the calls of Tween.h; tests and benchmarks may also make one
// on its own and drive it with Update().
//
// Storage: fixed-size records reused through a free list, each in two parts found by the same slot: what
// one frame's update reads of a running tween (32 bytes: position, duration, time scale, start and end
// value, flags, target) in one array, the rest (72 bytes) in another. Besides, the list of running
// top-level tweens in start order. A handle names a record by slot and generation;
// killing a record bumps its generation at once (every handle to it goes stale) but the record and what
// it owns (callbacks, a sequence's steps) are only released when no update or callback is running, so a
// callback that kills its own tween never frees itself. Records made during an update go to the end of
// the start-order list, past the part being walked, so they wait for the next frame.
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <string>
#include <vector>

namespace np {

class TweenSystem : public FrameSystem {
  public:
    // Driven by the runtime's frame (AfterFrameHooks reads its time).
    explicit TweenSystem(Runtime& runtime);
    // Driven by hand through Update() (tests, benchmarks).
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    void AfterFrameHooks() override;
    void SceneUnloaded(const Scene&) override;

    // Advances every running tween: scaled tweens by scaledDelta, unscaled ones by unscaledDelta, each
    // times its own time scale.
    void Update(float scaledDelta, float unscaledDelta);

    // ---- Starting tweens (what the tween:: calls forward to) ------------------------------------
    Tween Move(Transform& t, const Vec3& to, float seconds, bool local, bool snapping);
    Tween MoveAxis(Transform& t, int axis, float to, float seconds, bool local, bool snapping);
    Tween Jump(Transform& t, const Vec3& to, float height, int jumps, float seconds, bool local,
               bool snapping);
    Tween Scale(Transform& t, const Vec3& to, float seconds);
    Tween Rotate(Transform& t, const Vec3& eulerDegrees, float seconds, bool local);
    Tween Float(float& value, float to, float seconds);
    Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float seconds);
    Tween Value(float from, float to, float seconds, std::function<void(float)> set);
    Tween Tint(Color& value, const Color& to, float seconds);
    Tween Tint(std::function<Color()> get, std::function<void(Color)> set, const Color& to, float seconds);
    Tween Fade(AlphaTarget& target, float to, float seconds);
    Sequence NewSequence();

    int KillAll(bool complete = false);
    int Kill(std::string_view id, bool complete = false);
    int KillTweensOf(const Tracked& object, bool complete = false);
    // Running top-level tweens (a sequence and what it holds count once).
    int Count() const;

    // Memory of one tween: the record (both parts), and what a tween with an id or callbacks, or with
    // getter and setter functions, allocates besides. UpdateBytes: the part a frame's update reads.
    static size_t RecordBytes();
    static size_t UpdateBytes();
    static size_t CallbackBytes();
    static size_t AccessorBytes();

  private:
    friend class TweenHandle;
    friend class Sequence;
    template <class>
    friend class TweenOptions;
    struct Hot;
    struct Record;
    struct Extras;
    struct SequenceData;
    struct FloatAccess;
    struct ColorAccess;

    static TweenSystem* FromSerial(uint32_t serial);
    static Record* RecordOf(const TweenHandle& h);
    static Hot* HotOf(const TweenHandle& h);
    static const Hot* TopOf(const TweenHandle& h);
    Record* Find(const TweenHandle& h);
    const Record* Find(const TweenHandle& h) const;
    Tween HandleOf(uint32_t slot) const;
    uint32_t NewRecord(uint8_t kind, float seconds);
    Tween NewTransformTween(uint8_t kind, Transform& t, float seconds);
    Extras& ExtrasOf(uint32_t slot);
    bool Alive(uint32_t slot, uint32_t generation) const;
    bool TargetLost(uint32_t slot) const;

    // The engine (TweenSystem.cpp).
    void Advance(uint32_t slot, float dt);
    void Start(uint32_t slot);
    void ApplyState(uint32_t slot);
    void Apply(uint32_t slot, float raw, float eased);
    void SetTime(uint32_t slot, float t);
    void SequenceGoto(uint32_t slot, int pass, float position);
    void SequenceRewind(uint32_t slot);
    float Layout(uint32_t slot);
    float Span(uint32_t slot);
    bool Fire(uint32_t slot, int which); // false when the tween was killed or taken over by the callback
    void DoComplete(uint32_t slot);
    void DoKill(uint32_t slot);
    void DoRestart(uint32_t slot);
    void Release(uint32_t slot);
    void Compact();
    int KillWhere(bool complete, const std::function<bool(uint32_t)>& match);

    // Operations of TweenHandle and Sequence.
    void HandleComplete(const TweenHandle& h);
    void HandleKill(const TweenHandle& h, bool complete);
    void HandleRestart(const TweenHandle& h);
    bool Append(const TweenHandle& seq, const TweenHandle& child, int placement, float at);
    bool AppendStep(const TweenHandle& seq, int placement, float at, TweenCallback fn);

    Runtime* runtime_ = nullptr;
    uint32_t serial_ = 0;
    std::vector<Hot> hot_; // by slot, like records_
    std::vector<Record> records_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_; // running top-level tweens, in start order
    uint32_t nextGeneration_ = 1;
    int busy_ = 0; // updates and callbacks running: releases wait until it is 0 again
    bool deadPending_ = false;
};

} // namespace np
