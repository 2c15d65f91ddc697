#pragma once
// A ground area that can tell its size: its half extents along x and z, one unit of local scale being
// 10 world units. Enabled areas answer the class-wide GetArea, which calls each in the order they were
// enabled and yields the last one's answer.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class ClampedArea : public np::Component {
  public:
    // A multicast call that answers a 2D vector: the last registered area's answer, or (0, 0) with none.
    class AreaEvent {
      public:
        np::Vec2 operator()() const;
        bool Empty() const { return areas_.empty(); }
        size_t Count() const { return areas_.size(); }

      private:
        friend class ClampedArea;
        // Areas remove themselves when disabled, which always comes before their destruction.
        std::vector<ClampedArea*> areas_;
    };
    static inline AreaEvent GetArea;

    np::Vec2 GetSize() const;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace game
