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
    // Copies of what the record says, so that the update's common path need not read it.
    F_CHILD = 1 << 11,  // held by a sequence (parent is set)
    F_EXTRAS = 1 << 12, // has an id or callbacks (extras is set)
    F_YOYO = 1 << 13,   // loops back and forth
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

// A record is split in two, both found by slot. What one frame's update reads of a running tween (Hot, 32
// bytes) sits apart from what only starting, finishing, callbacks and handles read (Record), so that the
// update of many tweens streams through a third of the memory.
struct TweenSystem::Hot {
    float position; // in the current pass; minus the delay left before the start
    float duration;
    float timeScale;
    float from; // Record::from[0] and to[0], copied when the tween starts: what a tween of one value writes
    float to;
    uint16_t flags;
    uint8_t kind;
    uint8_t ease;
    void* target; // Transform, float, Color, AlphaTarget, FloatAccess, ColorAccess or SequenceData
};

struct TweenSystem::Record {
    uint32_t generation;
    uint32_t parent; // the sequence that holds it, or NONE
    uint8_t loopType;
    uint8_t axis;
    uint16_t touch; // bumped by Complete and Restart: a step in progress stops after its callback
    float delay;
    int32_t loops;     // passes; -1 forever
    int32_t completed; // passes done
    Handle<Tracked> link;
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
    static_assert(sizeof(void*) != 8 || sizeof(Hot) == 32,
                  "the update's part of a record is meant to stay at 32 bytes");
    static_assert(sizeof(void*) != 8 || sizeof(Record) == 72,
                  "the rest of a record is meant to stay at 72 bytes");
    return sizeof(Hot) + sizeof(Record);
}
size_t TweenSystem::UpdateBytes() {
    return sizeof(Hot);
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
    for (uint32_t slot = 0; slot < records_.size(); ++slot) Release(slot);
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
    return (hot_[h.slot_].flags & F_LIVE) && r.generation == h.generation_ ? &r : nullptr;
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
    return records_[slot].generation == generation && (hot_[slot].flags & F_LIVE);
}

bool TweenSystem::TargetLost(uint32_t slot) const {
    return (hot_[slot].flags & F_LINKED) && !records_[slot].link.Get();
}

TweenSystem::Extras& TweenSystem::ExtrasOf(uint32_t slot) {
    Record& r = records_[slot];
    if (!r.extras) {
        r.extras = new Extras();
        hot_[slot].flags |= F_EXTRAS;
    }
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
        hot_.emplace_back();
    }
    Record& r = records_[slot];
    r = Record{};
    r.generation = nextGeneration_++;
    if (nextGeneration_ == 0) nextGeneration_ = 1; // 0 stays the empty handle's
    r.parent = NONE;
    r.loopType = uint8_t(LoopType::Restart);
    r.loops = 1;
    Hot& h = hot_[slot];
    h = Hot{};
    h.kind = kind;
    h.ease = uint8_t(Ease::Default);
    h.flags = F_LIVE;
    h.duration = seconds > 0 ? seconds : 0;
    h.timeScale = 1;
    order_.push_back(slot);
    return slot;
}

void TweenSystem::Release(uint32_t slot) {
    Hot& h = hot_[slot];
    switch (h.kind) {
    case K_FLOAT_FN:
        delete static_cast<FloatAccess*>(h.target);
        break;
    case K_COLOR_FN:
        delete static_cast<ColorAccess*>(h.target);
        break;
    case K_SEQUENCE:
        delete static_cast<SequenceData*>(h.target);
        break;
    default:
        break;
    }
    h.target = nullptr;
    h.flags = 0;
    Record& r = records_[slot];
    delete r.extras;
    r.extras = nullptr;
}

void TweenSystem::Compact() {
    if (busy_ > 0 || !deadPending_) return;
    deadPending_ = false;
    for (uint32_t slot = 0; slot < records_.size(); ++slot) {
        if (hot_[slot].flags & F_DYING) {
            Release(slot);
            free_.push_back(slot);
        }
    }
    order_.erase(
        std::remove_if(order_.begin(), order_.end(),
                       [this](uint32_t s) { return (hot_[s].flags & (F_LIVE | F_CHILD)) != F_LIVE; }),
        order_.end());
}

