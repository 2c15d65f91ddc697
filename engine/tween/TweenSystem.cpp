// The tween engine: records, one frame's update, sequences, completion and kill.
//
// Requirements: single thread; callbacks may start, kill or complete any tween, their own included.
// Assumptions: a tween of a transform is tied (linked) to its scene object, whose handle reads empty once
// the object is freed, so checking the link before each step is enough to never touch freed memory.
//
// The state of a tween is (completed passes, position in the current pass); before it starts, position is
// minus the delay left. A top-level tween moves by the frame's delta (incrementally, so a forever loop
// keeps its precision for hours); a tween inside a sequence is placed at an absolute time of the
// sequence's timeline (SetTime), so it lands exactly on its end whatever the steps were.
//
// Sections:
//   [records]    storage, handles, release and compaction
//   [start]      making tweens
//   [update]     Update, Advance, applying values
//   [sequence]   layout, timeline steps, rewinds
//   [control]    complete, kill, restart, kill-all
#include "engine/tween/TweenSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {

enum Kind : uint8_t {
    K_MOVE,
    K_MOVE_LOCAL,
    K_MOVE_AXIS,
    K_MOVE_LOCAL_AXIS,
    K_JUMP,
    K_JUMP_LOCAL,
    K_SCALE,
    K_ROTATE,
    K_ROTATE_LOCAL,
    K_FLOAT_REF,
    K_FLOAT_FN,
    K_COLOR_REF,
    K_COLOR_FN,
    K_ALPHA,
    K_SEQUENCE,
};

enum Flag : uint16_t {
    F_LIVE = 1 << 0,    // not killed
    F_STARTED = 1 << 1, // start values read
    F_TOUCHED = 1 << 2, // has taken a step or been completed: no longer appendable
    F_COMPLETE = 1 << 3,
    F_PAUSED = 1 << 4,
    F_UNSCALED = 1 << 5,
    F_KEEP = 1 << 6, // no auto-kill
    F_SNAP = 1 << 7,
    F_FROM_SET = 1 << 8, // Value(): the start value is given, not read
    F_LINKED = 1 << 9,   // check `link` before each step
    F_DYING = 1 << 10,   // killed, waiting for release
};

enum Callback { CB_COMPLETE = 0, CB_PASS = 1, CB_UPDATED = 2 };

enum Placement : uint8_t { P_APPEND, P_JOIN, P_INSERT, P_INTERVAL, P_CALL_APPEND, P_CALL_INSERT };

constexpr uint32_t NONE = 0xffffffffu;

const char* KindName(uint8_t kind) {
    switch (kind) {
    case K_MOVE:
    case K_MOVE_LOCAL:
    case K_MOVE_AXIS:
    case K_MOVE_LOCAL_AXIS:
        return "move";
    case K_JUMP:
    case K_JUMP_LOCAL:
        return "jump";
    case K_SCALE:
        return "scale";
    case K_ROTATE:
    case K_ROTATE_LOCAL:
        return "rotate";
    case K_FLOAT_REF:
    case K_FLOAT_FN:
        return "float";
    case K_COLOR_REF:
    case K_COLOR_FN:
        return "color";
    case K_ALPHA:
        return "fade";
    case K_SEQUENCE:
        return "sequence";
    }
    return "tween";
}

// Systems by serial, so that a handle never holds a pointer to a system that may be gone.
struct Registry {
    std::vector<TweenSystem*> systems;
    std::vector<uint32_t> serials;
    uint32_t next = 1;
};
Registry& GetRegistry() {
    static Registry r;
    return r;
}

// The cache of tween::System(): the runtime last asked about and its system.
Runtime* g_cachedRuntime = nullptr;
TweenSystem* g_cachedSystem = nullptr;

inline float Mix(float a, float b, float e) {
    return a * (1 - e) + b * e;
}

// Pooled: the small per-tween allocations come from the engine's size-class pools.
struct Pooled {
    static void* operator new(size_t size) { return pool::Allocate(size); }
    static void operator delete(void* p, size_t size) { pool::Free(p, size); }
};

} // namespace

// ---- [records] ----------------------------------------------------------------------------------

struct TweenSystem::Record {
    uint32_t generation;
    uint32_t parent; // the sequence that holds it, or NONE
    uint8_t kind;
    uint8_t ease;
    uint8_t loopType;
    uint8_t axis;
    uint16_t flags;
    uint16_t touch; // bumped by Complete and Restart: a step in progress stops after its callback
    float duration;
    float delay;
    float position; // in the current pass; minus the delay left before the start
    float timeScale;
    int32_t loops;     // passes; -1 forever
    int32_t completed; // passes done
    Handle<Tracked> link;
    void* target;  // Transform, float, Color, AlphaTarget, FloatAccess, ColorAccess or SequenceData
    float from[4]; // a quaternion (w, x, y, z) for rotations; from[3] = hops for jumps
    float to[4];   // to[3] = hop height for jumps
    Extras* extras;
};

struct TweenSystem::Extras : Pooled {
    std::string id;
    TweenCallback callbacks[3]; // CB_COMPLETE, CB_PASS, CB_UPDATED
};

struct TweenSystem::FloatAccess : Pooled {
    std::function<float()> get;
    std::function<void(float)> set;
};

struct TweenSystem::ColorAccess : Pooled {
    std::function<Color()> get;
    std::function<void(Color)> set;
};

struct TweenSystem::SequenceData : Pooled {
    struct Step {
        uint8_t placement;
        float at; // Insert: the time; interval: its length
        float start = 0;
        float span = 0;
        uint32_t child = NONE;
        uint32_t childGeneration = 0;
        float local = -1; // the child's time last set; -1 before it was reached
        int lastFiredPass = -1;
        TweenCallback fn;
    };
    std::vector<Step> steps;        // in the order they were added
    std::vector<uint32_t> timeline; // step indices by start time (stable)
    bool laidOut = false;
    int pass = -1; // the pass the children stand in
};

