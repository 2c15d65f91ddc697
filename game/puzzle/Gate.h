#pragma once
// Gate: a trigger on the board that changes the number of every mover entering it (the arithmetic is
// MoverCollider's), shows its operation and operand on a label and bounces that label on each entry.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Views.h"
#include "game/puzzle/PuzzleTypes.h"

#include <string>

namespace np {
class ComponentRegistry;
}

namespace game {

class Gate : public np::Component {
  public:
    np::Handle<np::TextView> gateValueText;
    int32_t gateValue = 0;
    Transactions transaction = Transactions::ADD;
    np::Handle<np::SpriteView> gateImage;

    // "+5", "-3", "x2", "÷2"; a negative operand keeps its own minus ("+-3").
    static std::string LabelText(Transactions transaction, int32_t gateValue);

    void SetStartValue();
    void GateBounce();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;
};

} // namespace game