int TweenSystem::Count() const {
    int n = 0;
    for (uint32_t s : order_) n += (hot_[s].flags & (F_LIVE | F_CHILD)) == F_LIVE;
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

TweenSystem::Hot* TweenSystem::HotOf(const TweenHandle& h) {
    TweenSystem* s = FromSerial(h.system_);
    return s && s->Find(h) ? &s->hot_[h.slot_] : nullptr;
}

// The top of the chain of sequences that holds the tween (the tween itself when it is in none).
const TweenSystem::Hot* TweenSystem::TopOf(const TweenHandle& h) {
    TweenSystem* s = FromSerial(h.system_);
    const Record* r = s ? s->Find(h) : nullptr;
    if (!r) return nullptr;
    uint32_t slot = h.slot_;
    while (s->records_[slot].parent != NONE) slot = s->records_[slot].parent;
    return &s->hot_[slot];
}

bool TweenHandle::IsActive() const {
    return TweenSystem::RecordOf(*this) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const auto* top = TweenSystem::TopOf(*this);
    const auto* h = TweenSystem::HotOf(*this);
    return top && !(top->flags & (F_PAUSED | F_COMPLETE)) && !(h->flags & F_COMPLETE);
}

bool TweenHandle::IsComplete() const {
    const auto* h = TweenSystem::HotOf(*this);
    return h && (h->flags & F_COMPLETE);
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
    auto* h = TweenSystem::HotOf(*this);
    if (h && !(h->flags & F_CHILD)) h->flags |= F_PAUSED;
}

void TweenHandle::Play() const {
    auto* h = TweenSystem::HotOf(*this);
    if (h && !(h->flags & F_CHILD)) h->flags &= uint16_t(~F_PAUSED);
}

float TweenHandle::Duration() const {
    auto* h = TweenSystem::HotOf(*this);
    return h ? h->duration : 0;
}

float TweenHandle::TimeScale() const {
    auto* h = TweenSystem::HotOf(*this);
    return h ? h->timeScale : 1;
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
    std::string out = "tween " + std::to_string(slot_) + ":" + std::to_string(generation_) + " " +
                      KindName(TweenSystem::HotOf(*this)->kind);
    if (r->extras && !r->extras->id.empty()) out += " \"" + r->extras->id + "\"";
    return out;
}

void TweenHandle::SetEase(Ease ease) {
    if (auto* h = TweenSystem::HotOf(*this)) h->ease = uint8_t(ease);
}

void TweenHandle::SetDelay(float seconds) {
    auto* r = TweenSystem::RecordOf(*this);
    auto* h = TweenSystem::HotOf(*this);
    if (!r || (h->flags & F_TOUCHED)) return;
    r->delay = seconds > 0 ? seconds : 0;
    h->position = -r->delay;
}

void TweenHandle::SetLoops(int loops, LoopType type) {
    auto* r = TweenSystem::RecordOf(*this);
    auto* h = TweenSystem::HotOf(*this);
    if (!r || (h->flags & F_COMPLETE)) return;
    r->loops = loops < 0 ? -1 : std::max(loops, 1);
    r->loopType = uint8_t(type);
    h->flags = type == LoopType::BackAndForth ? uint16_t(h->flags | F_YOYO) : uint16_t(h->flags & ~F_YOYO);
}

void TweenHandle::SetTimeScale(float scale) {
    if (auto* h = TweenSystem::HotOf(*this)) h->timeScale = scale > 0 ? scale : 0;
}

template <class H>
static void SetFlag(H* h, uint16_t flag, bool on) {
    if (h) h->flags = on ? uint16_t(h->flags | flag) : uint16_t(h->flags & ~flag);
}

void TweenHandle::SetUnscaled(bool unscaled) {
    SetFlag(TweenSystem::HotOf(*this), F_UNSCALED, unscaled);
}
void TweenHandle::SetKeep(bool keep) {
    SetFlag(TweenSystem::HotOf(*this), F_KEEP, keep);
}
void TweenHandle::SetSnapping(bool snap) {
    SetFlag(TweenSystem::HotOf(*this), F_SNAP, snap);
}

void TweenHandle::SetId(std::string_view id) {
    TweenSystem* s = TweenSystem::FromSerial(system_);
    if (s && s->Find(*this)) s->ExtrasOf(slot_).id = std::string(id);
}

void TweenHandle::SetLink(const Tracked& object) {
    auto* r = TweenSystem::RecordOf(*this);
    auto* h = TweenSystem::HotOf(*this);
    if (!r || h->kind < K_FLOAT_REF) return; // a transform's tween is tied to its object already
    r->link = Handle<Tracked>(const_cast<Tracked*>(&object));
    h->flags |= F_LINKED;
}

void TweenHandle::SetCallback(int which, TweenCallback fn) {
    TweenSystem* s = TweenSystem::FromSerial(system_);
    auto* r = s ? s->Find(*this) : nullptr;
    if (!r || which < 0 || which > 2) return;
    if (!fn && !r->extras) return;
    s->ExtrasOf(slot_).callbacks[which] = std::move(fn);
}

float Sequence::TimelineLength() const {
    TweenSystem* s = TweenSystem::FromSerial(system_);
    auto* r = s ? s->Find(*this) : nullptr;
    return r && s->hot_[slot_].kind == K_SEQUENCE ? s->Layout(slot_) : 0;
}

// ---- [start] ------------------------------------------------------------------------------------

Tween TweenSystem::NewTransformTween(uint8_t kind, Transform& t, float seconds) {
    uint32_t slot = NewRecord(kind, seconds);
    hot_[slot].target = &t;
    records_[slot].link = Handle<Tracked>(&t.Object());
    hot_[slot].flags |= F_LINKED;
    return HandleOf(slot);
}

Tween TweenSystem::Move(Transform& t, const Vec3& to, float seconds, bool local, bool snapping) {
    Tween h = NewTransformTween(local ? K_MOVE_LOCAL : K_MOVE, t, seconds);
    Record& r = records_[h.slot_];
    r.to[0] = to.x, r.to[1] = to.y, r.to[2] = to.z;
    if (snapping) hot_[h.slot_].flags |= F_SNAP;
    return h;
}

Tween TweenSystem::MoveAxis(Transform& t, int axis, float to, float seconds, bool local, bool snapping) {
    Tween h = NewTransformTween(local ? K_MOVE_LOCAL_AXIS : K_MOVE_AXIS, t, seconds);
    Record& r = records_[h.slot_];
    r.axis = uint8_t(std::clamp(axis, 0, 2));
    r.to[0] = to;
    if (snapping) hot_[h.slot_].flags |= F_SNAP;
    return h;
}

Tween TweenSystem::Jump(Transform& t, const Vec3& to, float height, int jumps, float seconds, bool local,
                        bool snapping) {
    Tween h = NewTransformTween(local ? K_JUMP_LOCAL : K_JUMP, t, seconds);
    Record& r = records_[h.slot_];
    r.to[0] = to.x, r.to[1] = to.y, r.to[2] = to.z;
    r.to[3] = height;
    r.from[3] = float(std::max(jumps, 1));
    if (snapping) hot_[h.slot_].flags |= F_SNAP;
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
    hot_[slot].target = &value;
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
    hot_[slot].target = a;
    r.to[0] = to;
    return HandleOf(slot);
}

Tween TweenSystem::Value(float from, float to, float seconds, std::function<void(float)> set) {
    Tween h = Float(nullptr, std::move(set), to, seconds);
    Record& r = records_[h.slot_];
    r.from[0] = from;
    hot_[h.slot_].flags |= F_FROM_SET;
    return h;
}

Tween TweenSystem::Tint(Color& value, const Color& to, float seconds) {
    uint32_t slot = NewRecord(K_COLOR_REF, seconds);
    Record& r = records_[slot];
    hot_[slot].target = &value;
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
    hot_[slot].target = a;
    r.to[0] = to.r, r.to[1] = to.g, r.to[2] = to.b, r.to[3] = to.a;
    return HandleOf(slot);
}

Tween TweenSystem::Fade(AlphaTarget& target, float to, float seconds) {
    uint32_t slot = NewRecord(K_ALPHA, seconds);
    Record& r = records_[slot];
    hot_[slot].target = &target;
    r.to[0] = to;
    // A fading group is a component: tie the fade to it, so a destroyed group is never written.
    if (auto* tracked = dynamic_cast<Tracked*>(&target)) {
        r.link = Handle<Tracked>(tracked);
        hot_[slot].flags |= F_LINKED;
    }
    return HandleOf(slot);
}

Sequence TweenSystem::NewSequence() {
    uint32_t slot = NewRecord(K_SEQUENCE, 0);
    hot_[slot].target = new SequenceData();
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
        if ((hot_[slot].flags & F_LIVE) && TargetLost(slot)) DoKill(slot);
    }
    --busy_;
    Compact();
}

