#pragma once
// Typed multicast events and single-provider queries: the slots of the event hub.
//
// A handler is a bound call: an object with one of its methods, or a free function. Two handlers are
// the same when they bind the same object and the same method; detaching matches on that.
//
//   event.Attach<&C::Method>(object)    append (twice attached: runs twice)
//   event.Detach<&C::Method>(object)    remove the most recently attached equal handler, if any
//   event.Raise(args...)                call the handlers in attach order
//   query.Provide<&C::Method>(object)   replace the provider
//   query.Call()                        the provider's answer
//
// A raise walks a snapshot: attaches and detaches made by its handlers take effect from the next raise.
// The snapshot is copy-on-write, so a raise that changes nothing costs no allocation.
//
// Nothing reaches a destroyed component: when an engine object is freed, every handler and provider
// bound to it is forgotten. A query with no provider (never set, or its provider destroyed) answers
// the empty value of its type: false, the zero vector, no joystick.
#include "engine/core/Handle.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace game {

namespace detail {
// Every slot is on one list, so that a component's destruction can clear it from all of them.
class Slot {
  public:
    Slot();
    virtual ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    // Forget every handler or provider bound to this engine object.
    virtual void Forget(const np::Tracked* owner) = 0;

  private:
    Slot* next_ = nullptr;
    Slot* prev_ = nullptr;
    friend void ForgetEverywhere(const np::Tracked* owner);
};
void ForgetEverywhere(const np::Tracked* owner);

template <class C>
const np::Tracked* OwnerOf(C* target) {
    if constexpr (std::is_base_of_v<np::Tracked, C>) {
        return target;
    } else {
        return nullptr;
    }
}
} // namespace detail

template <class... Args>
class Event final : public detail::Slot {
  public:
    using Function = void (*)(Args...);

    Event() = default;
    ~Event() override { Clear(); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <auto Method, class C>
    void Attach(C* target) {
        Mutable().push_back(Bind<Method>(target));
    }
    void Attach(Function fn) { Mutable().push_back(Bind(fn)); }

    template <auto Method, class C>
    void Detach(C* target) {
        Remove(Bind<Method>(target));
    }
    void Detach(Function fn) { Remove(Bind(fn)); }

    void Raise(Args... args) const {
        const List* list = list_;
        if (!list) return;
        // The depth is saved and restored rather than counted up and down, so that back-to-back
        // raises do not wait on each other's read-modify-write of it.
        const int depth = depth_;
        depth_ = depth + 1;
        for (const Handler& h : *list) h.call(h.target, args...);
        depth_ = depth;
        if (depth == 0 && !retired_.empty()) FreeRetired();
    }

    bool HasHandlers() const { return list_ && !list_->empty(); }
    size_t Count() const { return list_ ? list_->size() : 0; }
    void Clear() {
        if (depth_ > 0) {
            if (list_) retired_.push_back(list_);
        } else {
            delete list_;
        }
        list_ = nullptr;
    }

  private:
    struct Handler {
        void* target;
        void (*call)(void*, Args...);
        const np::Tracked* owner; // the engine object the handler is bound to, if any
        bool operator==(const Handler& o) const { return target == o.target && call == o.call; }
    };
    using List = std::vector<Handler>;

    template <auto Method, class C>
    static Handler Bind(C* target) {
        // One thunk per (class, method): its address is the method's identity.
        return {static_cast<void*>(target),
                [](void* p, Args... args) { (static_cast<C*>(p)->*Method)(args...); },
                detail::OwnerOf(target)};
    }
    static Handler Bind(Function fn) {
        return {reinterpret_cast<void*>(fn),
                [](void* p, Args... args) { reinterpret_cast<Function>(p)(args...); }, nullptr};
    }

    void Forget(const np::Tracked* owner) override {
        if (!list_) return;
        auto bound = [owner](const Handler& h) { return h.owner == owner; };
        if (std::find_if(list_->begin(), list_->end(), bound) == list_->end()) return;
        List& m = Mutable();
        m.erase(std::remove_if(m.begin(), m.end(), bound), m.end());
    }

    // The list to change. While a raise walks the current list, changes go to a copy, and the list
    // being walked is kept until the outermost raise is over.
    List& Mutable() {
        if (!list_) {
            list_ = new List();
        } else if (depth_ > 0) {
            retired_.push_back(list_);
            list_ = new List(*list_);
        }
        return *list_;
    }
    void Remove(const Handler& h) {
        if (!list_ || std::find(list_->begin(), list_->end(), h) == list_->end()) return;
        List& m = Mutable();
        for (size_t k = m.size(); k-- > 0;) {
            if (m[k] == h) {
                m.erase(m.begin() + long(k));
                return;
            }
        }
    }
    void FreeRetired() const {
        for (List* l : retired_) delete l;
        retired_.clear();
    }

    List* list_ = nullptr;
    mutable int depth_ = 0;
    mutable std::vector<List*> retired_;
};

template <class R>
class Query final : public detail::Slot {
  public:
    using Function = R (*)();

    template <auto Method, class C>
    void Provide(C* target) {
        target_ = static_cast<void*>(target);
        call_ = [](void* p) -> R { return (static_cast<C*>(p)->*Method)(); };
        owner_ = detail::OwnerOf(target);
    }
    void Provide(Function fn) {
        target_ = reinterpret_cast<void*>(fn);
        call_ = [](void* p) -> R { return reinterpret_cast<Function>(p)(); };
        owner_ = nullptr;
    }

    R Call() const { return call_ ? call_(target_) : R{}; }
    bool HasProvider() const { return call_ != nullptr; }
    void Clear() {
        target_ = nullptr;
        call_ = nullptr;
        owner_ = nullptr;
    }
    void Forget(const np::Tracked* owner) override {
        if (owner_ == owner) Clear();
    }

  private:
    void* target_ = nullptr;
    R (*call_)(void*) = nullptr;
    const np::Tracked* owner_ = nullptr;
};

} // namespace game
