/*
 * Keeps a shared list of enabled areas, which GetArea walks to ask each for its size.
 */
#include "game/player/ClampedArea.h"

#include "engine/assets/Registry.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace game {

np::Vec2 ClampedArea::AreaEvent::operator()() const {
    np::Vec2 last{0};
    // Iterates a copy, so changes to the list cannot invalidate the loop.
    const std::vector<ClampedArea*> snapshot = areas_;
    for (const ClampedArea* a : snapshot) last = a->GetSize();
    return last;
}

np::Vec2 ClampedArea::GetSize() const {
    const np::Vec3 s = GetTransform().LocalScale();
    // A local scale of 2 gives a half extent of 10.
    return {s.x * 0.5f * 10, s.z * 0.5f * 10};
}

void ClampedArea::OnEnabled() {
    GetArea.areas_.push_back(this);
}

void ClampedArea::OnDisabled() {
    auto& list = GetArea.areas_;
    auto it = std::find(list.rbegin(), list.rend(), this);
    // Converts the reverse iterator to a forward one at the same element.
    if (it != list.rend()) list.erase(std::next(it).base());
}

void ClampedArea::Register(np::ComponentRegistry& r) {
    r.Component<ClampedArea>("ClampedArea");
}

} // namespace game
