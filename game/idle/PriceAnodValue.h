#pragma once
// One level of one upgrade: what it costs and what buying it adds to the upgrade's total.
#include "engine/assets/Fields.h"

#include <cstdint>

namespace game {

struct PriceAnodValue {
    int32_t requiredMoneyValue = 0;
    float upgradeAmount = 0;

    PriceAnodValue() = default;
    PriceAnodValue(int32_t _requiredMoneyValue, float _upgradeAmount)
        : requiredMoneyValue(_requiredMoneyValue), upgradeAmount(_upgradeAmount) {}

    static const np::RecordLayout& Layout();
};

} // namespace game