size_t TweenSystem::RecordBytes() {
    static_assert(sizeof(void*) != 8 || sizeof(Record) == 96, "the record is meant to stay at 96 bytes");
    return sizeof(Record);
}
size_t TweenSystem::CallbackBytes() {
    return sizeof(Extras);
}
size_t TweenSystem::AccessorBytes() {
    return sizeof(FloatAccess);
}

TweenSystem::TweenSystem(Runtime& runtime) : TweenSystem() {
    runtime_ = &runtime;
}

TweenSystem::TweenSystem() {
    Registry& reg = GetRegistry();
    serial_ = reg.next++;
    reg.systems.push_back(this);
    reg.serials.push_back(serial_);
}

TweenSystem::~TweenSystem() {
    for (Record& r : records_) Release(r);
    Registry& reg = GetRegistry();
    for (size_t i = 0; i < reg.systems.size(); ++i) {
        if (reg.systems[i] == this) {
            reg.systems.erase(reg.systems.begin() + long(i));
            reg.serials.erase(reg.serials.begin() + long(i));
            break;
        }
    }
    if (g_cachedSystem == this) {
        g_cachedSystem = nullptr;
        g_cachedRuntime = nullptr;
    }
}

TweenSystem* TweenSystem::FromSerial(uint32_t serial) {
    if (serial == 0) return nullptr;
    if (g_cachedSystem && g_cachedSystem->serial_ == serial) return g_cachedSystem;
    const Registry& reg = GetRegistry();
    for (size_t i = 0; i < reg.serials.size(); ++i)
        if (reg.serials[i] == serial) return reg.systems[i];
    return nullptr;
}

TweenSystem::Record* TweenSystem::Find(const TweenHandle& h) {
    if (h.system_ != serial_ || h.slot_ >= records_.size()) return nullptr;
    Record& r = records_[h.slot_];
    return (r.flags & F_LIVE) && r.generation == h.generation_ ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::Find(const TweenHandle& h) const {
    return const_cast<TweenSystem*>(this)->Find(h);
}

Tween TweenSystem::HandleOf(uint32_t slot) const {
    Tween t;
    t.system_ = serial_;
    t.slot_ = slot;
    t.generation_ = records_[slot].generation;
    return t;
}

bool TweenSystem::Alive(uint32_t slot, uint32_t generation) const {
    const Record& r = records_[slot];
    return r.generation == generation && (r.flags & F_LIVE);
}

bool TweenSystem::TargetLost(const Record& r) const {
    return (r.flags & F_LINKED) && !r.link.Get();
}

TweenSystem::Extras& TweenSystem::ExtrasOf(Record& r) {
    if (!r.extras) r.extras = new Extras();
    return *r.extras;
}

uint32_t TweenSystem::NewRecord(uint8_t kind, float seconds) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = uint32_t(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[slot];
    r = Record{};
    r.generation = nextGeneration_++;
    if (nextGeneration_ == 0) nextGeneration_ = 1; // 0 stays the empty handle's
    r.parent = NONE;
    r.kind = kind;
    r.ease = uint8_t(Ease::Default);
    r.loopType = uint8_t(LoopType::Restart);
    r.flags = F_LIVE;
    r.duration = seconds > 0 ? seconds : 0;
    r.timeScale = 1;
    r.loops = 1;
    order_.push_back(slot);
    return slot;
}

void TweenSystem::Release(Record& r) {
    switch (r.kind) {
    case K_FLOAT_FN:
        delete static_cast<FloatAccess*>(r.target);
        break;
    case K_COLOR_FN:
        delete static_cast<ColorAccess*>(r.target);
        break;
    case K_SEQUENCE:
        delete static_cast<SequenceData*>(r.target);
        break;
    default:
        break;
    }
    r.target = nullptr;
    delete r.extras;
    r.extras = nullptr;
    r.flags = 0;
}

void TweenSystem::Compact() {
    if (busy_ > 0 || !deadPending_) return;
    deadPending_ = false;
    for (uint32_t slot = 0; slot < records_.size(); ++slot) {
        Record& r = records_[slot];
        if (r.flags & F_DYING) {
            Release(r);
            free_.push_back(slot);
        }
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [this](uint32_t s) {
                                    const Record& r = records_[s];
                                    return !(r.flags & F_LIVE) || r.parent != NONE;
                                }),
                 order_.end());
}

int TweenSystem::Count() const {
    int n = 0;
    for (uint32_t s : order_) {
        const Record& r = records_[s];
        n += (r.flags & F_LIVE) && r.parent == NONE;
    }
    return n;
}

bool TweenSystem::Fire(uint32_t slot, int which) {
    Record& r = records_[slot];
    if (!r.extras || !r.extras->callbacks[which]) return true;
    const uint32_t generation = r.generation;
    const uint16_t touch = r.touch;
    Extras* extras = r.extras; // stays put: released only when busy_ is back to 0
    // Run from a local, so that the callback may replace itself (or its tween be killed) while it runs.
    TweenCallback fn = std::move(extras->callbacks[which]);
    ++busy_;
    fn();
    --busy_;
    if (!extras->callbacks[which]) extras->callbacks[which] = std::move(fn);
    return Alive(slot, generation) && records_[slot].touch == touch;
}

// ---- [handles] ----------------------------------------------------------------------------------
// A handle finds its system by serial and its record by slot and generation; when either is gone, the
// operation does nothing.

TweenSystem::Record* TweenSystem::RecordOf(const TweenHandle& h) {
    TweenSystem* s = FromSerial(h.system_);
    return s ? s->Find(h) : nullptr;
}

// The top of the chain of sequences that holds the tween (the tween itself when it is in none).
const TweenSystem::Record* TweenSystem::TopOf(const TweenHandle& h) {
    TweenSystem* s = FromSerial(h.system_);
    const Record* r = s ? s->Find(h) : nullptr;
    while (r && r->parent != NONE) r = &s->records_[r->parent];
    return r;
}

