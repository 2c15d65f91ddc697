#pragma once
// A place where carried products of one type are dropped: each arrives with a jump onto a column that
// rises one world unit per product above stackParent, and stays there.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "game/flow/HubTypes.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class Product;

class UnloadArea : public np::Component {
  public:
    ProductTypes productType = ProductTypes::Type_1;
    np::TransformRef stackParent;
    std::vector<np::Handle<Product>> _stack;

    void StackProduct(np::Transform* product);

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
