#pragma once
// The render pass of one frame: clear to the background, draw the world-space renderers through the
// main camera, then the overlays (the UI, gizmos) in the order they were added. Runs in the frame's
// render step when the runtime is asked to render, or directly with DrawFrame().
#include "engine/render/Renderer.h"

#include <functional>
#include <vector>

namespace np {

class RenderSystem : public FrameSystem {
  public:
    Color background = Color::FromBytes(0xf4, 0xf1, 0xea);

    // The render system of the current runtime, added on first use.
    static RenderSystem& Of(Runtime& runtime);

    void SetTarget(Canvas* canvas) { target_ = canvas; }
    // Overlays draw after the world, in screen space; the returned id removes one again.
    int AddOverlay(std::function<void(Canvas&)> draw);
    void RemoveOverlay(int id);

    void DrawFrame(Canvas& canvas);
    void Render() override;

  private:
    friend class Renderer;
    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Compact();
    // Enabled ones, in enable order; one that leaves leaves a hole (so leaving costs the same however
    // many there are), closed up before drawing or once holes are half the list.
    std::vector<Renderer*> renderers_;
    size_t holes_ = 0;
    struct Overlay {
        int id;
        std::function<void(Canvas&)> draw;
    };
    std::vector<Overlay> overlays_;
    int nextOverlay_ = 1;
    Canvas* target_ = nullptr;
};

class ComponentRegistry;
// Makes the camera and the renderers loadable from scene files.
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace np