bool TweenHandle::IsActive() const {
    return TweenSystem::RecordOf(*this) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const auto* top = TweenSystem::TopOf(*this);
    const auto* r = TweenSystem::RecordOf(*this);
    return top && !(top->flags & (F_PAUSED | F_COMPLETE)) && !(r->flags & F_COMPLETE);
}

bool TweenHandle::IsComplete() const {
    const auto* r = TweenSystem::RecordOf(*this);
    return r && (r->flags & F_COMPLETE);
}

void TweenHandle::Kill(bool complete) const {
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->HandleKill(*this, complete);
}

void TweenHandle::Complete() const {
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->HandleComplete(*this);
}

void TweenHandle::Restart() const {
    if (TweenSystem* s = TweenSystem::FromSerial(system_)) s->HandleRestart(*this);
}

void TweenHandle::Pause() const {
    auto* r = TweenSystem::RecordOf(*this);
    if (r && r->parent == NONE) r->flags |= F_PAUSED;
}

void TweenHandle::Play() const {
    auto* r = TweenSystem::RecordOf(*this);
    if (r && r->parent == NONE) r->flags &= uint16_t(~F_PAUSED);
}

float TweenHandle::Duration() const {
    auto* r = TweenSystem::RecordOf(*this);
    return r ? r->duration : 0;
}

float TweenHandle::TimeScale() const {
    auto* r = TweenSystem::RecordOf(*this);
    return r ? r->timeScale : 1;
}

int TweenHandle::CompletedLoops() const {
    auto* r = TweenSystem::RecordOf(*this);
    return r ? r->completed : 0;
}

std::string_view TweenHandle::Id() const {
    auto* r = TweenSystem::RecordOf(*this);
    return r && r->extras ? std::string_view(r->extras->id) : std::string_view();
}

std::string TweenHandle::ToString() const {
    auto* r = TweenSystem::RecordOf(*this);
    if (!r) return {};
    std::string out =
        "tween " + std::to_string(slot_) + ":" + std::to_string(generation_) + " " + KindName(r->kind);
    if (r->extras && !r->extras->id.empty()) out += " \"" + r->extras->id + "\"";
    return out;
}

void TweenHandle::SetEase(Ease ease) {
    if (auto* r = TweenSystem::RecordOf(*this)) r->ease = uint8_t(ease);
}

void TweenHandle::SetDelay(float seconds) {
    auto* r = TweenSystem::RecordOf(*this);
    if (!r || (r->flags & F_TOUCHED)) return;
    r->delay = seconds > 0 ? seconds : 0;
    r->position = -r->delay;
}

void TweenHandle::SetLoops(int loops, LoopType type) {
    auto* r = TweenSystem::RecordOf(*this);
    if (!r || (r->flags & F_COMPLETE)) return;
    r->loops = loops < 0 ? -1 : std::max(loops, 1);
    r->loopType = uint8_t(type);
}

void TweenHandle::SetTimeScale(float scale) {
    if (auto* r = TweenSystem::RecordOf(*this)) r->timeScale = scale > 0 ? scale : 0;
}

template <class R>
static void SetFlag(R* r, uint16_t flag, bool on) {
    if (r) r->flags = on ? uint16_t(r->flags | flag) : uint16_t(r->flags & ~flag);
}

void TweenHandle::SetUnscaled(bool unscaled) {
    SetFlag(TweenSystem::RecordOf(*this), F_UNSCALED, unscaled);
}
void TweenHandle::SetKeep(bool keep) {
    SetFlag(TweenSystem::RecordOf(*this), F_KEEP, keep);
}
void TweenHandle::SetSnapping(bool snap) {
    SetFlag(TweenSystem::RecordOf(*this), F_SNAP, snap);
}

void TweenHandle::SetId(std::string_view id) {
    TweenSystem* s = TweenSystem::FromSerial(system_);
    if (auto* r = s ? s->Find(*this) : nullptr) s->ExtrasOf(*r).id = std::string(id);
}

void TweenHandle::SetLink(const Tracked& object) {
    auto* r = TweenSystem::RecordOf(*this);
    if (!r || r->kind < K_FLOAT_REF) return; // a transform's tween is tied to its object already
    r->link = Handle<Tracked>(const_cast<Tracked*>(&object));
    r->flags |= F_LINKED;
}

void TweenHandle::SetCallback(int which, TweenCallback fn) {
    TweenSystem* s = TweenSystem::FromSerial(system_);
    auto* r = s ? s->Find(*this) : nullptr;
    if (!r || which < 0 || which > 2) return;
    if (!fn && !r->extras) return;
    s->ExtrasOf(*r).callbacks[which] = std::move(fn);
}

float Sequence::TimelineLength() const {
    TweenSystem* s = TweenSystem::FromSerial(system_);
    auto* r = s ? s->Find(*this) : nullptr;
    return r && r->kind == K_SEQUENCE ? s->Layout(slot_) : 0;
}

// ---- [start] ------------------------------------------------------------------------------------

Tween TweenSystem::NewTransformTween(uint8_t kind, Transform& t, float seconds) {
    uint32_t slot = NewRecord(kind, seconds);
    Record& r = records_[slot];
    r.target = &t;
    r.link = Handle<Tracked>(&t.Object());
    r.flags |= F_LINKED;
    return HandleOf(slot);
}

Tween TweenSystem::Move(Transform& t, const Vec3& to, float seconds, bool local, bool snapping) {
    Tween h = NewTransformTween(local ? K_MOVE_LOCAL : K_MOVE, t, seconds);
    Record& r = records_[h.slot_];
    r.to[0] = to.x, r.to[1] = to.y, r.to[2] = to.z;
    if (snapping) r.flags |= F_SNAP;
    return h;
}

