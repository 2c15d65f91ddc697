/*
 * Registers two enums and eight classes of the stacking and shop code with the registry it is
 * given. The enums are spelled out here, while each class lists its own fields in its static
 * Register.
 */
#include "game/idle/Registration.h"

#include "engine/assets/Registry.h"
#include "game/flow/HubTypes.h"
#include "game/idle/DeliveryProgress.h"
#include "game/idle/MoneyPanelUI.h"
#include "game/idle/PriceHolder.h"
#include "game/idle/Product.h"
#include "game/idle/ProductArea.h"
#include "game/idle/StackController.h"
#include "game/idle/StackSides.h"
#include "game/idle/UnloadArea.h"
#include "game/idle/UpgradeButton.h"

namespace game {

void RegisterIdleComponents(np::ComponentRegistry& registry) {
    // The names are paired with enumerators by hand, so a new product type needs a pair here too.
    registry.Enum<ProductTypes>({{"Type_1", ProductTypes::Type_1},
                                 {"Type_2", ProductTypes::Type_2},
                                 {"Type_3", ProductTypes::Type_3}});
    registry.Enum<StackSides>({{"Front", StackSides::Front}, {"Back", StackSides::Back}});
    Product::Register(registry);
    ProductArea::Register(registry);
    StackController::Register(registry);
    UnloadArea::Register(registry);
    PriceHolder::Register(registry);
    UpgradeButton::Register(registry);
    DeliveryProgress::Register(registry);
    MoneyPanelUI::Register(registry);
}

} // namespace game
