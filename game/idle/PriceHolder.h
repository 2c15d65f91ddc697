#pragma once
// The price tables of the upgrade shop, one per upgrade, indexed like the upgrade buttons. A designer
// data asset, shared by every button that refers to it.
#include "engine/assets/DataAsset.h"
#include "engine/assets/Fields.h"
#include "game/idle/PriceHolderStruct.h"

#include <string>
#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class PriceHolder : public np::DataAsset {
  public:
    PriceHolder() { name = "PriceHolder"; }

    std::vector<PriceHolderStruct> priceValues;

    // Designer operations: a new five-level table (prices 10 to 50), and dropping the last table.
    void Add(std::string _name);
    void Remove();

    const char* TypeName() const override { return "PriceHolder"; }
    static const np::RecordLayout& Layout();
    static void Register(np::ComponentRegistry& registry);
};

} // namespace game
