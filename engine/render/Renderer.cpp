/*
 * Keeps the list of enabled renderers and paints a frame from it. Enabling a renderer appends it
 * and stores its index in slot_, so disabling can empty that place without a search. DrawFrame
 * closes the holes, sorts and draws the renderers, then runs the overlays, which are drawn even
 * when there is no camera.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace np {

float RenderContext::PixelsPerUnit(const Vec3& world) const {
    Vec3 right = camera.GetTransform().Right();
    // The second point is one unit along the camera's right, so it lies at the same depth and the
    // distance is not foreshortened. The result is 0 when either point is not in front of the
    // camera.
    Vec3 a = Project(world), b = Project(world + right);
    if (a.z <= 0 || b.z <= 0) return 0;
    return glm::length(Vec2(b) - Vec2(a));
}

float Renderer::SortDepth(const RenderContext& context) const {
    return context.Project(GetTransform().Position()).z;
}

void Renderer::OnEnabled() {
    RenderSystem::Of(Object().GetRuntime()).Add(*this);
}

void Renderer::OnDisabled() {
    RenderSystem::Of(Object().GetRuntime()).Remove(*this);
}

void RenderSystem::Add(Renderer& r) {
    if (r.slot_ >= 0) return;
    r.slot_ = int64_t(renderers_.size());
    renderers_.push_back(&r);
}

void RenderSystem::Remove(Renderer& r) {
    if (r.slot_ < 0 || size_t(r.slot_) >= renderers_.size() || renderers_[size_t(r.slot_)] != &r) return;
    renderers_[size_t(r.slot_)] = nullptr;
    r.slot_ = -1;
    // Compacts once holes are more than half: in a list of four, the third removal does it (6 >
    // 4). That spreads the cost of moving entries over many removals.
    if (++holes_ * 2 > renderers_.size()) Compact();
}

void RenderSystem::Compact() {
    if (holes_ == 0) return;
    size_t kept = 0;
    for (Renderer* r : renderers_) {
        if (!r) continue;
        r->slot_ = int64_t(kept);
        renderers_[kept++] = r;
    }
    renderers_.resize(kept);
    holes_ = 0;
}

RenderSystem& RenderSystem::Of(Runtime& runtime) {
    if (RenderSystem* s = runtime.GetSystem<RenderSystem>()) return *s;
    return runtime.AddSystem<RenderSystem>();
}

int RenderSystem::AddOverlay(std::function<void(Canvas&)> draw) {
    overlays_.push_back({nextOverlay_, std::move(draw)});
    return nextOverlay_++;
}

void RenderSystem::RemoveOverlay(int id) {
    overlays_.erase(
        std::remove_if(overlays_.begin(), overlays_.end(), [id](const Overlay& o) { return o.id == id; }),
        overlays_.end());
}

void RenderSystem::Render() {
    if (target_) DrawFrame(*target_);
}

void RenderSystem::DrawFrame(Canvas& canvas) {
    canvas.Clear(background);
    Runtime* runtime = Runtime::Current();
    Camera* camera = runtime ? Camera::Main(*runtime) : nullptr;
    if (camera) {
        // The loop below dereferences every entry, so the holes must be gone first. Drawing then
        // walks the separate items list, which renderers switched on or off meanwhile cannot
        // disturb.
        Compact();
        RenderContext context{canvas, *camera, canvas.Size()};
        struct Item {
            Renderer* renderer;
            float depth;
        };
        std::vector<Item> items;
        items.reserve(renderers_.size());
        for (Renderer* r : renderers_) items.push_back({r, r->SortDepth(context)});
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.renderer->sortingOrder != b.renderer->sortingOrder)
                return a.renderer->sortingOrder < b.renderer->sortingOrder;
            return a.depth > b.depth;
        });
        // A renderer may disable others while drawing (destruction waits for the end of the frame, so
        // every pointer here is still good): draw only those still on.
        for (const Item& item : items) {
            if (!item.renderer->IsActiveAndEnabled()) continue;
            canvas.SetSource(&item.renderer->Object());
            item.renderer->Draw(context);
        }
        canvas.SetSource(nullptr);
    }
    // Runs over a copy, so an overlay may add or remove overlays while drawing; such changes count
    // from the next frame.
    std::vector<Overlay> overlays = overlays_;
    for (const Overlay& o : overlays) {
        o.draw(canvas);
        canvas.SetSource(nullptr);
    }
}

} // namespace np
