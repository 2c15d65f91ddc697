#pragma once
// A product that the player can carry: it only says what kind it is. Its ProductArea writes the type
// when the designer arranges the area.
#include "engine/core/Component.h"
#include "game/flow/HubTypes.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class Product : public np::Component {
  public:
    ProductTypes type = ProductTypes::Type_1;

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
