#include "game/flow/Event.h"

namespace game::detail {

namespace {
// Constant-initialised, so slots constructed during static initialisation can link in safely.
Slot* g_slots = nullptr;

void ForgetDestroyed(const np::Tracked* owner) {
    ForgetEverywhere(owner);
}

struct ListenOnce {
    ListenOnce() { np::AddDestroyListener(&ForgetDestroyed); }
};
} // namespace

Slot::Slot() {
    static ListenOnce listening;
    next_ = g_slots;
    if (g_slots) g_slots->prev_ = this;
    g_slots = this;
}

Slot::~Slot() {
    if (prev_)
        prev_->next_ = next_;
    else
        g_slots = next_;
    if (next_) next_->prev_ = prev_;
}

void ForgetEverywhere(const np::Tracked* owner) {
    for (Slot* s = g_slots; s; s = s->next_) s->Forget(owner);
}

} // namespace game::detail
