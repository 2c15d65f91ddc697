/*
 * Lays out a price entry's cost and gain for designer data, in one layout built at first use.
 */
#include "game/idle/PriceAnodValue.h"

namespace game {

const np::RecordLayout& PriceAnodValue::Layout() {
    static const np::RecordLayout layout =
        np::LayoutOf<PriceAnodValue>()
            .Field("requiredMoneyValue", &PriceAnodValue::requiredMoneyValue)
            .Field("upgradeAmount", &PriceAnodValue::upgradeAmount);
    return layout;
}

} // namespace game
