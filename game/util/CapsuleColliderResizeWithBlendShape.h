#pragma once
// Keeps the capsule collider of its object in step with a deforming mesh: every physics step it reads
// the weight of the mesh's first blend shape and sets the capsule's centre, radius and height to the
// interpolation
// between the two data points of `spectrum` that enclose it (BlendShapeBracket.h says how, and what
// happens with lists that do not enclose it). A capsule collider is required on the object: one is
// added when there is none.
#include "engine/assets/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/render/BlendShapeMesh.h"

#include <cstdint>
#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class CapsuleColliderResizeWithBlendShape : public np::Component {
  public:
    struct Data {
        int32_t percentage = 0; // the blend-shape weight at which this shape applies
        np::Vec3 center{0};
        float radius = 0.5f;
        float height = 2;

        explicit Data(np::Vec3 center = np::Vec3(0), float radius = 0.5f, float height = 2);
        static const np::RecordLayout& Layout();
    };

    std::vector<Data> spectrum;
    np::Handle<np::BlendShapeMesh> sMRenderer;
    bool setFirstDataAtStart = false;

    // Writes the shape of `data` to the capsule (its percentage is not used).
    void SetData(const Data& data);
    // Shows the point at `index` on the capsule; "Out of range!" in the log for an index outside the list.
    void PreviewData(int32_t index);
    // Appends the capsule as it is now as a new point at percentage 0.
    void AddRecentData();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
};

} // namespace game