void TweenSystem::Update(float scaledDelta, float unscaledDelta) {
    ++busy_;
    // Tweens started by callbacks during this pass land past `count` and wait for the next frame.
    const size_t count = order_.size();
    for (size_t k = 0; k < count; ++k) {
        // The commonest case in a loop of its own: started tweens of a float, nothing to check or call,
        // staying inside their pass. It reaches no game code, so the arrays stay where they are and
        // their addresses in registers; it stops at the first tween it cannot take.
        {
            const uint32_t* order = order_.data();
            Hot* hot = hot_.data();
            for (; k < count; ++k) {
                Hot& h = hot[order[k]];
                const uint16_t flags = h.flags;
                if ((flags & (F_LIVE | F_PAUSED | F_COMPLETE | F_CHILD)) != F_LIVE) continue;
                if ((flags & (F_STARTED | F_EXTRAS | F_LINKED | F_YOYO)) != F_STARTED ||
                    h.kind != K_FLOAT_REF)
                    break;
                const float dt = ((flags & F_UNSCALED) ? unscaledDelta : scaledDelta) * h.timeScale;
                if (!(dt > 0)) continue; // at time scale 0 nothing moves, waits or calls back
                const float position = h.position + dt;
                if (!(position >= 0 && position < h.duration)) break;
                h.position = position;
                const float raw = position / h.duration;
                const Ease ease = Ease(h.ease);
                // The default ease inline: the call to the general curve costs more than the curve.
                const float e =
                    (ease == Ease::OutQuad || ease == Ease::Default) ? raw * (2 - raw) : Evaluate(ease, raw);
                *static_cast<float*>(h.target) = Mix(h.from, h.to, e);
            }
            if (k == count) break;
        }
        const uint32_t slot = order_[k];
        Hot& h = hot_[slot];
        if ((h.flags & (F_LIVE | F_PAUSED | F_COMPLETE | F_CHILD)) != F_LIVE) continue;
        const float dt = ((h.flags & F_UNSCALED) ? unscaledDelta : scaledDelta) * h.timeScale;
        if (!(dt > 0)) continue;
        // The other plain tweens staying inside their pass: the rest of the record is read only for a
        // target to check or a back-and-forth pass.
        if ((h.flags & (F_STARTED | F_EXTRAS)) == F_STARTED && h.kind != K_SEQUENCE && !TargetLost(slot)) {
            const float position = h.position + dt;
            if (position >= 0 && position < h.duration) {
                h.position = position;
                float raw = position / h.duration;
                if ((h.flags & F_YOYO) && (records_[slot].completed & 1)) raw = 1 - raw;
                const Ease ease = Ease(h.ease);
                const float e =
                    (ease == Ease::OutQuad || ease == Ease::Default) ? raw * (2 - raw) : Evaluate(ease, raw);
                if (h.kind == K_FLOAT_REF)
                    *static_cast<float*>(h.target) = Mix(h.from, h.to, e);
                else
                    Apply(slot, raw, e);
                continue;
            }
        }
        Advance(slot, dt);
    }
    --busy_;
    Compact();
}

