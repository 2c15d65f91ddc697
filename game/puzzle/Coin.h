#pragma once
// Coin: a pickup on the board. Collecting it hides `objectParent` (the coin's own object or an
// ancestor), which takes its trigger out of play until the coin manager puts it back.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class Coin : public np::Component {
  public:
    np::Handle<np::SceneObject> objectParent;

    void SetVisiable();

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
