/*
 * Mirrors the base class's two maps into an SQLite file. Construction makes the folder, takes a
 * lock file, then opens, checks and loads the database; after that, reads come from memory, and
 * the hooks that the base class calls after a change write it out through prepared statements. db_
 * is the switch: while it is null, after a refusal or a failed open, the hooks return at once and
 * the store works in memory only. Another program's database is refused, while a damaged one is
 * moved aside and an empty one takes its place.
 */
#include "engine/storage/sqlite/SqliteStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace np {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// mkdir -p of the folder that holds `file`.
void MakeFolders(const std::string& file) {
    // The search starts at 1 to skip a leading slash: "/a/b/c.db" makes "/a" and then "/a/b". A
    // folder that exists already is fine; another failure ends the walk, and opening the file then
    // reports the trouble.
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1)) {
        std::string dir = file.substr(0, at);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

// The value column has no declared type, so SQLite keeps an integer, a real or a text as it was
// bound, without converting it. IF NOT EXISTS lets this run at each open.
const char* const SCHEMA = "CREATE TABLE IF NOT EXISTS prefs ("
                           " key TEXT PRIMARY KEY NOT NULL,"
                           " kind INTEGER NOT NULL,"
                           " value);"
                           "CREATE TABLE IF NOT EXISTS kept ("
                           " name TEXT PRIMARY KEY NOT NULL,"
                           " value TEXT NOT NULL)";

// What a database of ours may hold: the two tables and the indexes of their keys.
bool OurSchemaObject(const std::string& name) {
    return name == "prefs" || name == "kept" || name == "sqlite_autoindex_prefs_1" ||
           name == "sqlite_autoindex_kept_1";
}

std::string Text(sqlite3_stmt* s, int column) {
    // The text is fetched before its byte count because fetching may convert the value and change
    // its length. Using the count keeps zero bytes inside a text; a NULL column gives "".
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(s, column)))
                : "";
}

// A row as it is read back, or why it cannot be.
bool ReadRow(sqlite3_stmt* s, PrefValue& v, std::string& why) {
    if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) {
        why = "its kind is not a number";
        return false;
    }
    // The type is taken before the value is read, since SQLite leaves it undefined once a read has
    // converted the column.
    const int type = sqlite3_column_type(s, 2);
    switch (sqlite3_column_int64(s, 1)) {
    case int(PrefValue::Kind::Int): {
        const sqlite3_int64 n = sqlite3_column_int64(s, 2);
        // The range is checked in 64 bits before narrowing: 3000000000 is refused instead of
        // turning into some other int.
        if (type != SQLITE_INTEGER || n < INT32_MIN || n > INT32_MAX) {
            why = "it is not a whole number of 32 bits";
            return false;
        }
        v.kind = PrefValue::Kind::Int;
        v.i = int32_t(n);
        return true;
    }
    case int(PrefValue::Kind::Float): {
        const double d = sqlite3_column_double(s, 2);
        // The comparison is negated so that a NaN would fail it too. A value such as 1e39 must
        // stop here, because converting it to float is undefined. Integers are accepted as floats.
        if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) ||
            !(std::fabs(d) <= double(3.4028234663852886e38))) {
            why = "it is not a number that fits a float";
            return false;
        }
        v.kind = PrefValue::Kind::Float;
        v.f = float(d);
        return true;
    }
    case int(PrefValue::Kind::String):
        if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
            why = "it is not a text";
            return false;
        }
        v.kind = PrefValue::Kind::String;
        v.s = Text(s, 2);
        return true;
    default:
        why = "its kind is unknown";
        return false;
    }
}

} // namespace

// XDG_DATA_HOME counts only as an absolute path; a relative one is passed over for HOME, and
// without HOME the store goes below the current folder.
std::string SqliteStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : ".") + "/.local/share";
    }
    return base + "/numpaths/preferences.sqlite3";
}

// The order matters: the lock file lives in the same folder as the database, so the folder comes
// first, and the database is not opened until the lock is held. After a failed Open, the handle is
// closed and both maps are emptied, since Open may have loaded some rows before it failed.
SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {
    MakeFolders(path_);
    if (!Lock()) return;
    std::string problem;
    Outcome outcome = Open(problem);
    if (outcome == Outcome::Open) return;
    Close();
    values_.clear();
    kept_.clear();
    if (outcome == Outcome::Foreign) {
        refusal_ = "the preference store \"" + path_ + "\" is another program's database (" + problem +
                   "); it is left untouched";
        return;
    }
    // Only a file that is plainly not a sound database goes aside; a locked or unwritable one is left
    // alone, since it may hold good progress.
    if (outcome == Outcome::Damaged && Exists(path_)) {
        MoveAside(problem);
        // The path is free after the move, so this second and last try creates a new file. If the
        // move failed, the same damage is found again and the run falls through to memory only.
        outcome = Open(problem);
        if (outcome == Outcome::Open) return;
        Close();
        values_.clear();
        kept_.clear();
    }
    Log::Error("Preference store \"" + path_ + "\" cannot be opened (" + problem +
               "); this run keeps its preferences in memory only");
}

