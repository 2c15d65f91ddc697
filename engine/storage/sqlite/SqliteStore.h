#pragma once
// The desktop preference store: one SQLite file. Every write is its own transaction with synchronous
// FULL, so it is on disk when the call returns. A file that cannot be read (damaged, or not a database)
// is renamed aside, never deleted, with an error in the log, and the store starts empty in a new file.
#include "engine/storage/PreferenceStore.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace np {

class SqliteStore final : public PreferenceStore {
  public:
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

  private:
    bool Open(std::string& problem);
    void Close();
    void MoveAside(const std::string& problem);
    void Fail(const char* what, const std::string& key);

    std::string path_;
    std::string movedAside_;
    bool damaged_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
};

} // namespace np
