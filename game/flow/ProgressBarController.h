#pragma once
// ProgressBarController measures how far the player (the object tagged "Player") has come towards the
// finish line (tagged "FinishLine") and publishes the fraction every frame through the hub's
// ChangeProgressBarFillAmount. The line's position is taken once, at the first frame; the player's
// every frame, so sideways movement counts too.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class ProgressBarController : public np::Component {
  public:
    np::TransformRef playerTransform;
    np::TransformRef endLineTransform;
    np::Vec3 endLinePosition{0, 0, 0};
    float fullDistance = 0;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

} // namespace game