SqliteStore::~SqliteStore() {
    Close();
    if (lockFd_ >= 0) ::close(lockFd_); // after the database: the lock covers every write
}

// The lock belongs to the open descriptor, not to the file's existence: the kernel drops it when
// the process ends, so a lock file left by a crash blocks nobody. False means that another holder
// was found and refusal_ is set.
bool SqliteStore::Lock() {
    const std::string file = path_ + ".lock";
    // O_CLOEXEC keeps the descriptor, and the lock with it, out of programs started from here.
    // O_NOFOLLOW makes the open fail on a symbolic link, so the truncation below cannot empty the
    // file it points to.
    lockFd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        // Without a lock file there is no second game to fear that the lock could keep out either:
        // the folder is not writable, and neither will the store be.
        Log::Warning("Preference store \"" + path_ + "\": no lock file (" + std::strerror(errno) + ")");
        return true;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        // Our process id, for the message another game gives.
        const std::string pid = std::to_string(::getpid()) + "\n";
        // Emptied first, so that a shorter id leaves no digits of a longer one behind: "678" over
        // "12345" would read as "678", a line break and "5".
        if (::ftruncate(lockFd_, 0) == 0) {
            const ssize_t written = ::pwrite(lockFd_, pid.data(), pid.size(), 0);
            (void)written; // the id only makes the other game's message clearer
        }
        return true;
    }
    char holder[32] = {};
    const ssize_t n = ::pread(lockFd_, holder, sizeof holder - 1, 0);
    // The holder may not have written its id yet; the message then names no process.
    std::string who = n > 0 ? std::string(holder, size_t(n)) : "";
    while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
    ::close(lockFd_);
    lockFd_ = -1;
    refusal_ = "the preference store \"" + path_ + "\" is in use by another numpaths" +
               (who.empty() ? std::string() : " (process " + who + ")") +
               ": one game at a time keeps its progress there; close the other one first";
    return false;
}

// The error text is dropped here; callers take it from sqlite3_errmsg(db_) before they make
// another call on the connection.
bool SqliteStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    sqlite3_free(error);
    return false;
}

