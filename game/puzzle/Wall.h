#pragma once
// Wall: marks a trigger volume as a wall; MoverCollider knocks a mover back from it.
#include "engine/core/Component.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class Wall : public np::Component {
  public:
    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
