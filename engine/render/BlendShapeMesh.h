#pragma once
// A deformable mesh: a base shape of points and faces, and named blend shapes that move its points.
// Each shape holds, per point, the offset it adds at full weight; its weight runs from 0 (no effect) to
// 100 (the whole offset), and the shapes add up. Drawn flat-shaded (FlatShading.h) in the object's space.
//
//   ShapeCount() / ShapeIndex(name)           the shapes, and one by its name (-1 when there is none)
//   ShapeWeight(index)                        0 to 100; 0 for an index outside the shapes
//   SetShapeWeight(index, weight)             held to 0..100 (NaN as 0); outside the shapes: ignored
//   DeformedPoints()                          the points as the weights place them, in the object's space
//
// The default mesh is a unit cube (corners as in BoxCorners), so a designer only writes the offsets.
// A shape with fewer offsets than the mesh has points moves only the points it names.
#include "engine/render/FlatShading.h"

#include <string>
#include <string_view>
#include <vector>

namespace np {

class RecordLayout;

struct BlendShape {
    std::string name;
    float weight = 0;
    std::vector<Vec3> offsets; // per point, at weight 100

    static const RecordLayout& Layout();
};

class BlendShapeMesh : public Renderer {
  public:
    static constexpr float MAX_WEIGHT = 100;

    std::vector<Vec3> points;
    std::vector<Face> faces;
    std::vector<BlendShape> shapes;

    BlendShapeMesh();

    int ShapeCount() const { return int(shapes.size()); }
    int ShapeIndex(std::string_view name) const;
    float ShapeWeight(int index) const;
    void SetShapeWeight(int index, float weight);
    std::vector<Vec3> DeformedPoints() const;

    void Draw(RenderContext& context) override;
};

class ComponentRegistry;
// Makes the blend-shape mesh loadable from scene files.
void RegisterBlendShapeComponents(ComponentRegistry& registry);

} // namespace np