Tween TweenSystem::MoveAxis(Transform& t, int axis, float to, float seconds, bool local, bool snapping) {
    Tween h = NewTransformTween(local ? K_MOVE_LOCAL_AXIS : K_MOVE_AXIS, t, seconds);
    Record& r = records_[h.slot_];
    r.axis = uint8_t(std::clamp(axis, 0, 2));
    r.to[0] = to;
    if (snapping) r.flags |= F_SNAP;
    return h;
}

Tween TweenSystem::Jump(Transform& t, const Vec3& to, float height, int jumps, float seconds, bool local,
                        bool snapping) {
    Tween h = NewTransformTween(local ? K_JUMP_LOCAL : K_JUMP, t, seconds);
    Record& r = records_[h.slot_];
    r.to[0] = to.x, r.to[1] = to.y, r.to[2] = to.z;
    r.to[3] = height;
    r.from[3] = float(std::max(jumps, 1));
    if (snapping) r.flags |= F_SNAP;
    return h;
}

Tween TweenSystem::Scale(Transform& t, const Vec3& to, float seconds) {
    Tween h = NewTransformTween(K_SCALE, t, seconds);
    Record& r = records_[h.slot_];
    r.to[0] = to.x, r.to[1] = to.y, r.to[2] = to.z;
    return h;
}

Tween TweenSystem::Rotate(Transform& t, const Vec3& eulerDegrees, float seconds, bool local) {
    Tween h = NewTransformTween(local ? K_ROTATE_LOCAL : K_ROTATE, t, seconds);
    Record& r = records_[h.slot_];
    Quat q = Euler(eulerDegrees);
    r.to[0] = q.w, r.to[1] = q.x, r.to[2] = q.y, r.to[3] = q.z;
    return h;
}

Tween TweenSystem::Float(float& value, float to, float seconds) {
    uint32_t slot = NewRecord(K_FLOAT_REF, seconds);
    Record& r = records_[slot];
    r.target = &value;
    r.to[0] = to;
    return HandleOf(slot);
}

Tween TweenSystem::Float(std::function<float()> get, std::function<void(float)> set, float to,
                         float seconds) {
    uint32_t slot = NewRecord(K_FLOAT_FN, seconds);
    Record& r = records_[slot];
    auto* a = new FloatAccess();
    a->get = std::move(get);
    a->set = std::move(set);
    r.target = a;
    r.to[0] = to;
    return HandleOf(slot);
}

Tween TweenSystem::Value(float from, float to, float seconds, std::function<void(float)> set) {
    Tween h = Float(nullptr, std::move(set), to, seconds);
    Record& r = records_[h.slot_];
    r.from[0] = from;
    r.flags |= F_FROM_SET;
    return h;
}

Tween TweenSystem::Tint(Color& value, const Color& to, float seconds) {
    uint32_t slot = NewRecord(K_COLOR_REF, seconds);
    Record& r = records_[slot];
    r.target = &value;
    r.to[0] = to.r, r.to[1] = to.g, r.to[2] = to.b, r.to[3] = to.a;
    return HandleOf(slot);
}

Tween TweenSystem::Tint(std::function<Color()> get, std::function<void(Color)> set, const Color& to,
                        float seconds) {
    uint32_t slot = NewRecord(K_COLOR_FN, seconds);
    Record& r = records_[slot];
    auto* a = new ColorAccess();
    a->get = std::move(get);
    a->set = std::move(set);
    r.target = a;
    r.to[0] = to.r, r.to[1] = to.g, r.to[2] = to.b, r.to[3] = to.a;
    return HandleOf(slot);
}

Tween TweenSystem::Fade(AlphaTarget& target, float to, float seconds) {
    uint32_t slot = NewRecord(K_ALPHA, seconds);
    Record& r = records_[slot];
    r.target = &target;
    r.to[0] = to;
    // A fading group is a component: tie the fade to it, so a destroyed group is never written.
    if (auto* tracked = dynamic_cast<Tracked*>(&target)) {
        r.link = Handle<Tracked>(tracked);
        r.flags |= F_LINKED;
    }
    return HandleOf(slot);
}

Sequence TweenSystem::NewSequence() {
    uint32_t slot = NewRecord(K_SEQUENCE, 0);
    records_[slot].target = new SequenceData();
    Sequence s;
    static_cast<TweenHandle&>(s) = HandleOf(slot);
    return s;
}

// ---- [update] -----------------------------------------------------------------------------------

void TweenSystem::AfterFrameHooks() {
    if (runtime_) Update(runtime_->time.deltaTime, runtime_->time.unscaledDeltaTime);
}

void TweenSystem::SceneUnloaded(const Scene&) {
    // The old scene's objects are gone: drop their tweens now rather than at the next step.
    ++busy_;
    for (size_t k = 0; k < order_.size(); ++k) {
        uint32_t slot = order_[k];
        if ((records_[slot].flags & F_LIVE) && TargetLost(records_[slot])) DoKill(slot);
    }
    --busy_;
    Compact();
}

void TweenSystem::Update(float scaledDelta, float unscaledDelta) {
    ++busy_;
    // Tweens started by callbacks during this pass land past `count` and wait for the next frame.
    const size_t count = order_.size();
    for (size_t k = 0; k < count; ++k) {
        const uint32_t slot = order_[k];
        Record& r = records_[slot];
        if ((r.flags & (F_LIVE | F_PAUSED | F_COMPLETE)) != F_LIVE || r.parent != NONE) continue;
        const float dt = ((r.flags & F_UNSCALED) ? unscaledDelta : scaledDelta) * r.timeScale;
        if (!(dt > 0)) continue; // at time scale 0 nothing moves, waits or calls back
        // The common case in one place: a started plain tween, no callbacks, staying inside its pass.
        if ((r.flags & F_STARTED) && !r.extras && r.kind != K_SEQUENCE && !TargetLost(r)) {
            const float position = r.position + dt;
            if (position >= 0 && position < r.duration) {
                r.position = position;
                float raw = position / r.duration;
                if (r.loopType == uint8_t(LoopType::BackAndForth) && (r.completed & 1)) raw = 1 - raw;
                // The default ease inline: the call to the general curve costs more than the curve.
                const Ease ease = Ease(r.ease);
                const float e = (ease == Ease::OutQuad || ease == Ease::Default) ? raw * (2 - raw)
                                                                                 : Evaluate(ease, raw);
                if (r.kind == K_FLOAT_REF)
                    *static_cast<float*>(r.target) = Mix(r.from[0], r.to[0], e);
                else
                    Apply(r, raw, e);
                continue;
            }
        }
        Advance(slot, dt);
    }
    --busy_;
    Compact();
}

