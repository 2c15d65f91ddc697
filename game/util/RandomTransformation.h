#pragma once
// Gives its object a random position, rotation and scale each time it is enabled. Each block runs only
// when its flag is set; the draws happen in the order x, y, z of position, then rotation, then scale.
// A range is (minimum, maximum), both ends possible.
#include "engine/assets/Fields.h"
#include "engine/core/Runtime.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class RandomTransformation : public np::Component {
  public:
    bool randomMove = false;
    bool isAdditionalMove = false;
    bool isLocalMove = false;
    np::FloatPair xRange{0, 0};
    np::FloatPair yRange{0, 0};
    np::FloatPair zRange{0, 0};

    bool randomRotate = false;
    bool isAdditionalRotate = false;
    bool isLocalRotate = false;
    np::FloatPair xRotateRange{0, 0};
    np::FloatPair yRotateRange{0, 0};
    np::FloatPair zRotateRange{0, 0};

    bool randomScale = false;
    bool isAdditionalScale = false;
    np::FloatPair xScaleRange{1, 1};
    np::FloatPair yScaleRange{1, 1};
    np::FloatPair zScaleRange{1, 1};

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
};

} // namespace game
