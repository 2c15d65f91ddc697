/*
 * Hands each tracked object a slot in one table, reusing freed slots before growing it, and
 * retires the slot's generation when the object dies.
 */
#include "engine/core/Handle.h"

#include <vector>

namespace np {

namespace {
struct Table {
    std::vector<detail::HandleSlot> slots{detail::HandleSlot{nullptr, 1}}; // slot 0 is the null handle
    std::vector<uint32_t> free;
    size_t live = 0;
    std::vector<void (*)(const Tracked*)> listeners;

    // Growing the vector can move its storage, so the mirrored pointer and count must be refreshed
    // after each push.
    void Publish() {
        detail::g_handleSlots = slots.data();
        detail::g_handleSlotCount = uint32_t(slots.size());
    }
};
Table& GetTable() {
    static Table t;
    return t;
}
} // namespace

Tracked::Tracked() {
    Table& t = GetTable();
    if (t.free.empty()) {
        index_ = uint32_t(t.slots.size());
        t.slots.push_back({nullptr, 1});
        t.Publish();
    } else {
        index_ = t.free.back();
        t.free.pop_back();
    }
    detail::HandleSlot& s = t.slots[index_];
    s.target = this;
    generation_ = s.generation;
    ++t.live;
}

Tracked::~Tracked() {
    Table& t = GetTable();
    // Listeners run while the slot still resolves, but the derived parts are already destroyed:
    // use the pointer for identity only.
    for (auto* listener : t.listeners) listener(this);
    detail::HandleSlot& s = t.slots[index_];
    s.target = nullptr;
    ++s.generation;
    t.free.push_back(index_);
    --t.live;
}

size_t LiveTrackedCount() {
    return GetTable().live;
}

void AddDestroyListener(void (*listener)(const Tracked*)) {
    GetTable().listeners.push_back(listener);
}

} // namespace np
