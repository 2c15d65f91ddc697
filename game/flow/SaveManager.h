#pragma once
// Keeps a record in the preference store as one JSON text under the record's display string (its
// name, a blank, its class name in parentheses), and reads it back. Works with any data asset record
// that has a Layout(); this game uses it with GameData.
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
        if constexpr (requires(T & r, const T& b) { r.KeepValidValues(b); }) {
            const T before = record;
            np::ReadRecord(store.GetString(key), record, key);
            record.KeepValidValues(before);
        } else {
            np::ReadRecord(store.GetString(key), record, key);
        }
    }

    template <class T>
    static void SaveGameData(const T& record) {
        np::PreferenceStore::Active().SetString(record.DisplayString(), np::WriteRecord(record));
    }
};

} // namespace game
