#pragma once
// AppearMotion makes a panel or a card arrive instead of blinking into view: each time its object is
// shown, it grows from `fromScale` and slides in from `fromOffset` (reference pixels from where its
// ScreenRect puts it) to its place, over `duration` seconds of real time, so it plays while the game is
// paused too. It changes only how the object looks on the way, never whether or when it is shown.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class AppearMotion : public np::Component {
  public:
    float fromScale = 0.85f;
    np::Vec2 fromOffset{0, 0};
    float duration = 0.35f;
    float delay = 0;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    void Rest();
    bool restKnown_ = false;
    np::Vec3 restScale_{1};
    np::Vec2 restPosition_{0};
    np::Tween grow_, slide_;
};

} // namespace game
