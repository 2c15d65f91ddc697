#pragma once
// Draws an on-screen joystick (engine/input/OnScreenJoystick.h) on the same object, over the world and
// the UI: the pad as a disc and the handle as a smaller disc where the stick is held. The input module
// cannot draw, so the drawing lives here, beside the other screen-space overlays.
//
//   OnScreenJoystickView            the drawing; nothing is drawn while the pad has no area
//   RegisterJoystickComponents(r)   the joystick and its view, for scene files
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace np {

class Canvas;
class ComponentRegistry;

class OnScreenJoystickView : public Component {
  public:
    Color padColor{0, 0, 0, 0.25f};
    Color handleColor{1, 1, 1, 0.8f};
    // The handle's radius, in pad radii.
    float handleSize = 0.4f;

    void Draw(Canvas& canvas) const;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    int overlay_ = 0;
};

void RegisterJoystickComponents(ComponentRegistry& registry);

} // namespace np
