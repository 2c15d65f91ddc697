#pragma once
// LoopMotion keeps a decoration alive while it is shown: it turns the UIImage on its object at
// `turnSpeed` degrees a second and breathes, growing and shrinking by `breathe` of its size once every
// `period` seconds. Real time, so a paused game's panels move too.
#include "engine/core/Component.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class LoopMotion : public np::Component {
  public:
    float turnSpeed = 0;
    float breathe = 0;
    float period = 1.6f;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

  private:
    float time_ = 0;
};

} // namespace game
