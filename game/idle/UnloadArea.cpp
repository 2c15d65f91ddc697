/*
 * Receives products, hangs each under stackParent and tweens it to the top of the column. The size
 * of _stack is both the next slot and the delivered count that DeliveryProgress reads.
 */
#include "game/idle/UnloadArea.h"

#include "engine/assets/Registry.h"
#include "engine/tween/Tween.h"
#include "game/idle/Product.h"

namespace game {

void UnloadArea::StackProduct(np::Transform* product) {
    if (!product) return;
    np::Transform* foot = stackParent.Get();
    // Taken before the push: with three products here, the fourth lands three units above the
    // foot.
    const float n = float(_stack.size());
    product->SetParent(foot, true);
    // In world space, so the column goes straight up however the foot is turned.
    const np::Vec3 base = foot ? foot->Position() : np::Vec3(0);
    np::tween::Jump(*product, base + np::Vec3(0, n, 0), 2, 1, 1);
    _stack.push_back(np::Handle<Product>(product->Object().GetComponent<Product>()));
    np::tween::RotateLocal(*product, np::Vec3(0), 1);
}

void UnloadArea::Register(np::ComponentRegistry& registry) {
    registry.Component<UnloadArea>("UnloadArea")
        .Field("productType", &UnloadArea::productType)
        .Field("stackParent", &UnloadArea::stackParent)
        .Field("_stack", &UnloadArea::_stack);
}

} // namespace game
