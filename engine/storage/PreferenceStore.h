#pragma once
// The preference store: small values kept across launches under text keys. The store promises:
//
//   - every write has reached the backend's storage when the call returns (for the SQLite file: a kill
//     right after it loses nothing), so Save() has nothing left to do and exists for callers that ask;
//   - a batch of writes is one transaction: the writes between BeginBatch() and the matching
//     EndBatch() reach the storage together when it ends, and a kill before that leaves none of them;
//   - a key holds one value of one kind; reading it as another kind gives the fallback;
//   - keys and values are data, never code: backends bind them, never paste them into a query;
//   - texts can be kept aside, outside the keys: what could not be read (so that nothing the player
//     had is lost) and the last record read whole. Keys() does not list them, DeleteAll() leaves them.
//
//   SetInt / SetFloat / SetString (key, value)
//   GetInt / GetFloat / GetString (key, fallback)
//   HasKey(key)  DeleteKey(key)  DeleteAll()  Save()  Keys()  Find(key)
//   BeginBatch() / EndBatch(), or PreferenceStore::Batch batch(store) for a scope
//   KeepAside(name, text)  KeptAside(name)  KeptNames()
//   PreferenceStore::Active()      the store the game uses (a memory store until one is installed)
//   PreferenceStore::SetActive(s)  install a store (nullptr: back to the built-in memory store)
//
// Backends: MemoryStore (tests, and the fallback), SqliteStore (engine/storage/sqlite/, the desktop),
// LocalStorageStore (engine/platform/web/, the browser).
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

    // Batches nest: the outermost EndBatch() commits. Reads within a batch see its writes.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return batchDepth_ > 0; }
    class Batch {
      public:
        explicit Batch(PreferenceStore& store) : store_(store) { store_.BeginBatch(); }
        ~Batch() { store_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PreferenceStore& store_;
    };

    // A text kept aside under a name (replacing one kept before under it); "" when there is none.
    void KeepAside(std::string_view name, std::string_view text);
    std::string KeptAside(std::string_view name) const;
    std::vector<std::string> KeptNames() const;
    // Keeps what was stored under a key and could not be read: under "unreadable KEY", or "unreadable
    // KEY (2)" and on when an earlier, different text holds that name. A text kept already is not kept
    // twice. Returns the name it is kept under.
    std::string KeepUnreadable(std::string_view key, std::string_view text);

    // A value as plain text: the number, or the text itself (what is kept aside of it).
    static std::string ValueText(const PrefValue& value);

    // Why this store must not be used at all (another game has it open, or the file is another
    // program's); empty when it may. A refused store keeps its values in memory only, and says nothing
    // itself: the caller tells the player.
    const std::string& Refusal() const { return refusal_; }

    static PreferenceStore& Active();
    static void SetActive(PreferenceStore* store);

  protected:
    // The values as the backend read them when it opened, and the texts kept aside.
    std::map<std::string, PrefValue, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> kept_;

    // Backend hooks, called after the values above have changed.
    virtual void Stored(const std::string& /*key*/, const PrefValue& /*value*/) {}
    virtual void Deleted(const std::string& /*key*/) {}
    virtual void DeletedAll() {}
    virtual void Kept(const std::string& /*name*/, const std::string& /*text*/) {}
    virtual void Flush() {}
    // Around the writes of the outermost batch.
    virtual void BatchBegan() {}
    virtual void BatchEnded() {}

    std::string refusal_;

  private:
    void Put(std::string_view key, PrefValue value);
    int batchDepth_ = 0;
};

// Keeps values in memory only: for tests, and for a run whose store file cannot be used.
class MemoryStore final : public PreferenceStore {};

} // namespace np
