#pragma once
// The preference store of the browser build: the browser's local storage, one item per key. Every
// write is handed to local storage before the call returns, so closing the tab right after loses
// nothing.
//
// An item is "numpaths:" + key, its value the kind and the value: "i:42", "f:0.5", "s:text". An item
// that cannot be read as one of these is reported and copied under "numpaths-unreadable:" + key
// before anything could overwrite it, so nothing the player had is lost.
#include "engine/storage/PreferenceStore.h"

namespace np {

class LocalStorageStore final : public PreferenceStore {
  public:
    static constexpr const char* PREFIX = "numpaths:";
    static constexpr const char* UNREADABLE_PREFIX = "numpaths-unreadable:";

    // Reads every item of ours. Without local storage (a private window may refuse it) the values stay
    // in memory for this visit, with the reason logged.
    LocalStorageStore();
    bool Available() const { return available_; }

    // The item text of a value, and the value of an item text (false when it is not one).
    static std::string Encode(const PrefValue& value);
    static bool Decode(const std::string& text, PrefValue& out);

  protected:
    void Stored(const std::string& key, const PrefValue& value) override;
    void Deleted(const std::string& key) override;
    void DeletedAll() override;

  private:
    bool available_ = false;
};

} // namespace np
