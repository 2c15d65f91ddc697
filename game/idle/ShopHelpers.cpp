// What a stacking level shows of its progress and its money: DeliveryProgress and MoneyPanelUI.
#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameData.h"
#include "game/idle/DeliveryProgress.h"
#include "game/idle/MoneyPanelUI.h"
#include "game/idle/ProductArea.h"
#include "game/idle/UnloadArea.h"

#include <string>

namespace game {

namespace {
// Sums the stack sizes of the unload areas found at this moment, so the count is recomputed on
// each call.
int32_t Delivered(const np::Runtime& rt) {
    int32_t n = 0;
    for (const UnloadArea* area : rt.FindComponents<UnloadArea>()) n += int32_t(area->_stack.size());
    return n;
}
} // namespace

void DeliveryProgress::OnFirstFrame() {
    const np::Runtime& rt = Object().GetRuntime();
    total = Delivered(rt);
    // The goal is set once, at the first frame: 2 products already unloaded and 6 waiting make 8.
    for (const ProductArea* area : rt.FindComponents<ProductArea>()) total += int32_t(area->products.size());
    // No count can be -1, so the first OnFrame raises the event even when nothing is delivered.
    delivered = -1;
}

void DeliveryProgress::OnFrame() {
    const int32_t now = Delivered(Object().GetRuntime());
    if (now == delivered) return;
    delivered = now;
    // With 2 of 8 delivered the bar gets 0.25. An empty level gets 0 instead of a division by
    // zero.
    EventManager::ChangeProgressBarFillAmount.Raise(total > 0 ? float(now) / float(total) : 0.0f);
}

void DeliveryProgress::Register(np::ComponentRegistry& registry) {
    registry.Component<DeliveryProgress>("DeliveryProgress")
        .Field("total", &DeliveryProgress::total)
        .Field("delivered", &DeliveryProgress::delivered);
}

void MoneyPanelUI::OnFrame() {
    const GameData* data = gameData.Get();
    np::TextLabel* label = moneyText.Get();
    // Written every frame, so a change of money needs no event to show.
    if (data && label) label->text = std::to_string(data->totalMoneyAmount);
}

void MoneyPanelUI::Register(np::ComponentRegistry& registry) {
    registry.Component<MoneyPanelUI>("MoneyPanelUI")
        .Field("gameData", &MoneyPanelUI::gameData)
        .Field("moneyText", &MoneyPanelUI::moneyText);
}

} // namespace game
