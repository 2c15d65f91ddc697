/*
 * Adds and drops price tables at the end of the list, and registers the holder as a data asset.
 */
#include "game/idle/PriceHolder.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"

#include <utility>

namespace game {

void PriceHolder::Add(std::string _name) {
    priceValues.emplace_back(std::move(_name), 5, 10);
}

void PriceHolder::Remove() {
    // Calling pop_back on an empty vector is undefined behaviour, so an empty list is reported and
    // left unchanged.
    if (priceValues.empty()) {
        np::Log::Error("PriceHolder \"" + name + "\": Remove has no price table to delete");
        return;
    }
    priceValues.pop_back();
}

const np::RecordLayout& PriceHolder::Layout() {
    static const np::RecordLayout layout =
        np::LayoutOf<PriceHolder>().Field("priceValues", &PriceHolder::priceValues);
    return layout;
}

void PriceHolder::Register(np::ComponentRegistry& registry) {
    registry.DataAsset<PriceHolder>("PriceHolder");
}

} // namespace game
