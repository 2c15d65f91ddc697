#pragma once
// DrawStopPos, on a route's stop area (shown where the finger lifted): a press on it continues the
// same path from its last point.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class DrawManager;

class DrawStopPos : public np::Component {
  public:
    np::Handle<DrawManager> _drawManager;

    void OnPointerPressed() override;

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
