#pragma once
// The preference store of the browser build: the browser's local storage, one item per key. Every
// write is handed to local storage before the call returns, so closing the tab right after loses
// nothing.
//
// An item is "numpaths:" + key, its value the kind and the value: "i:42", "f:0.5", "s:text". Texts
// kept aside are items "numpaths-kept:" + name. An item that cannot be read as a value is reported
// and kept aside (as "unreadable KEY") before anything could overwrite it, so nothing the player had
// is lost. Keys and values travel between the game and the page with their lengths, so a NUL inside
// one is a character like any other.
//
// A batch of writes is one: it is first written whole as the item "numpaths-batch", then applied, then
// that item is removed. A page closed in between finds the item at its next start and applies it then.
//
// One tab at a time plays: the page takes the browser's lock "numpaths-store" before the game starts
// (web/numpaths-page.js), and a second tab waits, saying so, until the first is closed.
//
// Another store of the page (the editor's levels) takes a name of its own in place of "numpaths": its
// items are NAME ":" key, its texts kept aside NAME "-kept:" name and its batch NAME "-batch", none of
// which the game's store (or its DeleteAll) ever reads or touches.
#include "engine/storage/PreferenceStore.h"

#include <string>

namespace np {

class LocalStorageStore final : public PreferenceStore {
  public:
    static constexpr const char* PREFIX = "numpaths:";
    static constexpr const char* KEPT_PREFIX = "numpaths-kept:";
    static constexpr const char* BATCH_ITEM = "numpaths-batch";
    static constexpr const char* GAME_STORE = "numpaths";

    // Reads every item of ours. Without local storage (a private window may refuse it) the values stay
    // in memory for this visit, with the reason logged.
    explicit LocalStorageStore(const std::string& name = GAME_STORE);
    bool Available() const { return available_; }

    // The item text of a value, and the value of an item text (false when it is not one).
    static std::string Encode(const PrefValue& value);
    static bool Decode(const std::string& text, PrefValue& out);

  protected:
    void Stored(const std::string& key, const PrefValue& value) override;
    void Deleted(const std::string& key) override;
    void DeletedAll() override;
    void Kept(const std::string& name, const std::string& text) override;
    void BatchBegan() override;
    void BatchEnded() override;

  private:
    std::string prefix_, keptPrefix_, batchItem_;
    bool available_ = false;
};

} // namespace np