void TweenSystem::Advance(uint32_t slot, float dt) {
    Record* r = &records_[slot];
    const uint32_t generation = r->generation;
    if (TargetLost(*r)) {
        DoKill(slot); // the object is gone: stop without touching it and without callbacks
        return;
    }
    r->flags |= F_TOUCHED;
    r->position += dt;
    if (r->position < 0) return; // still in its delay
    if (!(r->flags & F_STARTED)) {
        Start(slot);
        if (!Alive(slot, generation)) return;
        r = &records_[slot];
    }
    const float duration = r->duration;
    const int passes = r->loops < 0 ? -1 : std::max(r->loops, 1);
    int ended = 0;
    bool complete = false;
    while (r->position >= duration) {
        if (passes > 0 && r->completed + 1 >= passes) {
            complete = true;
            break;
        }
        if (r->kind == K_SEQUENCE) {
            // Play this pass to its end (its callback steps run), then say that it ended.
            const uint16_t touch = r->touch;
            SequenceGoto(slot, r->completed, duration);
            if (!Alive(slot, generation) || records_[slot].touch != touch) return;
            r = &records_[slot];
            r->completed++;
            r->position -= duration;
            if (!Fire(slot, CB_PASS)) return;
            r = &records_[slot];
        } else {
            r->completed++;
            r->position -= duration;
            ++ended;
        }
        if (duration <= 0) {
            r->position = 0; // a zero-length forever loop: one pass per step
            break;
        }
    }
    if (complete) {
        r->flags |= F_COMPLETE;
        r->completed = passes;
        r->position = duration;
    }
    const uint16_t touch = r->touch;
    ApplyState(slot);
    if (!Alive(slot, generation) || records_[slot].touch != touch) return;
    if (!Fire(slot, CB_UPDATED)) return;
    for (int i = 0; i < ended + int(complete); ++i)
        if (!Fire(slot, CB_PASS)) return;
    if (complete) {
        if (!Fire(slot, CB_COMPLETE)) return;
        if (!(records_[slot].flags & F_KEEP)) DoKill(slot);
    }
}

void TweenSystem::Start(uint32_t slot) {
    Record& r = records_[slot];
    r.flags |= F_STARTED;
    auto* t = static_cast<Transform*>(r.target);
    auto put3 = [&r](const Vec3& v) { r.from[0] = v.x, r.from[1] = v.y, r.from[2] = v.z; };
    auto putQ = [&r](const Quat& q) { r.from[0] = q.w, r.from[1] = q.x, r.from[2] = q.y, r.from[3] = q.z; };
    switch (r.kind) {
    case K_MOVE:
    case K_JUMP:
        put3(t->Position());
        break;
    case K_MOVE_LOCAL:
    case K_JUMP_LOCAL:
        put3(t->LocalPosition());
        break;
    case K_MOVE_AXIS:
        r.from[0] = t->Position()[r.axis];
        break;
    case K_MOVE_LOCAL_AXIS:
        r.from[0] = t->LocalPosition()[r.axis];
        break;
    case K_SCALE:
        put3(t->LocalScale());
        break;
    case K_ROTATE:
        putQ(t->Rotation());
        break;
    case K_ROTATE_LOCAL:
        putQ(t->LocalRotation());
        break;
    case K_FLOAT_REF:
        r.from[0] = *static_cast<float*>(r.target);
        break;
    case K_COLOR_REF: {
        const Color& c = *static_cast<Color*>(r.target);
        r.from[0] = c.r, r.from[1] = c.g, r.from[2] = c.b, r.from[3] = c.a;
        break;
    }
    case K_SEQUENCE:
        Layout(slot);
        break;
    // The rest read through code of the game's (a getter, a fading group), which may start or kill
    // tweens and so move the records: read first, then store.
    case K_FLOAT_FN: {
        auto* a = static_cast<FloatAccess*>(r.target);
        if ((r.flags & F_FROM_SET) || !a->get) break;
        const uint32_t generation = r.generation;
        ++busy_;
        float v = a->get();
        --busy_;
        if (Alive(slot, generation)) records_[slot].from[0] = v;
        break;
    }
    case K_COLOR_FN: {
        auto* a = static_cast<ColorAccess*>(r.target);
        if (!a->get) break;
        const uint32_t generation = r.generation;
        ++busy_;
        Color c = a->get();
        --busy_;
        if (Alive(slot, generation)) {
            Record& again = records_[slot];
            again.from[0] = c.r, again.from[1] = c.g, again.from[2] = c.b, again.from[3] = c.a;
        }
        break;
    }
    case K_ALPHA: {
        const uint32_t generation = r.generation;
        ++busy_;
        float v = static_cast<AlphaTarget*>(r.target)->Alpha();
        --busy_;
        if (Alive(slot, generation)) records_[slot].from[0] = v;
        break;
    }
    }
}

void TweenSystem::ApplyState(uint32_t slot) {
    Record& r = records_[slot];
    const bool complete = r.flags & F_COMPLETE;
    const int pass = complete ? r.completed - 1 : r.completed;
    const float position = complete ? r.duration : r.position;
    if (r.kind == K_SEQUENCE) {
        SequenceGoto(slot, pass, position);
        return;
    }
    float raw = r.duration > 0 ? position / r.duration : 1;
    if (r.loopType == uint8_t(LoopType::BackAndForth) && (pass & 1)) raw = 1 - raw;
    Apply(r, raw, Evaluate(Ease(r.ease), raw));
}

