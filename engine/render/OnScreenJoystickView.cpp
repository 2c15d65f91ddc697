/*
 * Ties the joystick's picture to the view's enabled state: enabling adds a callback to the render
 * system's overlays and disabling removes it. The callback looks up the joystick and its area at
 * each draw, so the picture follows changes without being told.
 */
#include "engine/render/OnScreenJoystickView.h"

#include "engine/assets/Registry.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

namespace np {

void OnScreenJoystickView::Draw(Canvas& canvas) const {
    const OnScreenJoystick* joystick = GetComponent<OnScreenJoystick>();
    JoystickArea area;
    if (!joystick || !joystick->IsActiveAndEnabled() || !joystick->FindArea(area)) return;
    canvas.SetSource(&Object());
    canvas.FillCircle(area.centre, area.radius, padColor);
    // A NaN, infinite or negative size becomes 0 instead of reaching the canvas. With a pad radius
    // of 50 and a size of 0.4 the handle's radius is 20.
    const float size = std::isfinite(handleSize) ? std::max(handleSize, 0.0f) : 0.0f;
    canvas.FillCircle(area.centre + joystick->HandleOffset() * area.radius, area.radius * size, handleColor);
}

void OnScreenJoystickView::OnEnabled() {
    // The overlay outlives nothing: it is removed when the view is disabled, which comes before its end.
    overlay_ = RenderSystem::Of(Object().GetRuntime()).AddOverlay([this](Canvas& canvas) { Draw(canvas); });
}

void OnScreenJoystickView::OnDisabled() {
    if (overlay_ != 0) RenderSystem::Of(Object().GetRuntime()).RemoveOverlay(overlay_);
    // Zero marks that no overlay is held; the render system's ids start at 1.
    overlay_ = 0;
}

void RegisterJoystickComponents(ComponentRegistry& r) {
    r.Component<OnScreenJoystick>("OnScreenJoystick")
        .Field("handleRange", &OnScreenJoystick::handleRange)
        .Field("deadZone", &OnScreenJoystick::deadZone)
        .Field("snapX", &OnScreenJoystick::snapX)
        .Field("snapY", &OnScreenJoystick::snapY);
    r.Component<OnScreenJoystickView>("OnScreenJoystickView")
        .Field("padColor", &OnScreenJoystickView::padColor)
        .Field("handleColor", &OnScreenJoystickView::handleColor)
        .Field("handleSize", &OnScreenJoystickView::handleSize);
}

} // namespace np