void TweenSystem::Advance(uint32_t slot, float dt) {
    const uint32_t generation = records_[slot].generation;
    if (TargetLost(slot)) {
        DoKill(slot); // the object is gone: stop without touching it and without callbacks
        return;
    }
    // Game code (a getter, a sequence's steps) may add records and so move both arrays: the pointers are
    // taken again after each call that can reach it.
    Hot* h = &hot_[slot];
    h->flags |= F_TOUCHED;
    h->position += dt;
    if (h->position < 0) return; // still in its delay
    if (!(h->flags & F_STARTED)) {
        Start(slot);
        if (!Alive(slot, generation)) return;
        h = &hot_[slot];
    }
    Record* r = &records_[slot];
    float duration = h->duration;
    const int passes = r->loops < 0 ? -1 : std::max(r->loops, 1);
    int ended = 0;
    bool complete = false;
    while (h->position >= duration) {
        if (passes > 0 && r->completed + 1 >= passes) {
            complete = true;
            break;
        }
        if (h->kind == K_SEQUENCE) {
            // Play this pass to its end (its callback steps run), then say that it ended.
            const uint16_t touch = r->touch;
            SequenceGoto(slot, r->completed, duration);
            if (!Alive(slot, generation) || records_[slot].touch != touch) return;
            r = &records_[slot];
            h = &hot_[slot];
            if (r->completed < INT32_MAX) r->completed++;
            const float before = h->position;
            h->position -= duration;
            if (!Fire(slot, CB_PASS)) return;
            r = &records_[slot];
            h = &hot_[slot];
            if (!(h->position < before)) duration = 0; // too short a pass to count off: one a step
        } else {
            if (r->completed < INT32_MAX) r->completed++;
            const float before = h->position;
            h->position -= duration;
            ++ended;
            if (!(h->position < before)) {
                // Passes too short for the float to count off one by one: the step takes every pass that
                // fits in it at once, with one pass-end call for them.
                const double done = double(r->completed) - 1 + std::floor(double(before) / double(duration));
                if (passes > 0 && done + 1 >= double(passes)) {
                    complete = true;
                    break;
                }
                r->completed = int(std::min(done, double(INT32_MAX)));
                h->position = std::fmod(before, duration);
                break;
            }
        }
        if (duration <= 0) {
            h->position = 0; // a zero-length forever loop: one pass per step
            break;
        }
    }
    if (complete) {
        h->flags |= F_COMPLETE;
        r->completed = passes;
        h->position = duration;
    }
    const uint16_t touch = r->touch;
    ApplyState(slot);
    if (!Alive(slot, generation) || records_[slot].touch != touch) return;
    if (!Fire(slot, CB_UPDATED)) return;
    for (int i = 0; i < ended + int(complete); ++i)
        if (!Fire(slot, CB_PASS)) return;
    if (complete) {
        if (!Fire(slot, CB_COMPLETE)) return;
        if (!(hot_[slot].flags & F_KEEP)) DoKill(slot);
    }
}