// Writes the value at raw progress `raw` (eased: `e`). Calls that reach game code (setters, fading
// groups) come last, since they may move the records.
void TweenSystem::Apply(Record& r, float raw, float e) {
    auto mix3 = [&r, e]() {
        return Vec3{Mix(r.from[0], r.to[0], e), Mix(r.from[1], r.to[1], e), Mix(r.from[2], r.to[2], e)};
    };
    auto snap = [&r](Vec3 v) {
        return (r.flags & F_SNAP) ? Vec3{std::round(v.x), std::round(v.y), std::round(v.z)} : v;
    };
    auto* t = static_cast<Transform*>(r.target);
    switch (r.kind) {
    case K_FLOAT_REF:
        *static_cast<float*>(r.target) = Mix(r.from[0], r.to[0], e);
        return;
    case K_MOVE:
        t->SetPosition(snap(mix3()));
        return;
    case K_MOVE_LOCAL:
        t->SetLocalPosition(snap(mix3()));
        return;
    case K_MOVE_AXIS:
    case K_MOVE_LOCAL_AXIS: {
        const bool local = r.kind == K_MOVE_LOCAL_AXIS;
        Vec3 p = local ? t->LocalPosition() : t->Position();
        float v = Mix(r.from[0], r.to[0], e);
        p[r.axis] = (r.flags & F_SNAP) ? std::round(v) : v;
        local ? t->SetLocalPosition(p) : t->SetPosition(p);
        return;
    }
    case K_JUMP:
    case K_JUMP_LOCAL: {
        Vec3 p = mix3();
        if (raw > 0 && raw < 1) {
            // Each hop is a parabola over its share of the time, peaking at the hop height.
            float f = raw * r.from[3];
            f -= std::floor(f);
            p.y += 4 * f * (1 - f) * r.to[3];
        }
        p = snap(p);
        r.kind == K_JUMP_LOCAL ? t->SetLocalPosition(p) : t->SetPosition(p);
        return;
    }
    case K_SCALE:
        t->SetLocalScale(mix3());
        return;
    case K_ROTATE:
    case K_ROTATE_LOCAL: {
        const Quat a{r.from[0], r.from[1], r.from[2], r.from[3]}, b{r.to[0], r.to[1], r.to[2], r.to[3]};
        // glm's slerp takes the shorter way; the end points are written as they are.
        const Quat q = e == 0 ? a : e == 1 ? b : glm::slerp(a, b, e);
        r.kind == K_ROTATE_LOCAL ? t->SetLocalRotation(q) : t->SetRotation(q);
        return;
    }
    case K_COLOR_REF:
        *static_cast<Color*>(r.target) = Color{Mix(r.from[0], r.to[0], e), Mix(r.from[1], r.to[1], e),
                                               Mix(r.from[2], r.to[2], e), Mix(r.from[3], r.to[3], e)};
        return;
    case K_FLOAT_FN: {
        auto* a = static_cast<FloatAccess*>(r.target);
        if (!a->set) return;
        float v = Mix(r.from[0], r.to[0], e);
        ++busy_;
        a->set(v);
        --busy_;
        return;
    }
    case K_COLOR_FN: {
        auto* a = static_cast<ColorAccess*>(r.target);
        if (!a->set) return;
        Color c{Mix(r.from[0], r.to[0], e), Mix(r.from[1], r.to[1], e), Mix(r.from[2], r.to[2], e),
                Mix(r.from[3], r.to[3], e)};
        ++busy_;
        a->set(c);
        --busy_;
        return;
    }
    case K_ALPHA: {
        float v = Mix(r.from[0], r.to[0], e);
        ++busy_;
        static_cast<AlphaTarget*>(r.target)->SetAlpha(v);
        --busy_;
        return;
    }
    case K_SEQUENCE:
        return;
    }
}

// Places a tween held by a sequence at time `t` of its own (delay included), and runs the callbacks
// that this crossing calls for.
void TweenSystem::SetTime(uint32_t slot, float t) {
    Record* c = &records_[slot];
    const uint32_t generation = c->generation;
    if (TargetLost(*c)) {
        DoKill(slot);
        return;
    }
    c->flags |= F_TOUCHED;
    if (t < c->delay) {
        if (!(c->flags & F_STARTED)) return;
        t = c->delay; // back before its start: it stands on its start values
    }
    if (!(c->flags & F_STARTED)) {
        Start(slot);
        if (!Alive(slot, generation)) return;
        c = &records_[slot];
    }
    const float local = t - c->delay;
    const int passes = c->loops < 0 ? 1 : std::max(c->loops, 1);
    const float duration = c->duration;
    const bool wasComplete = c->flags & F_COMPLETE;
    const int doneBefore = c->completed;
    if (local >= duration * float(passes)) {
        c->flags |= F_COMPLETE;
        c->completed = passes;
        c->position = duration;
    } else {
        c->flags &= uint16_t(~F_COMPLETE);
        int k = duration > 0 ? int(local / duration) : 0;
        k = std::clamp(k, 0, passes - 1);
        c->completed = k;
        c->position = local - float(k) * duration;
    }
    const int doneAfter = c->completed;
    const bool nowComplete = c->flags & F_COMPLETE;
    const uint16_t touch = c->touch;
    ApplyState(slot);
    if (!Alive(slot, generation) || records_[slot].touch != touch) return;
    if (!Fire(slot, CB_UPDATED)) return;
    for (int i = doneBefore; i < doneAfter; ++i)
        if (!Fire(slot, CB_PASS)) return;
    if (nowComplete && !wasComplete) Fire(slot, CB_COMPLETE);
}

// ---- [sequence] ---------------------------------------------------------------------------------

