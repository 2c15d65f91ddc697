#pragma once
// Designer gizmos: marks that a component draws over the world in designer mode (Runtime::designerMode)
// and never in normal play. A component that wants marks derives from GizmoSource; the first one that
// is enabled in a runtime puts the gizmo overlay on that runtime's render pass, which from then on asks
// every active, enabled source to draw, in creation order, through the main camera.
//
//   GizmoSource::DrawGizmos(painter)   what a source draws
//   GizmoPainter::color                the colour of what follows
//   GizmoPainter::SolidCube(c, size)   a flat-shaded, axis-aligned box centred on a world point
//   DrawGizmoPass(runtime, canvas)     the overlay's pass (designer mode only), for tests and tools
#include "engine/render/Renderer.h"

namespace np {

class GizmoPainter {
  public:
    explicit GizmoPainter(RenderContext& context) : context_(&context) {}
    Color color = Color::White();
    void SolidCube(const Vec3& center, const Vec3& size);

  private:
    RenderContext* context_;
};

class GizmoSource : public Component {
  public:
    virtual void DrawGizmos(GizmoPainter& painter) = 0;

  protected:
    // Puts the overlay on the render pass; a source that overrides this calls it too.
    void OnEnabled() override;
};

// Draws every source's gizmos when the runtime is in designer mode and has a main camera; else nothing.
void DrawGizmoPass(Runtime& runtime, Canvas& canvas);

} // namespace np
