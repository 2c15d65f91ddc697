#pragma once
// Keeps a record in the preference store as one JSON text under the record's display string (its
// name, a blank, its class name in parentheses), and reads it back. Works with any data asset record
// that has a Layout(); this game uses it with GameData.
//
// A stored text that cannot be read whole (not JSON, not an object, a member of the wrong type or out
// of range, loop values the level loop cannot use) is never lost: it is kept aside in the store
// ("unreadable KEY"), and the record falls back to the last text that was saved whole, which every
// save keeps aside too ("last whole KEY"). Without one, the record keeps what could be read.
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Record.h"

#include <string>

namespace game {

class SaveManager {
  public:
    // Overwrites the record's fields from the store, or saves the record when the store has nothing
    // for it yet.
    template <class T>
    static void LoadGameData(T& record) {
        np::PreferenceStore& store = np::PreferenceStore::Active();
        const std::string key = record.DisplayString();
        if (!store.HasKey(key)) {
            SaveGameData(record);
            return;
        }
        const T before = record;
        const np::PrefValue* stored = store.Find(key);
        const std::string text = np::PreferenceStore::ValueText(*stored);
        if (stored->kind == np::PrefValue::Kind::String && ReadWhole(text, record, before, key)) return;
        const std::string aside = store.KeepUnreadable(key, text);
        T fallback = before;
        const std::string whole = store.KeptAside(LastWholeName(key));
        if (!whole.empty() && ReadWhole(whole, fallback, before, key)) {
            record = fallback;
            Damaged(key, aside, true);
            SaveGameData(record); // the key holds a whole text again
            return;
        }
        // What could be read stays read; what could not keeps its value.
        Damaged(key, aside, false);
    }

    // Writes the record's text under its key and keeps it aside as the last whole one, in one batch.
    template <class T>
    static void SaveGameData(const T& record) {
        np::PreferenceStore& store = np::PreferenceStore::Active();
        const std::string key = record.DisplayString();
        const std::string text = np::WriteRecord(record);
        np::PreferenceStore::Batch batch(store);
        store.SetString(key, text);
        if (store.KeptAside(LastWholeName(key)) != text) store.KeepAside(LastWholeName(key), text);
    }

    static std::string LastWholeName(const std::string& key) { return "last whole " + key; }

  private:
    // Reads a text over `record`; true when every member present was read and the values are ones
    // the game can use. `before` is what the record held, for the values it must keep.
    template <class T>
    static bool ReadWhole(const std::string& text, T& record, const T& before, const std::string& key) {
        bool whole = np::ReadRecord(text, record, key);
        if constexpr (requires(T & r, const T& b) { r.KeepValidValues(b); })
            whole = record.KeepValidValues(before) && whole;
        return whole;
    }
    static void Damaged(const std::string& key, const std::string& aside, bool fellBack);
};

} // namespace game