// The time a tween takes on a sequence's timeline: its delay and all its passes (forever counts once).
float TweenSystem::Span(uint32_t slot) {
    const float duration = records_[slot].kind == K_SEQUENCE ? Layout(slot) : records_[slot].duration;
    const Record& r = records_[slot];
    const int passes = r.loops < 0 ? 1 : std::max(r.loops, 1);
    return r.delay + duration * float(passes);
}

// Places the steps: an append goes to the end of everything so far, a join to where the step before it
// started, an insert to its time; an interval lengthens the end. Then orders them by start time.
float TweenSystem::Layout(uint32_t slot) {
    auto* data = static_cast<SequenceData*>(records_[slot].target);
    if (data->laidOut) return records_[slot].duration;
    float length = 0, lastStart = 0;
    for (auto& step : data->steps) {
        const float at = std::max(step.at, 0.0f);
        switch (step.placement) {
        case P_APPEND:
        case P_CALL_APPEND:
            step.start = length;
            break;
        case P_JOIN:
            step.start = lastStart;
            break;
        case P_INSERT:
        case P_CALL_INSERT:
            step.start = at;
            break;
        case P_INTERVAL:
            step.start = length;
            length += at;
            break;
        }
        lastStart = step.start;
        step.span = step.child != NONE && Alive(step.child, step.childGeneration) ? Span(step.child) : 0;
        length = std::max(length, step.start + step.span);
    }
    data->timeline.resize(data->steps.size());
    for (uint32_t i = 0; i < data->timeline.size(); ++i) data->timeline[i] = i;
    std::stable_sort(data->timeline.begin(), data->timeline.end(),
                     [data](uint32_t a, uint32_t b) { return data->steps[a].start < data->steps[b].start; });
    data->laidOut = true;
    records_[slot].duration = length;
    return length;
}

// Moves the sequence's timeline to `position` of pass `pass`: its tweens take their places and its
// callback steps run, in timeline order (backwards on a backward pass).
void TweenSystem::SequenceGoto(uint32_t slot, int pass, float position) {
    Record& s = records_[slot];
    const uint32_t generation = s.generation;
    const uint16_t touch = s.touch;
    auto* data = static_cast<SequenceData*>(s.target);
    const bool backward = s.loopType == uint8_t(LoopType::BackAndForth) && (pass & 1);
    if (pass != data->pass) {
        // A restart pass begins from the start values: put every tween back first, latest first.
        if (data->pass >= 0 && s.loopType == uint8_t(LoopType::Restart)) SequenceRewind(slot);
        data->pass = pass;
    }
    const float p = backward ? records_[slot].duration - position : position;
    const size_t n = data->timeline.size();
    for (size_t k = 0; k < n; ++k) {
        auto& step = data->steps[data->timeline[backward ? n - 1 - k : k]];
        if (step.fn) {
            const bool due = backward ? step.start >= p : step.start <= p;
            if (!due || step.lastFiredPass == pass) continue;
            step.lastFiredPass = pass;
            TweenCallback fn = std::move(step.fn);
            ++busy_;
            fn();
            --busy_;
            if (!step.fn) step.fn = std::move(fn);
            if (!Alive(slot, generation) || records_[slot].touch != touch) return;
        } else if (step.child != NONE) {
            if (!Alive(step.child, step.childGeneration)) continue;
            float local;
            if (p < step.start) {
                if (step.local <= 0) continue; // not reached yet
                local = 0;
            } else {
                local = std::min(p - step.start, step.span);
            }
            if (local == step.local) continue;
            step.local = local;
            SetTime(step.child, local);
            if (!Alive(slot, generation) || records_[slot].touch != touch) return;
        }
    }
}

// Puts every tween of the sequence back on its start values, silently, latest first, so that tweens of
// one property end on the value of the earliest.
void TweenSystem::SequenceRewind(uint32_t slot) {
    auto* data = static_cast<SequenceData*>(records_[slot].target);
    data->pass = -1;
    for (size_t k = data->timeline.size(); k-- > 0;) {
        auto& step = data->steps[data->timeline[k]];
        step.lastFiredPass = -1;
        if (step.child == NONE || !Alive(step.child, step.childGeneration)) continue;
        step.local = step.local >= 0 ? 0 : -1;
        Record& c = records_[step.child];
        if (!(c.flags & F_STARTED) || TargetLost(c)) continue;
        c.flags &= uint16_t(~F_COMPLETE);
        c.completed = 0;
        c.position = 0;
        if (c.kind == K_SEQUENCE) {
            SequenceRewind(step.child);
        } else {
            Apply(c, 0, 0);
            // Apply may have reached game code; the sequence's records stay where they are (the steps
            // live in `data`, which is released only after the update).
        }
    }
}

bool TweenSystem::Append(const TweenHandle& seq, const TweenHandle& child, int placement, float at) {
    Record* s = Find(seq);
    if (!s || s->kind != K_SEQUENCE) return false;
    if (s->flags & F_TOUCHED) {
        Log::Warning("tween: a sequence takes no more steps once it has started");
        return false;
    }
    Record* c = Find(child);
    if (!c) return false; // the tween has ended: there is nothing to add
    if (c->parent != NONE || (c->flags & F_TOUCHED)) {
        Log::Warning("tween: only a tween that has not started and is in no sequence can be added to one");
        return false;
    }
    for (uint32_t up = seq.slot_; up != NONE; up = records_[up].parent) {
        if (up == child.slot_) {
            Log::Warning("tween: a sequence cannot hold itself");
            return false;
        }
    }
    c->parent = seq.slot_;
    deadPending_ = true; // so that the next compaction drops it from the top-level order
    auto* data = static_cast<SequenceData*>(s->target);
    SequenceData::Step step;
    step.placement = uint8_t(placement);
    step.at = at;
    step.child = child.slot_;
    step.childGeneration = child.generation_;
    data->steps.push_back(std::move(step));
    data->laidOut = false;
    return true;
}

