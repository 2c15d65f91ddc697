#pragma once
// DrawEndPos, on a route's end pad: a finger that enters it while drawing this route ends the drawing
// there. Crossing another route's end pad does nothing.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class DrawManager;

class DrawEndPos : public np::Component {
  public:
    np::Handle<DrawManager> _drawManager;

    void OnPointerEntered() override;

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
