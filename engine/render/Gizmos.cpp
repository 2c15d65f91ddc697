#include "engine/render/Gizmos.h"

#include "engine/render/FlatShading.h"
#include "engine/render/RenderSystem.h"

namespace np {

namespace {
// Marks that the overlay is on a runtime's render pass; it takes no part in the frame otherwise.
class GizmoOverlay : public FrameSystem {};
} // namespace

void GizmoPainter::SolidCube(const Vec3& center, const Vec3& size) {
    auto corners = BoxCorners(center, size);
    FillFlatShaded(*context_, std::vector<Vec3>(corners.begin(), corners.end()), BoxFaces(), color);
}

void GizmoSource::OnEnabled() {
    Runtime& runtime = Object().GetRuntime();
    if (runtime.GetSystem<GizmoOverlay>()) return;
    runtime.AddSystem<GizmoOverlay>();
    Runtime* rt = &runtime; // the render pass belongs to the runtime, so it never outlives it
    RenderSystem::Of(runtime).AddOverlay([rt](Canvas& canvas) { DrawGizmoPass(*rt, canvas); });
}

void DrawGizmoPass(Runtime& runtime, Canvas& canvas) {
    if (!runtime.designerMode) return;
    Camera* camera = Camera::Main(runtime);
    if (!camera) return;
    RenderContext context{canvas, *camera, canvas.Size()};
    // A source's drawing may switch other sources off: ask only those still on.
    for (GizmoSource* source : runtime.FindComponents<GizmoSource>()) {
        if (!source->IsActiveAndEnabled()) continue;
        GizmoPainter painter(context);
        source->DrawGizmos(painter);
    }
}

} // namespace np
