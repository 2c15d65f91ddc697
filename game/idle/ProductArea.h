#pragma once
// A place where products wait to be taken. The products are the direct children of productsParent,
// gathered into `products` when the designer arranges the area; the first entry is the next one the
// player's stack takes. When the stack has taken one of them, the area names its next product.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "game/flow/HubTypes.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class ProductArea : public np::Component {
  public:
    ProductTypes type = ProductTypes::Type_1;
    np::TransformRef productsParent;
    std::vector<np::TransformRef> products;

    // Handler of EventManager::PlayerTookProduct.
    void PlayerTookProduct(np::Transform* product);

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    // The products list follows the children of productsParent, each typed as the area.
    void OnDesignerArrange() override;
};

} // namespace game
