/*
 * Blends a box collider's centre and size from a blend-shape weight: each physics step reads the
 * weight of shape 0, has FindSpectrumBracket pick two entries of `spectrum`, interpolates between
 * them and passes the result to SetData. PreviewData and the optional first-frame setup write
 * through SetData too, while AddRecentData goes the other way, from the box into the list.
 */
#include "game/util/BoxColliderResizeWithBlendShape.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "game/util/BlendShapeBracket.h"

namespace game {

using Self = BoxColliderResizeWithBlendShape;

Self::Data::Data(np::Vec3 center_, np::Vec3 size_) : center(center_), size(size_) {}

const np::RecordLayout& Self::Data::Layout() {
    static const np::RecordLayout layout = np::LayoutOf<Data>()
                                               .Field("percentage", &Data::percentage)
                                               .Field("center", &Data::center)
                                               .Field("size", &Data::size);
    return layout;
}

void Self::OnCreated() {
    if (!GetComponent<np::BoxCollider>()) Object().AddComponent<np::BoxCollider>();
}

void Self::SetData(const Data& data) {
    np::BoxCollider* box = GetComponent<np::BoxCollider>();
    if (!box) return;
    box->center = data.center;
    box->size = data.size;
}

void Self::PreviewData(int32_t index) {
    if (index < 0 || size_t(index) >= spectrum.size()) {
        np::Log::Error("Out of range!");
        return;
    }
    SetData(spectrum[size_t(index)]);
}

void Self::AddRecentData() {
    np::BoxCollider* box = GetComponent<np::BoxCollider>();
    if (!box) return;
    spectrum.push_back(Data(box->center, box->size));
}

void Self::OnFirstFrame() {
    // Testing for an empty list first keeps PreviewData from logging an error. Index 0 is the
    // first entry in list order, whatever its percentage.
    if (!spectrum.empty() && setFirstDataAtStart) PreviewData(0);
}

void Self::OnPhysicsStep() {
    np::BlendShapeMesh* mesh = sMRenderer.Get();
    if (!mesh) return;
    SpectrumBracket b;
    // The bracket's indices may be used only after success: on an empty list they would still be 0
    // and point at nothing.
    if (!FindSpectrumBracket(spectrum, mesh->ShapeWeight(0), b)) return;
    const Data& lo = spectrum[b.lower];
    const Data& hi = spectrum[b.upper];
    np::Vec3 center, size;
    // Truncation only chooses the bracket; the fraction still counts in `t`. With points at 0 and
    // 100, sizes 1 and 3 and a weight of 25.5, `diff` is 100, `t` is 25.5 and the size is 1 + 2 /
    // 100 * 25.5 = 1.51.
    for (int i = 0; i < 3; ++i) {
        center[i] = Interpolate(lo.center[i], hi.center[i], b);
        size[i] = Interpolate(lo.size[i], hi.size[i], b);
    }
    SetData(Data(center, size));
}

void Self::Register(np::ComponentRegistry& r) {
    r.Component<Self>("BoxColliderResizeWithBlendShape")
        .Field("spectrum", &Self::spectrum)
        .Field("sMRenderer", &Self::sMRenderer)
        .Field("setFirstDataAtStart", &Self::setFirstDataAtStart)
        .Call<&Self::PreviewData>("PreviewData")
        .Call<&Self::AddRecentData>("AddRecentData");
}

} // namespace game
