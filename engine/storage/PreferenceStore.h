#pragma once
// The preference store: small values kept across launches under text keys. The store promises:
//
//   - every write has reached the backend's storage when the call returns (for the SQLite file: a kill
//     right after it loses nothing), so Save() has nothing left to do and exists for callers that ask;
//   - a key holds one value of one kind; reading it as another kind gives the fallback;
//   - keys and values are data, never code: backends bind them, never paste them into a query.
//
//   SetInt / SetFloat / SetString (key, value)
//   GetInt / GetFloat / GetString (key, fallback)
//   HasKey(key)  DeleteKey(key)  DeleteAll()  Save()  Keys()
//   PreferenceStore::Active()      the store the game uses (a memory store until one is installed)
//   PreferenceStore::SetActive(s)  install a store (nullptr: back to the built-in memory store)
//
// Backends: MemoryStore (tests, and the fallback), SqliteStore (engine/storage/sqlite/, the desktop).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace np {

struct PrefValue {
    enum class Kind : int32_t { Int = 0, Float = 1, String = 2 };
    Kind kind = Kind::Int;
    int32_t i = 0;
    float f = 0;
    std::string s;
};

class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Save();
    // Every key, in key order.
    std::vector<std::string> Keys() const;
    // The value under a key with its kind (for tools that show the whole store); null when absent.
    const PrefValue* Find(std::string_view key) const;

    static PreferenceStore& Active();
    static void SetActive(PreferenceStore* store);

  protected:
    // The values as the backend read them when it opened.
    std::map<std::string, PrefValue, std::less<>> values_;

    // Backend hooks, called after the values above have changed.
    virtual void Stored(const std::string& /*key*/, const PrefValue& /*value*/) {}
    virtual void Deleted(const std::string& /*key*/) {}
    virtual void DeletedAll() {}
    virtual void Flush() {}

  private:
    void Put(std::string_view key, PrefValue value);
};

// Keeps values in memory only: for tests, and for a run whose store file cannot be used.
class MemoryStore final : public PreferenceStore {};

} // namespace np
