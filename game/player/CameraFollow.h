#pragma once
// On the camera: finds the object tagged "Player" at the first frame and keeps the camera's height
// above it and distance behind it exactly as they were then, while the camera's x glides after it.
// The height and distance are set late in the frame, after the player has moved.
#include "engine/assets/References.h"
#include "engine/core/Component.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class CameraFollow : public np::Component {
  public:
    np::TransformRef target;
    float zOffset = 0;
    float yOffset = 0;
    float lerpSpeed = 3;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;
};

} // namespace game
