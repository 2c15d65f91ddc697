/*
 * Binds the camera and renderer types to the names that scene data uses for them, their fields and
 * their enum values. Fields that the renderers inherit go through one helper, and each type then
 * chains its own. The strings are part of the data format: renaming one breaks scenes that use it,
 * while the C++ member can be renamed freely.
 */
#include "engine/assets/Registry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Views.h"

namespace np {

namespace {
// Every renderer's shared fields, written once for each renderer type.
template <class R>
ComponentBuilder<R>& RendererFields(ComponentBuilder<R>&& b) {
    // The members belong to Renderer, so their pointers have the types int Renderer::* and Color
    // Renderer::*. The casts turn them into pointers to members of R, and compile only when R is a
    // Renderer.
    return b.Field("sortingOrder", static_cast<int R::*>(&Renderer::sortingOrder))
        .Field("color", static_cast<Color R::*>(&Renderer::color));
}
} // namespace

void RegisterRenderComponents(ComponentRegistry& r) {
    r.Enum<CameraProjection>(
        {{"Perspective", CameraProjection::Perspective}, {"Orthographic", CameraProjection::Orthographic}});
    r.Enum<SpriteFacing>({{"Board", SpriteFacing::Board}, {"Camera", SpriteFacing::Camera}});
    r.Enum<TextAnchor>(
        {{"Center", TextAnchor::Center}, {"Left", TextAnchor::Left}, {"Right", TextAnchor::Right}});
    // The camera is registered without the shared sortingOrder and color fields.
    r.Component<Camera>("Camera")
        .Field("projection", &Camera::projection)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("referenceAspect", &Camera::referenceAspect);
    // The helper takes the builder as an rvalue and hands it back by reference, so the type's own
    // fields are chained in the same statement; a reference kept beyond it could dangle.
    RendererFields(r.Component<BackdropView>("BackdropView"))
        .Field("top", &BackdropView::top)
        .Field("bottom", &BackdropView::bottom)
        .Field("glow", &BackdropView::glow);
    RendererFields(r.Component<SpriteView>("SpriteView"))
        .Field("sprite", &SpriteView::sprite)
        .Field("size", &SpriteView::size)
        .Field("facing", &SpriteView::facing);
    RendererFields(r.Component<PolylineView>("PolylineView"))
        .Field("width", &PolylineView::width)
        .Field("useWorldSpace", &PolylineView::useWorldSpace);
    RendererFields(r.Component<TextView>("TextView"))
        .Field("text", &TextView::text)
        .Field("fontSize", &TextView::fontSize)
        .Field("bold", &TextView::bold)
        .Field("anchor", &TextView::anchor)
        .Field("outline", &TextView::outline)
        .Field("mathSigns", &TextView::mathSigns)
        .Field("maxWidth", &TextView::maxWidth);
    RendererFields(r.Component<BoxView>("BoxView"))
        .Field("center", &BoxView::center)
        .Field("size", &BoxView::size);
    // Besides its fields, this type exposes a method, Play, under a name.
    RendererFields(r.Component<ParticleBurst>("ParticleBurst"))
        .Field("count", &ParticleBurst::count)
        .Field("speed", &ParticleBurst::speed)
        .Field("lifetime", &ParticleBurst::lifetime)
        .Field("particleSize", &ParticleBurst::particleSize)
        .Field("playOnEnable", &ParticleBurst::playOnEnable)
        .Call<&ParticleBurst::Play>("Play");
}

} // namespace np