void TweenSystem::Start(uint32_t slot) {
    Record& r = records_[slot];
    Hot& h = hot_[slot];
    h.flags |= F_STARTED;
    const uint32_t generation = r.generation;
    auto* t = static_cast<Transform*>(h.target);
    auto put3 = [&r](const Vec3& v) { r.from[0] = v.x, r.from[1] = v.y, r.from[2] = v.z; };
    auto putQ = [&r](const Quat& q) { r.from[0] = q.w, r.from[1] = q.x, r.from[2] = q.y, r.from[3] = q.z; };
    switch (h.kind) {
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
        r.from[0] = *static_cast<float*>(h.target);
        break;
    case K_COLOR_REF: {
        const Color& c = *static_cast<Color*>(h.target);
        r.from[0] = c.r, r.from[1] = c.g, r.from[2] = c.b, r.from[3] = c.a;
        break;
    }
    case K_SEQUENCE:
        Layout(slot);
        break;
    // The rest read through code of the game's (a getter, a fading group), which may start or kill
    // tweens and so move the records: read first, then store.
    case K_FLOAT_FN: {
        auto* a = static_cast<FloatAccess*>(h.target);
        if ((h.flags & F_FROM_SET) || !a->get) break;
        ++busy_;
        float v = a->get();
        --busy_;
        if (Alive(slot, generation)) records_[slot].from[0] = v;
        break;
    }
    case K_COLOR_FN: {
        auto* a = static_cast<ColorAccess*>(h.target);
        if (!a->get) break;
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
        ++busy_;
        float v = static_cast<AlphaTarget*>(h.target)->Alpha();
        --busy_;
        if (Alive(slot, generation)) records_[slot].from[0] = v;
        break;
    }
    }
    if (Alive(slot, generation)) {
        hot_[slot].from = records_[slot].from[0];
        hot_[slot].to = records_[slot].to[0];
    }
}