bool TweenSystem::AppendStep(const TweenHandle& seq, int placement, float at, TweenCallback fn) {
    Record* s = Find(seq);
    if (!s || s->kind != K_SEQUENCE) return false;
    if (s->flags & F_TOUCHED) {
        Log::Warning("tween: a sequence takes no more steps once it has started");
        return false;
    }
    auto* data = static_cast<SequenceData*>(s->target);
    SequenceData::Step step;
    step.placement = uint8_t(placement);
    step.at = at;
    step.fn = std::move(fn);
    if (placement != P_INTERVAL && !step.fn) step.fn = [] {};
    data->steps.push_back(std::move(step));
    data->laidOut = false;
    return true;
}

// ---- [control] ----------------------------------------------------------------------------------

void TweenSystem::DoKill(uint32_t slot) {
    Record& r = records_[slot];
    if (!(r.flags & F_LIVE)) return;
    r.flags = uint16_t((r.flags & ~F_LIVE) | F_DYING);
    r.generation = nextGeneration_++; // every handle to it is stale from now on
    if (nextGeneration_ == 0) nextGeneration_ = 1;
    deadPending_ = true;
    if (r.kind == K_SEQUENCE) {
        auto* data = static_cast<SequenceData*>(r.target);
        for (auto& step : data->steps)
            if (step.child != NONE && Alive(step.child, step.childGeneration)) DoKill(step.child);
    }
}

void TweenSystem::DoComplete(uint32_t slot) {
    Record* r = &records_[slot];
    if (!(r->flags & F_LIVE) || (r->flags & F_COMPLETE)) return;
    const uint32_t generation = r->generation;
    if (TargetLost(*r)) {
        DoKill(slot);
        return;
    }
    ++r->touch; // a step of this tween in progress (we may be inside its callback) stops here
    r->flags |= F_TOUCHED;
    ++busy_;
    if (!(r->flags & F_STARTED)) {
        Start(slot);
        if (!Alive(slot, generation)) {
            --busy_;
            return;
        }
        r = &records_[slot];
    }
    // A forever loop completes at the end of the pass it is in.
    const int passes = r->loops < 0 ? r->completed + 1 : std::max(r->loops, 1);
    r->flags |= F_COMPLETE;
    r->completed = passes;
    r->position = r->duration;
    ApplyState(slot);
    if (Alive(slot, generation) && Fire(slot, CB_PASS) && Fire(slot, CB_COMPLETE) &&
        !(records_[slot].flags & F_KEEP))
        DoKill(slot);
    --busy_;
}

void TweenSystem::DoRestart(uint32_t slot) {
    Record& r = records_[slot];
    if (!(r.flags & F_LIVE)) return;
    ++r.touch;
    if (r.flags & F_STARTED) {
        if (r.kind == K_SEQUENCE) {
            ++busy_;
            SequenceRewind(slot);
            --busy_;
        } else if (!TargetLost(r)) {
            ++busy_;
            Apply(r, 0, 0);
            --busy_;
        }
    }
    Record& again = records_[slot];
    again.flags &= uint16_t(~(F_COMPLETE | F_PAUSED));
    again.completed = 0;
    again.position = -again.delay;
}

void TweenSystem::HandleComplete(const TweenHandle& h) {
    Record* r = Find(h);
    if (!r || r->parent != NONE) return;
    DoComplete(h.slot_);
    Compact();
}

void TweenSystem::HandleKill(const TweenHandle& h, bool complete) {
    Record* r = Find(h);
    if (!r || r->parent != NONE) return;
    ++busy_;
    if (complete) DoComplete(h.slot_);
    if (Alive(h.slot_, h.generation_)) DoKill(h.slot_);
    --busy_;
    Compact();
}

void TweenSystem::HandleRestart(const TweenHandle& h) {
    Record* r = Find(h);
    if (!r || r->parent != NONE) return;
    DoRestart(h.slot_);
    Compact();
}

int TweenSystem::KillWhere(bool complete, const std::function<bool(const Record&)>& match) {
    int killed = 0;
    ++busy_;
    // By index over the list as it stands: completions may start tweens, which are not killed.
    const size_t count = order_.size();
    for (size_t k = 0; k < count; ++k) {
        const uint32_t slot = order_[k];
        const Record& r = records_[slot];
        if (!(r.flags & F_LIVE) || r.parent != NONE || !match(r)) continue;
        const uint32_t generation = r.generation;
        if (complete) DoComplete(slot);
        if (Alive(slot, generation)) DoKill(slot);
        ++killed;
    }
    --busy_;
    Compact();
    return killed;
}

int TweenSystem::KillAll(bool complete) {
    return KillWhere(complete, [](const Record&) { return true; });
}

int TweenSystem::Kill(std::string_view id, bool complete) {
    return KillWhere(complete, [id](const Record& r) { return r.extras && r.extras->id == id; });
}

int TweenSystem::KillTweensOf(const Tracked& object, bool complete) {
    const Handle<Tracked> target(const_cast<Tracked*>(&object));
    return KillWhere(complete,
                     [&target](const Record& r) { return (r.flags & F_LINKED) && r.link == target; });
}

// ---- tween::System ------------------------------------------------------------------------------

namespace tween {

TweenSystem* SystemIfAny() {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    if (rt == g_cachedRuntime && g_cachedSystem) return g_cachedSystem;
    TweenSystem* s = rt->GetSystem<TweenSystem>();
    if (s) {
        g_cachedRuntime = rt;
        g_cachedSystem = s;
    }
    return s;
}

TweenSystem& System() {
    if (TweenSystem* s = SystemIfAny()) return *s;
    Runtime* rt = Runtime::Current();
    if (!rt) {
        // Game code always runs inside a runtime; this keeps a stray call from crashing.
        static TweenSystem* orphan = new TweenSystem();
        Log::Error("tween: started with no runtime; it will never advance");
        return *orphan;
    }
    TweenSystem& s = rt->AddSystem<TweenSystem>(*rt);
    g_cachedRuntime = rt;
    g_cachedSystem = &s;
    return s;
}

} // namespace tween

} // namespace np
