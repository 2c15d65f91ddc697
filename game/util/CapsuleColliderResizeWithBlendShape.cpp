/*
 * Drives a capsule from three directions that all end in SetData: the blend of each physics step,
 * a preview of one listed point, and that same preview on the first frame when the flag is set.
 * Once a mesh is bound and a bracket is found, the next physics step overwrites whatever a preview
 * showed. SetData and AddRecentData look the collider up on each call and do nothing when there is
 * none.
 */
#include "game/util/CapsuleColliderResizeWithBlendShape.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "game/util/BlendShapeBracket.h"

namespace game {

using Self = CapsuleColliderResizeWithBlendShape;

Self::Data::Data(np::Vec3 center_, float radius_, float height_)
    : center(center_), radius(radius_), height(height_) {}

const np::RecordLayout& Self::Data::Layout() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const np::RecordLayout layout = np::LayoutOf<Data>()
                                               .Field("percentage", &Data::percentage)
                                               .Field("center", &Data::center)
                                               .Field("radius", &Data::radius)
                                               .Field("height", &Data::height);
    return layout;
}

void Self::OnCreated() {
    // An existing capsule is kept with its settings; only a missing one is added.
    if (!GetComponent<np::CapsuleCollider>()) Object().AddComponent<np::CapsuleCollider>();
}

void Self::SetData(const Data& data) {
    np::CapsuleCollider* capsule = GetComponent<np::CapsuleCollider>();
    if (!capsule) return;
    capsule->center = data.center;
    capsule->radius = data.radius;
    capsule->height = data.height;
}

void Self::PreviewData(int32_t index) {
    if (index < 0 || size_t(index) >= spectrum.size()) {
        np::Log::Error("Out of range!");
        return;
    }
    SetData(spectrum[size_t(index)]);
}

void Self::AddRecentData() {
    np::CapsuleCollider* capsule = GetComponent<np::CapsuleCollider>();
    if (!capsule) return;
    spectrum.push_back(Data(capsule->center, capsule->radius, capsule->height));
}

void Self::OnFirstFrame() {
    if (!spectrum.empty() && setFirstDataAtStart) PreviewData(0);
}

void Self::OnPhysicsStep() {
    np::BlendShapeMesh* mesh = sMRenderer.Get();
    if (!mesh) return;
    SpectrumBracket b;
    // On failure the capsule keeps the shape it had, since SetData is not reached.
    if (!FindSpectrumBracket(spectrum, mesh->ShapeWeight(0), b)) return;
    const Data& lo = spectrum[b.lower];
    const Data& hi = spectrum[b.upper];
    np::Vec3 center;
    for (int i = 0; i < 3; ++i) center[i] = Interpolate(lo.center[i], hi.center[i], b);
    // Past the end of the list both brackets meet: with points at 0 and 50 and a weight of 80,
    // `lower` and `upper` are both the point at 50, `diff` is 0 and its centre, radius and height
    // are used unblended.
    SetData(Data(center, Interpolate(lo.radius, hi.radius, b), Interpolate(lo.height, hi.height, b)));
}

void Self::Register(np::ComponentRegistry& r) {
    r.Component<Self>("CapsuleColliderResizeWithBlendShape")
        .Field("spectrum", &Self::spectrum)
        .Field("sMRenderer", &Self::sMRenderer)
        .Field("setFirstDataAtStart", &Self::setFirstDataAtStart)
        .Call<&Self::PreviewData>("PreviewData")
        .Call<&Self::AddRecentData>("AddRecentData");
}

} // namespace game