void TweenSystem::ApplyState(uint32_t slot) {
    const Record& r = records_[slot];
    const Hot& h = hot_[slot];
    const bool complete = h.flags & F_COMPLETE;
    const int pass = complete ? r.completed - 1 : r.completed;
    const float position = complete ? h.duration : h.position;
    if (h.kind == K_SEQUENCE) {
        SequenceGoto(slot, pass, position);
        return;
    }
    float raw = h.duration > 0 ? position / h.duration : 1;
    if (r.loopType == uint8_t(LoopType::BackAndForth) && (pass & 1)) raw = 1 - raw;
    Apply(slot, raw, Evaluate(Ease(h.ease), raw));
}

// Writes the value at raw progress `raw` (eased: `e`). Calls that reach game code (setters, fading
// groups) come last, since they may move the records.
void TweenSystem::Apply(uint32_t slot, float raw, float e) {
    const Record& r = records_[slot];
    const Hot& h = hot_[slot];
    auto mix3 = [&r, e]() {
        return Vec3{Mix(r.from[0], r.to[0], e), Mix(r.from[1], r.to[1], e), Mix(r.from[2], r.to[2], e)};
    };
    auto snap = [&h](Vec3 v) {
        return (h.flags & F_SNAP) ? Vec3{std::round(v.x), std::round(v.y), std::round(v.z)} : v;
    };
    auto* t = static_cast<Transform*>(h.target);
    switch (h.kind) {
    case K_FLOAT_REF:
        *static_cast<float*>(h.target) = Mix(h.from, h.to, e);
        return;
    case K_MOVE:
        t->SetPosition(snap(mix3()));
        return;
    case K_MOVE_LOCAL:
        t->SetLocalPosition(snap(mix3()));
        return;
    case K_MOVE_AXIS:
    case K_MOVE_LOCAL_AXIS: {
        const bool local = h.kind == K_MOVE_LOCAL_AXIS;
        Vec3 p = local ? t->LocalPosition() : t->Position();
        float v = Mix(h.from, h.to, e);
        p[r.axis] = (h.flags & F_SNAP) ? std::round(v) : v;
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
        h.kind == K_JUMP_LOCAL ? t->SetLocalPosition(p) : t->SetPosition(p);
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
        h.kind == K_ROTATE_LOCAL ? t->SetLocalRotation(q) : t->SetRotation(q);
        return;
    }
    case K_COLOR_REF:
        *static_cast<Color*>(h.target) = Color{Mix(r.from[0], r.to[0], e), Mix(r.from[1], r.to[1], e),
                                               Mix(r.from[2], r.to[2], e), Mix(r.from[3], r.to[3], e)};
        return;
    case K_FLOAT_FN: {
        auto* a = static_cast<FloatAccess*>(h.target);
        if (!a->set) return;
        float v = Mix(h.from, h.to, e);
        ++busy_;
        a->set(v);
        --busy_;
        return;
    }
    case K_COLOR_FN: {
        auto* a = static_cast<ColorAccess*>(h.target);
        if (!a->set) return;
        Color c{Mix(r.from[0], r.to[0], e), Mix(r.from[1], r.to[1], e), Mix(r.from[2], r.to[2], e),
                Mix(r.from[3], r.to[3], e)};
        ++busy_;
        a->set(c);
        --busy_;
        return;
    }
    case K_ALPHA: {
        float v = Mix(h.from, h.to, e);
        ++busy_;
        static_cast<AlphaTarget*>(h.target)->SetAlpha(v);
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
    const uint32_t generation = records_[slot].generation;
    if (TargetLost(slot)) {
        DoKill(slot);
        return;
    }
    hot_[slot].flags |= F_TOUCHED;
    if (t < records_[slot].delay) {
        if (!(hot_[slot].flags & F_STARTED)) return;
        t = records_[slot].delay; // back before its start: it stands on its start values
    }
    if (!(hot_[slot].flags & F_STARTED)) {
        Start(slot);
        if (!Alive(slot, generation)) return;
    }
    Record* c = &records_[slot];
    Hot* ch = &hot_[slot];
    const float local = t - c->delay;
    const int passes = c->loops < 0 ? 1 : std::max(c->loops, 1);
    const float duration = ch->duration;
    const bool wasComplete = ch->flags & F_COMPLETE;
    const int doneBefore = c->completed;
    if (local >= duration * float(passes)) {
        ch->flags |= F_COMPLETE;
        c->completed = passes;
        ch->position = duration;
    } else {
        ch->flags &= uint16_t(~F_COMPLETE);
        // Clamped as a float: a pass count past an int's range is not converted.
        const float q = duration > 0 ? local / duration : 0;
        const int k = q >= float(passes - 1) ? passes - 1 : q > 0 ? int(q) : 0;
        c->completed = k;
        ch->position = local - float(k) * duration;
    }
    const int doneAfter = c->completed;
    const bool nowComplete = ch->flags & F_COMPLETE;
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
    const float duration = hot_[slot].kind == K_SEQUENCE ? Layout(slot) : hot_[slot].duration;
    const Record& r = records_[slot];
    const int passes = r.loops < 0 ? 1 : std::max(r.loops, 1);
    return r.delay + duration * float(passes);
}

// Places the steps: an append goes to the end of everything so far, a join to where the step before it
// started, an insert to its time; an interval lengthens the end. Then orders them by start time.
float TweenSystem::Layout(uint32_t slot) {
    auto* data = static_cast<SequenceData*>(hot_[slot].target);
    if (data->laidOut) return hot_[slot].duration;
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
    hot_[slot].duration = length;
    return length;
}

// Moves the sequence's timeline to `position` of pass `pass`: its tweens take their places and its
// callback steps run, in timeline order (backwards on a backward pass).
void TweenSystem::SequenceGoto(uint32_t slot, int pass, float position) {
    Record& s = records_[slot];
    const uint32_t generation = s.generation;
    const uint16_t touch = s.touch;
    auto* data = static_cast<SequenceData*>(hot_[slot].target);
    const bool backward = s.loopType == uint8_t(LoopType::BackAndForth) && (pass & 1);
    if (pass != data->pass) {
        // A restart pass begins from the start values: put every tween back first, latest first.
        if (data->pass >= 0 && s.loopType == uint8_t(LoopType::Restart)) SequenceRewind(slot);
        data->pass = pass;
    }
    const float p = backward ? hot_[slot].duration - position : position;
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
    auto* data = static_cast<SequenceData*>(hot_[slot].target);
    data->pass = -1;
    for (size_t k = data->timeline.size(); k-- > 0;) {
        auto& step = data->steps[data->timeline[k]];
        step.lastFiredPass = -1;
        if (step.child == NONE || !Alive(step.child, step.childGeneration)) continue;
        step.local = step.local >= 0 ? 0 : -1;
        Hot& c = hot_[step.child];
        if (!(c.flags & F_STARTED) || TargetLost(step.child)) continue;
        c.flags &= uint16_t(~F_COMPLETE);
        records_[step.child].completed = 0;
        c.position = 0;
        if (c.kind == K_SEQUENCE) {
            SequenceRewind(step.child);
        } else {
            Apply(step.child, 0, 0);
            // Apply may have reached game code; the sequence's records stay where they are (the steps
            // live in `data`, which is released only after the update).
        }
    }
}

bool TweenSystem::Append(const TweenHandle& seq, const TweenHandle& child, int placement, float at) {
    if (!Find(seq)) return false;
    Hot* s = &hot_[seq.slot_];
    if (s->kind != K_SEQUENCE) return false;
    if (s->flags & F_TOUCHED) {
        Log::Warning("tween: a sequence takes no more steps once it has started");
        return false;
    }
    Record* c = Find(child);
    if (!c) return false; // the tween has ended: there is nothing to add
    if (c->parent != NONE || (hot_[child.slot_].flags & F_TOUCHED)) {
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
    hot_[child.slot_].flags |= F_CHILD;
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
    if (!Find(seq)) return false;
    Hot* s = &hot_[seq.slot_];
    if (s->kind != K_SEQUENCE) return false;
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
    Hot& h = hot_[slot];
    if (!(h.flags & F_LIVE)) return;
    h.flags = uint16_t((h.flags & ~F_LIVE) | F_DYING);
    records_[slot].generation = nextGeneration_++; // every handle to it is stale from now on
    if (nextGeneration_ == 0) nextGeneration_ = 1;
    deadPending_ = true;
    if (h.kind == K_SEQUENCE) {
        auto* data = static_cast<SequenceData*>(h.target);
        for (auto& step : data->steps)
            if (step.child != NONE && Alive(step.child, step.childGeneration)) DoKill(step.child);
    }
}

void TweenSystem::DoComplete(uint32_t slot) {
    if (!(hot_[slot].flags & F_LIVE) || (hot_[slot].flags & F_COMPLETE)) return;
    const uint32_t generation = records_[slot].generation;
    if (TargetLost(slot)) {
        DoKill(slot);
        return;
    }
    ++records_[slot].touch; // a step of this tween in progress (we may be inside its callback) stops here
    hot_[slot].flags |= F_TOUCHED;
    ++busy_;
    if (!(hot_[slot].flags & F_STARTED)) {
        Start(slot);
        if (!Alive(slot, generation)) {
            --busy_;
            return;
        }
    }
    Record& r = records_[slot];
    Hot& h = hot_[slot];
    // A forever loop completes at the end of the pass it is in.
    const int passes = r.loops < 0 ? r.completed + 1 : std::max(r.loops, 1);
    h.flags |= F_COMPLETE;
    r.completed = passes;
    h.position = h.duration;
    ApplyState(slot);
    if (Alive(slot, generation) && Fire(slot, CB_PASS) && Fire(slot, CB_COMPLETE) &&
        !(hot_[slot].flags & F_KEEP))
        DoKill(slot);
    --busy_;
}

void TweenSystem::DoRestart(uint32_t slot) {
    if (!(hot_[slot].flags & F_LIVE)) return;
    ++records_[slot].touch;
    if (hot_[slot].flags & F_STARTED) {
        if (hot_[slot].kind == K_SEQUENCE) {
            ++busy_;
            SequenceRewind(slot);
            --busy_;
        } else if (!TargetLost(slot)) {
            ++busy_;
            Apply(slot, 0, 0);
            --busy_;
        }
    }
    Hot& h = hot_[slot];
    h.flags &= uint16_t(~(F_COMPLETE | F_PAUSED));
    records_[slot].completed = 0;
    h.position = -records_[slot].delay;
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

int TweenSystem::KillWhere(bool complete, const std::function<bool(uint32_t)>& match) {
    int killed = 0;
    ++busy_;
    // By index over the list as it stands: completions may start tweens, which are not killed.
    const size_t count = order_.size();
    for (size_t k = 0; k < count; ++k) {
        const uint32_t slot = order_[k];
        if ((hot_[slot].flags & (F_LIVE | F_CHILD)) != F_LIVE || !match(slot)) continue;
        const uint32_t generation = records_[slot].generation;
        if (complete) DoComplete(slot);
        if (Alive(slot, generation)) DoKill(slot);
        ++killed;
    }
    --busy_;
    Compact();
    return killed;
}

int TweenSystem::KillAll(bool complete) {
    return KillWhere(complete, [](uint32_t) { return true; });
}

int TweenSystem::Kill(std::string_view id, bool complete) {
    return KillWhere(complete, [this, id](uint32_t slot) {
        const Extras* extras = records_[slot].extras;
        return extras && extras->id == id;
    });
}

int TweenSystem::KillTweensOf(const Tracked& object, bool complete) {
    const Handle<Tracked> target(const_cast<Tracked*>(&object));
    return KillWhere(complete, [this, &target](uint32_t slot) {
        return (hot_[slot].flags & F_LINKED) && records_[slot].link == target;
    });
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
