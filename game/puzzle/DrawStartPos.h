#pragma once
// DrawStartPos, on a route's start pad: the first press starts the route's drawing, every later press
// empties the path and starts again. Every press ends the mover's idle pulse, even after the win.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class DrawManager;

class DrawStartPos : public np::Component {
  public:
    np::Handle<DrawManager> _drawManager;
    bool _isSelected = false;

    void OnPointerPressed() override;

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
