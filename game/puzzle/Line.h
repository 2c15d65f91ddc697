#pragma once
// Line is one route's drawn path. The points live in its polyline renderer; a point is taken only
// when it lies farther than the spacing from the last one (1.0 for the player's paths, 0.1 for the
// tutorial hand's), which keeps the path short for the mover that follows it. The mover reads
// `pathList`, which GetPathPositon refills in place, so it never needs a copy of its own.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/render/Views.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class Line : public np::Component {
  public:
    static constexpr float PLAY_SPACING = 1.0f;
    static constexpr float TUTORIAL_SPACING = 0.1f;

    np::Handle<np::PolylineView> _renderer;
    std::vector<np::Vec3> pathList;

    void SetPosition(const np::Vec3& pos);
    bool CanAppend(const np::Vec3& pos) const;
    void TutorialSetPos(const np::Vec3& pos);
    bool TutorialCanAppend(const np::Vec3& pos) const;
    void LineRemove();
    int GetPathCount() const;
    std::vector<np::Vec3>& GetPathPositon();

    static void Register(np::ComponentRegistry& registry);

  private:
    bool FarEnough(const np::Vec3& pos, float spacing) const;
    void Append(const np::Vec3& pos);
};

} // namespace game
