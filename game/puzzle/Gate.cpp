/*
 * Shows a gate's operation and number as a label with a matching sprite, and bounces the label on
 * request. It changes no mover's value itself.
 */
#include "game/puzzle/Gate.h"

#include "engine/assets/Registry.h"
#include "engine/tween/Tween.h"
#include "game/puzzle/DevGameManager.h"

namespace game {

// DEC with 3 gives "-3" and MUL with 2 gives "x2"; a transaction without a case of its own gets a
// plus.
std::string Gate::LabelText(Transactions transaction, int32_t gateValue) {
    const char* sign = "+";
    switch (transaction) {
    case Transactions::DEC:
        sign = "-";
        break;
    case Transactions::MUL:
        sign = "x";
        break;
    case Transactions::DIV:
        // The two bytes are the sign's UTF-8 form, written as escapes so the source file's
        // encoding does not matter.
        sign = "\xC3\xB7";
        break; // U+00F7
    default:
        break;
    }
    return sign + std::to_string(gateValue);
}

void Gate::OnFirstFrame() {
    SetStartValue();
    if (np::SpriteView* image = gateImage.Get())
        if (const DevGameManager* dev = DevGameManager::ins.Get())
            image->sprite = dev->GetGateSprite(transaction);
}

void Gate::SetStartValue() {
    if (np::TextView* label = gateValueText.Get()) label->text = LabelText(transaction, gateValue);
}

void Gate::GateBounce() {
    np::TextView* label = gateValueText.Get();
    if (!label) return;
    // Two loops take the label out to 1.4 and back, so it ends at the size it started with.
    np::tween::Scale(label->GetTransform(), 1.4f, 0.2f).WithLoops(2, np::LoopType::BackAndForth);
}

void Gate::Register(np::ComponentRegistry& registry) {
    registry.Component<Gate>("Gate")
        .Field("gateValueText", &Gate::gateValueText)
        .Field("gateValue", &Gate::gateValue)
        .Field("transaction", &Gate::transaction)
        .Field("gateImage", &Gate::gateImage)
        .Call<&Gate::SetStartValue>("SetStartValue")
        .Call<&Gate::GateBounce>("GateBounce");
}

} // namespace game
