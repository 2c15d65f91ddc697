#pragma once
// The price table of one upgrade: entry k is the price and gain of level k. The generator makes an
// evenly rising table, level i (from 1) costing i times the multiplier and giving i.
#include "engine/assets/Fields.h"
#include "game/idle/PriceAnodValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct PriceHolderStruct {
    std::string name;
    std::vector<PriceAnodValue> priceAndValueList;

    PriceHolderStruct() = default;
    // A _length of 0 or less gives an empty table. Prices are summed in 32 bits and wrap, as the
    // stored tables were made that way.
    PriceHolderStruct(std::string _name, int32_t _length, int32_t _multiplier);

    static const np::RecordLayout& Layout();
};

} // namespace game
