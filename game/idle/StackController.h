#pragma once
// The stack the player carries. While the player stays in a product area the current product is
// taken every productCollectTime seconds and jumps onto the stack; while the player stays in an unload
// area the lowest carried product of that area's type is handed over every productUnloadTime seconds
// and the products above it close the gap. One timer serves both, and only a take or an unload resets
// it: leaving an area keeps what was accumulated.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "game/flow/HubTypes.h"
#include "game/idle/StackSides.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class Product;
class UnloadArea;

class StackController : public np::Component {
  public:
    float productCollectTime = 0;
    float productUnloadTime = 0;
    std::vector<np::Handle<Product>> stack; // index 0 is the bottom
    np::TransformRef stackStartPoint;
    StackSides stackSide = StackSides::Front;
    np::TransformRef frontSideStackPoint;
    np::TransformRef backSideStackPoint;
    float timer = 0;
    np::TransformRef currentProduct;
    np::TransformRef currentUnloadProduct;
    np::TransformRef currentUnloadProductParent;

    // Handlers of the hub's stacking events.
    void PlayerCanTakeProduct(bool canTake);
    void SetCurrentProduct(np::Transform* product);
    void PlayerCanUnloadProduct(bool canUnload);
    void SetCurrentUnloadProduct(ProductTypes productType, UnloadArea* parent);

    void StackProduct(np::Transform* product);
    void ReArrangeStack();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    // The anchor follows the chosen side.
    void OnDesignerArrange() override;

  private:
    float DeltaTime() const;
};

} // namespace game
