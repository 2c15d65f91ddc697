#pragma once
// A data asset: shared tuning or progress that the designers keep in a file of its own (under
// assets/data/). It is loaded once per process, on the first reference to it, and every reference shares
// the one object.
#include <string>

namespace np {

class DataAsset {
  public:
    virtual ~DataAsset() = default;

    // The asset's name, as designer data refers to it ({"asset": "GameData"}).
    std::string name;

    // The registered type name.
    virtual const char* TypeName() const = 0;
    // The name, a blank and the type name in parentheses: how the asset names itself in the store.
    std::string DisplayString() const { return name + " (" + TypeName() + ")"; }

    // Empty when the values can be used; otherwise what is wrong, naming the field. An asset whose
    // values are refused is not loaded.
    virtual std::string Validate() const { return {}; }

    // After the loader has set every field and the values were accepted; before the first component
    // that refers to the asset is created.
    virtual void OnLoaded() {}
    // When the asset library lets the asset go.
    virtual void OnUnloaded() {}
};

} // namespace np
