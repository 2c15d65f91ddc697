#pragma once
// Helpers on transforms.
#include "engine/core/Transform.h"

#include <vector>

namespace game {

class TransformExtention {
  public:
    // The direct children, in child order.
    static std::vector<np::Transform*> GetChildren(np::Transform& trans);
};

} // namespace game
