/*
 * Generates an upgrade's price table by repeated addition and lays out its fields for designer
 * data.
 */
#include "game/idle/PriceHolderStruct.h"

#include <utility>

namespace game {

PriceHolderStruct::PriceHolderStruct(std::string _name, int32_t _length, int32_t _multiplier)
    : name(std::move(_name)) {
    if (_length <= 0) return;
    priceAndValueList.reserve(size_t(_length));
    // Unsigned, because signed overflow would be undefined. With a multiplier of 10, the third
    // entry costs 30 and gives 3.
    uint32_t price = 0;
    for (int32_t i = 1; i <= _length; ++i) {
        price += uint32_t(_multiplier);
        priceAndValueList.emplace_back(int32_t(price), float(i));
    }
}

const np::RecordLayout& PriceHolderStruct::Layout() {
    static const np::RecordLayout layout =
        np::LayoutOf<PriceHolderStruct>()
            .Field("name", &PriceHolderStruct::name)
            .Field("priceAndValueList", &PriceHolderStruct::priceAndValueList);
    return layout;
}

} // namespace game
