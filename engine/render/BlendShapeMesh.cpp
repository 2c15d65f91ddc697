/*
 * Keeps the base points untouched and works out the deformed ones afresh for each draw, then takes
 * them through the object's transform and fills the faces. Nothing is cached, so a changed weight,
 * offset or point shows at the next draw, at the cost of a copy of all points each time.
 */
#include "engine/render/BlendShapeMesh.h"

#include "engine/assets/Registry.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {
// Designer data may hold anything; a weight is only ever used between 0 and 100.
float HeldWeight(float w) {
    if (!(w > 0)) return 0; // NaN too
    return w > BlendShapeMesh::MAX_WEIGHT ? BlendShapeMesh::MAX_WEIGHT : w;
}
} // namespace

const RecordLayout& BlendShape::Layout() {
    static const RecordLayout layout = LayoutOf<BlendShape>()
                                           .Field("name", &BlendShape::name)
                                           .Field("weight", &BlendShape::weight)
                                           .Field("offsets", &BlendShape::offsets);
    return layout;
}

BlendShapeMesh::BlendShapeMesh() : faces(BoxFaces()) {
    auto corners = BoxCorners(Vec3(0), Vec3(1));
    points.assign(corners.begin(), corners.end());
}

// The first shape wins when names repeat. The -1 for an unknown name can go straight to
// ShapeWeight or SetShapeWeight, which both accept it.
int BlendShapeMesh::ShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].name == name) return int(i);
    return -1;
}

float BlendShapeMesh::ShapeWeight(int index) const {
    if (index < 0 || size_t(index) >= shapes.size()) return 0;
    // Limited on reading as well, since weight is a public field that can be filled without
    // SetShapeWeight.
    return HeldWeight(shapes[size_t(index)].weight);
}

void BlendShapeMesh::SetShapeWeight(int index, float weight) {
    if (index < 0 || size_t(index) >= shapes.size()) return;
    shapes[size_t(index)].weight = HeldWeight(weight);
}

std::vector<Vec3> BlendShapeMesh::DeformedPoints() const {
    std::vector<Vec3> out = points;
    for (const BlendShape& s : shapes) {
        float k = HeldWeight(s.weight) / MAX_WEIGHT;
        if (k == 0) continue;
        size_t n = std::min(out.size(), s.offsets.size());
        // A weight of 50 gives k = 0.5, so an offset of (0, 2, 0) raises its point by 1. Offsets
        // beyond the last point are ignored.
        for (size_t i = 0; i < n; ++i) out[i] += s.offsets[i] * k;
    }
    return out;
}

void BlendShapeMesh::Draw(RenderContext& ctx) {
    std::vector<Vec3> world = DeformedPoints();
    const Transform& t = GetTransform();
    for (Vec3& p : world) p = t.TransformPoint(p);
    FillFlatShaded(ctx, world, faces, color);
}

void RegisterBlendShapeComponents(ComponentRegistry& r) {
    r.Component<BlendShapeMesh>("BlendShapeMesh")
        .Field("sortingOrder", static_cast<int BlendShapeMesh::*>(&Renderer::sortingOrder))
        .Field("color", static_cast<Color BlendShapeMesh::*>(&Renderer::color))
        .Field("points", &BlendShapeMesh::points)
        .Field("faces", &BlendShapeMesh::faces)
        .Field("shapes", &BlendShapeMesh::shapes);
}

} // namespace np
