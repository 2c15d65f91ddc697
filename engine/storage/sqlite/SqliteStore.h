#pragma once
// The desktop preference store: one SQLite file. Every write outside a batch is its own transaction,
// and a batch is one, with synchronous FULL, so it is on disk when the call returns. A file that cannot
// be read (damaged, or not a database) is renamed aside, never deleted, with an error in the log, and
// the store starts empty in a new file.
//
// The file is the game's own: it carries the game's SQLite application id, and a database of another
// program (another id, or tables of its own) is refused untouched. One game at a time: the store holds
// an exclusive lock on PATH.lock while it is open, and a second store on the same file is refused
// (the lock goes with the process, so a killed game leaves none behind). A refused store keeps its
// values in memory and says why in Refusal().
//
// Rows that cannot be read (no key, an unknown kind, a value of the wrong type or out of range) are
// kept aside with the store's texts (table "kept") and removed from the preferences, so that nothing
// the player had is lost and the row is reported once.
#include "engine/storage/PreferenceStore.h"

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace np {

class SqliteStore final : public PreferenceStore {
  public:
    // 'npat': the application id of the game's store files.
    static constexpr int32_t APPLICATION_ID = 0x6e706174;

    // Opens (or creates, with its folders) the file at `path`.
    explicit SqliteStore(std::string path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // $XDG_DATA_HOME/numpaths/preferences.sqlite3, else ~/.local/share/numpaths/preferences.sqlite3.
    static std::string DefaultPath();

    const std::string& Path() const { return path_; }
    // False when no file could be opened at all: the values then live in memory for this run only.
    bool IsOnDisk() const { return db_ != nullptr; }
    // Where a file that could not be read was moved to (empty when none was).
    const std::string& MovedAside() const { return movedAside_; }

  protected:
    void Stored(const std::string& key, const PrefValue& value) override;
    void Deleted(const std::string& key) override;
    void DeletedAll() override;
    void Kept(const std::string& name, const std::string& text) override;
    void BatchBegan() override;
    void BatchEnded() override;

  private:
    enum class Outcome { Open, Damaged, Foreign, Failed };
    Outcome Open(std::string& problem);
    bool Lock();
    void Close();
    void MoveAside(const std::string& problem);
    void Fail(const char* what, const std::string& key);
    bool Exec(const char* sql);
    void Step(sqlite3_stmt* statement, const char* what, const std::string& key);

    std::string path_;
    std::string movedAside_;
    int lockFd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    sqlite3_stmt* keep_ = nullptr;
    bool inTransaction_ = false;
};

} // namespace np