// Checks the file, makes sure it is the game's, creates what is missing, loads both tables,
// prepares the write statements and last sets unreadable rows aside. Nothing is added to the
// database until the checks for a foreign one have passed. On a result other than Open, `problem`
// says why, and the caller has to call Close, because the handle and some statements may exist by
// then.
SqliteStore::Outcome SqliteStore::Open(std::string& problem) {
    const auto failure = [&](int rc) {
        // Extended codes carry the primary code in their low byte: 267, a kind of corruption,
        // becomes 11, which is SQLITE_CORRUPT. Only damage lets the caller move the file; a busy
        // or read-only database counts as Failed.
        rc &= 0xff;
        return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? Outcome::Damaged : Outcome::Failed;
    };
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return Outcome::Failed;
    }
    // Another connection's lock is waited for up to two seconds before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    auto exec = [&](const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
        problem = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        return false;
    };
    // Runs a query of one row and one column; false when it fails.
    auto single = [&](const char* sql, std::string& out) {
        sqlite3_stmt* s = nullptr;
        bool ok = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
        if (ok)
            out = Text(s, 0);
        else
            problem = sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        return ok;
    };
    // FULL makes SQLite sync to disk at its critical moments, which the promise that a returned
    // write is stored rests on.
    if (!exec("PRAGMA synchronous = FULL")) return failure(sqlite3_extended_errcode(db_));
    // Reading the whole file is the only sure way to know it is a database and undamaged.
    std::string check;
    // A sound file gives the single row "ok"; otherwise the first row describes a problem, so
    // reading one row is enough.
    if (!single("PRAGMA quick_check", check)) return failure(sqlite3_extended_errcode(db_));
    if (check != "ok") {
        problem = "the integrity check failed";
        return Outcome::Damaged;
    }

    // Another program's database is never touched: not even a table of ours is added to it.
    std::string id;
    if (!single("PRAGMA application_id", id)) return failure(sqlite3_extended_errcode(db_));
    if (std::atoll(id.c_str()) != APPLICATION_ID) {
        if (std::atoll(id.c_str()) != 0) {
            problem = "its application id is " + id + ", not the game's " + std::to_string(APPLICATION_ID);
            return Outcome::Foreign;
        }
        // No id: a new file, or a store of an earlier game, whose only table is "prefs".
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master", -1, &s, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db_);
            return failure(sqlite3_extended_errcode(db_));
        }
        std::string other;
        // Stops at the first name that is not ours. A new file has no rows here and passes.
        while (sqlite3_step(s) == SQLITE_ROW && other.empty())
            if (!OurSchemaObject(Text(s, 0))) other = Text(s, 0);
        sqlite3_finalize(s);
        std::set<std::string> columns;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('prefs')", -1, &s, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) columns.insert(Text(s, 0));
        sqlite3_finalize(s);
        if (!other.empty()) {
            problem = "it holds \"" + other + "\", which is not the game's";
            return Outcome::Foreign;
        }
        // No columns means there is no prefs table yet. The set ignores column order but demands
        // exactly these three names.
        if (!columns.empty() && columns != std::set<std::string>{"key", "kind", "value"}) {
            problem = "its table \"prefs\" is not the game's";
            return Outcome::Foreign;
        }
    }
    if (!exec(SCHEMA)) return failure(sqlite3_extended_errcode(db_));
    // The id is written after the tables. If the process dies in between, the next open finds id 0
    // with only our own tables and completes the job.
    if (std::atoll(id.c_str()) == 0 &&
        !exec(("PRAGMA application_id = " + std::to_string(APPLICATION_ID)).c_str()))
        return failure(sqlite3_extended_errcode(db_));

    struct Unreadable {
        sqlite3_int64 row;
        std::string key, text, why;
        bool hasKey;
    };
    // Unreadable rows are only collected in this loop. Moving them needs kept_ loaded, to choose a
    // free name, and keep_ prepared, to write the text.
    std::vector<Unreadable> unreadable;
    sqlite3_stmt* all = nullptr;
    // ReadRow relies on kind and value being columns 1 and 2. The rowid identifies a row even when
    // its key is NULL.
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value, rowid FROM prefs", -1, &all, nullptr) !=
        SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        return failure(sqlite3_extended_errcode(db_));
    }
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        PrefValue v;
        std::string why;
        const bool hasKey = sqlite3_column_type(all, 0) != SQLITE_NULL;
        if (hasKey && ReadRow(all, v, why)) {
            values_[Text(all, 0)] = std::move(v);
            continue;
        }
        if (!hasKey) why = "it has no key"; // the game never writes one; another writer may have
        unreadable.push_back({sqlite3_column_int64(all, 3), Text(all, 0),
                              "kind " + Text(all, 1) + ": " + Text(all, 2), why, hasKey});
    }
    sqlite3_finalize(all);
    // The loop also ends on an error, so anything but SQLITE_DONE means that rows may be missing
    // and the load has failed.
    if (rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(db_);
        return failure(rc);
    }
    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM kept", -1, &all, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        return failure(sqlite3_extended_errcode(db_));
    }
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) kept_[Text(all, 0)] = Text(all, 1);
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(db_);
        return failure(rc);
    }
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &removeAll_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "INSERT INTO kept (name, value) VALUES (?1, ?2)"
                           " ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                           -1, &keep_, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }

    // Each row that cannot be read moves to the kept texts, in one transaction.
    if (!unreadable.empty()) {
        // The batch ends with this block, before Open returns, so each kept text and the deletion
        // of its row are committed together. KeepUnreadable reaches the database through KeepAside
        // and Kept; if the same text is kept already it writes nothing, and the row is still
        // deleted.
        Batch batch(*this);
        for (const Unreadable& u : unreadable) {
            const std::string name =
                KeepUnreadable(u.hasKey ? u.key : "row " + std::to_string(u.row), u.text);
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE rowid = ?1", -1, &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(s, 1, u.row);
                Step(s, "set aside", name);
            }
            sqlite3_finalize(s);
            Log::Error("Preference store \"" + path_ + "\": the row " +
                       (u.hasKey ? "of \"" + u.key + "\"" : std::to_string(u.row)) + " cannot be read (" +
                       u.why + "); it is kept aside as \"" + name + "\" and the game goes on without it");
        }
    }
    return Outcome::Open;
}

