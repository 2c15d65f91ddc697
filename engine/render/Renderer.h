#pragma once
// World-space renderers: components that draw their object through the main camera. The render pass
// (RenderSystem.h) draws every active and enabled renderer, sorted by `sortingOrder` and then from far
// to near, and then the screen-space overlays (the UI, gizmos).
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"

namespace np {

// What a renderer needs while it draws: the canvas, the camera and the projection of world points.
struct RenderContext {
    Canvas& canvas;
    const Camera& camera;
    Vec2 screen;

    // Screen point of a world point; z is its depth in front of the camera (behind it: z <= 0).
    Vec3 Project(const Vec3& world) const { return camera.WorldToScreen(world, screen); }
    // Pixels per world unit at a world point, across the screen.
    float PixelsPerUnit(const Vec3& world) const;
};

class Renderer : public Component {
public:
    int sortingOrder = 0; // lower draws first
    Color color = Color::White();

    // Depth in front of the camera that orders renderers of one sorting order (far first).
    virtual float SortDepth(const RenderContext& context) const;
    virtual void Draw(RenderContext& context) = 0;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class RenderSystem;
    int64_t slot_ = -1; // where it is in the render system's list while enabled
};

} // namespace np
