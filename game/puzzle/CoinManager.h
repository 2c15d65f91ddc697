#pragma once
// CoinManager puts every coin of the level back at the start of each run. It knows the coins that lie
// beneath it and are active at its first frame; a coin hidden from the start stays out of play.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class CoinManager : public np::Component {
  public:
    std::vector<np::Handle<np::SceneObject>> coinList;

    void StarDrawActionFunc();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
};

} // namespace game
