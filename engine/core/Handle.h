#pragma once
// Handles: references to scene objects and components that read as empty once their target is
// destroyed. A handle is an index and a generation into one table of live engine objects; destroying an
// object bumps its slot's generation, so every handle to it stops resolving instead of dangling.
// Handles are small values: copy them freely, store them in tweens, routines and designer fields.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace np {

class Tracked;

namespace detail {
struct HandleSlot {
    Tracked* target;
    uint32_t generation;
};
// The table lives in Handle.cpp; these two mirror its storage so that resolving stays inline (the hub
// and the tween library resolve a handle per call).
inline HandleSlot* g_handleSlots = nullptr;
inline uint32_t g_handleSlotCount = 0;

inline Tracked* ResolveTracked(uint32_t index, uint32_t generation) {
    if (index >= g_handleSlotCount) return nullptr;
    const HandleSlot& s = g_handleSlots[index];
    return s.generation == generation ? s.target : nullptr;
}
// For an index that was handed out by the table (which only grows): whether its object still lives.
inline bool IsLive(uint32_t index, uint32_t generation) {
    return g_handleSlots[index].generation == generation;
}
} // namespace detail

// Base of everything a handle can point at (scene objects and components).
class Tracked {
  public:
    Tracked();
    virtual ~Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    uint32_t HandleIndex() const { return index_; }
    uint32_t HandleGeneration() const { return generation_; }
    // A number unique to this object for the whole run (never reused).
    uint64_t InstanceId() const { return (uint64_t(generation_) << 32) | index_; }

  private:
    uint32_t index_;
    uint32_t generation_;
};

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) {
            index_ = static_cast<const Tracked*>(target)->HandleIndex();
            generation_ = static_cast<const Tracked*>(target)->HandleGeneration();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.Get())) {}

    T* Get() const {
        if (index_ == 0) return nullptr;
        return static_cast<T*>(detail::ResolveTracked(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when the handle was set to something, even if that something is gone now.
    bool WasSet() const { return index_ != 0; }
    void Reset() { index_ = generation_ = 0; }

    friend bool operator==(const Handle& a, const Handle& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }

  private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Number of live tracked objects: a leak check for tests.
size_t LiveTrackedCount();

// Called with every tracked object just before its memory goes (at most a few listeners: the event
// hub uses this to forget handlers bound to a component that no longer exists).
void AddDestroyListener(void (*listener)(const Tracked*));

} // namespace np
