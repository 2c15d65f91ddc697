/*
 * Registers the Wall component under the name "Wall".
 */
#include "game/puzzle/Wall.h"

#include "engine/assets/Registry.h"

namespace game {

void Wall::Register(np::ComponentRegistry& registry) {
    registry.Component<Wall>("Wall");
}

} // namespace game
