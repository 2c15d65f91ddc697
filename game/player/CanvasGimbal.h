#pragma once
// On a world-space UI: keeps it turned the same way in the world, however its parent turns, after all
// of the frame's movement.
#include "engine/core/Component.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class CanvasGimbal : public np::Component {
  public:
    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnLateFrame() override;
};

} // namespace game
