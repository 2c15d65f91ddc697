#pragma once
// On the camera: follows a designer-chosen target on all three axes with eased moves, keeping the
// offset that the designer placed at the first frame.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class CameraFollowTween : public np::Component {
  public:
    np::TransformRef target;
    float lerpSpeed = 3; // seconds of each follow move
    np::Ease ease = np::Ease::Default;
    float xOffset = 0;
    float yOffset = 0;
    float zOffset = 0;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    np::Tween follow_;
};

} // namespace game
