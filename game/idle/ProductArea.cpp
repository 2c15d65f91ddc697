/*
 * Keeps an area's list of waiting products in step with what the player takes. Arranging fills the
 * list from the parent's children. While enabled, the area listens for taken products, removes its
 * own from the list and announces the new front entry.
 */
#include "game/idle/ProductArea.h"

#include "engine/assets/Registry.h"
#include "game/flow/EventManager.h"
#include "game/idle/Product.h"

#include <algorithm>

namespace game {

void ProductArea::OnEnabled() {
    EventManager::PlayerTookProduct.Attach<&ProductArea::PlayerTookProduct>(this);
}

void ProductArea::OnDisabled() {
    EventManager::PlayerTookProduct.Detach<&ProductArea::PlayerTookProduct>(this);
}

void ProductArea::PlayerTookProduct(np::Transform* product) {
    // A destroyed entry also reads as null: an empty argument must not match it.
    if (!product) return;
    auto it = std::find_if(products.begin(), products.end(),
                           [product](const np::TransformRef& p) { return p.Get() == product; });
    // The event reaches every enabled area, so a product from another one is simply not found
    // here.
    if (it == products.end()) return;
    products.erase(it);
    // An area that has just been emptied announces nothing.
    if (!products.empty()) EventManager::SetCurrentProduct.Raise(products.front().Get());
}

void ProductArea::OnDesignerArrange() {
    // Cleared first, so arranging again makes no duplicates, and an area without a parent ends up
    // empty.
    products.clear();
    np::Transform* parent = productsParent.Get();
    if (!parent) return;
    for (np::Transform* child : parent->Children()) {
        products.push_back(np::TransformRef{np::Handle<np::SceneObject>(&child->Object())});
        if (Product* p = child->Object().GetComponent<Product>()) p->type = type;
    }
}

void ProductArea::Register(np::ComponentRegistry& registry) {
    registry.Component<ProductArea>("ProductArea")
        .Field("type", &ProductArea::type)
        .Field("productsParent", &ProductArea::productsParent)
        .Field("products", &ProductArea::products);
}

} // namespace game
