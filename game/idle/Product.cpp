/*
 * Registers the product component, with its type as a designer field.
 */
#include "game/idle/Product.h"

#include "engine/assets/Registry.h"

namespace game {

void Product::Register(np::ComponentRegistry& registry) {
    registry.Component<Product>("Product").Field("type", &Product::type);
}

} // namespace game