// Statements go first, because sqlite3_close refuses to close a connection that still has some.
// Finalizing null does nothing, so this also works after a partial Open or a second time.
void SqliteStore::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    sqlite3_finalize(removeAll_);
    sqlite3_finalize(keep_);
    upsert_ = remove_ = removeAll_ = keep_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    inTransaction_ = false;
}

void SqliteStore::MoveAside(const std::string& problem) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string aside = path_ + ".unreadable-" + stamp;
    // If the stamped name is taken, "-2" is appended, then "-3" and so on, so an earlier file set
    // aside is not overwritten by the rename.
    for (int n = 2; Exists(aside); ++n) aside = path_ + ".unreadable-" + stamp + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        Log::Error("Preference store \"" + path_ + "\" cannot be read (" + problem +
                   ") and cannot be moved aside either");
        return;
    }
    // A journal left beside the file belongs to it, not to the new file that will take its place.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::string side = path_ + suffix;
        if (Exists(side)) std::rename(side.c_str(), (aside + suffix).c_str());
    }
    movedAside_ = aside;
    Log::Error("Preference store \"" + path_ + "\" cannot be read (" + problem + "); it was moved to \"" +
               aside + "\" and the game starts with an empty store");
}

void SqliteStore::Fail(const char* what, const std::string& key) {
    Log::Error(std::string("Preference store \"") + path_ + "\": cannot " + what + " \"" + key +
               "\": " + sqlite3_errmsg(db_));
}

// Fail comes before the reset so that the message still describes this step. The reset then ends
// the statement, which makes it ready for new bindings, and clearing them releases the copied
// texts. A failed write is only logged: the new value stays in memory.
void SqliteStore::Step(sqlite3_stmt* statement, const char* what, const std::string& key) {
    if (sqlite3_step(statement) != SQLITE_DONE) Fail(what, key);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void SqliteStore::BatchBegan() {
    if (!db_) return;
    // IMMEDIATE: the write lock is taken now, so that no write inside the batch can find it taken.
    inTransaction_ = Exec("BEGIN IMMEDIATE");
    if (!inTransaction_)
        Log::Error("Preference store \"" + path_ + "\": a batch of writes cannot begin (" +
                   sqlite3_errmsg(db_) + "); its writes are made one by one");
}

void SqliteStore::BatchEnded() {
    if (!db_ || !inTransaction_) return;
    // Cleared whether or not the commit succeeds, so the next batch starts afresh.
    inTransaction_ = false;
    if (Exec("COMMIT")) return;
    Log::Error("Preference store \"" + path_ + "\": a batch of writes cannot be committed (" +
               std::string(sqlite3_errmsg(db_)) + "); none of it is kept on disk");
    // A failed commit can leave the transaction open, and the next BEGIN would then fail. Only the
    // disk is rolled back; the values in memory keep the batch's changes.
    Exec("ROLLBACK");
}

void SqliteStore::Stored(const std::string& key, const PrefValue& value) {
    if (!db_) return;
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    // The enum's number goes into the file and ReadRow matches on it, so renumbering the kinds
    // would misread existing stores.
    sqlite3_bind_int(upsert_, 2, int(value.kind));
    switch (value.kind) {
    case PrefValue::Kind::Int:
        sqlite3_bind_int(upsert_, 3, value.i);
        break;
    case PrefValue::Kind::Float:
        // A double holds each finite float exactly, so the same float comes back when the row is
        // read.
        sqlite3_bind_double(upsert_, 3, double(value.f));
        break;
    case PrefValue::Kind::String:
        sqlite3_bind_text(upsert_, 3, value.s.data(), int(value.s.size()), SQLITE_TRANSIENT);
        break;
    }
    Step(upsert_, "store", key);
}

void SqliteStore::Deleted(const std::string& key) {
    if (!db_) return;
    sqlite3_reset(remove_);
    sqlite3_bind_text(remove_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    Step(remove_, "delete", key);
}

// Empties prefs alone; the kept table is not touched.
void SqliteStore::DeletedAll() {
    if (!db_) return;
    sqlite3_reset(removeAll_);
    Step(removeAll_, "delete", "every key");
}

// Runs after kept_ has changed, and replaces the text of a name that is already in the table.
void SqliteStore::Kept(const std::string& name, const std::string& text) {
    if (!db_) return;
    sqlite3_reset(keep_);
    sqlite3_bind_text(keep_, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(keep_, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
    Step(keep_, "keep aside", name);
}

} // namespace np
