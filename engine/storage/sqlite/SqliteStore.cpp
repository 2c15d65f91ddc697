#include "engine/storage/sqlite/SqliteStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace np {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// mkdir -p of the folder that holds `file`.
void MakeFolders(const std::string& file) {
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1)) {
        std::string dir = file.substr(0, at);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

const char* const SCHEMA = "CREATE TABLE IF NOT EXISTS prefs ("
                           " key TEXT PRIMARY KEY NOT NULL,"
                           " kind INTEGER NOT NULL,"
                           " value)";

} // namespace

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

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {
    MakeFolders(path_);
    std::string problem;
    if (Open(problem)) return;
    Close();
    values_.clear();
    // Only a file that is plainly not a sound database goes aside; a locked or unwritable one is left
    // alone, since it may hold good progress.
    if (damaged_ && Exists(path_)) {
        MoveAside(problem);
        if (Open(problem)) return;
        Close();
        values_.clear();
    }
    Log::Error("Preference store \"" + path_ + "\" cannot be opened (" + problem +
               "); this run keeps its preferences in memory only");
}

SqliteStore::~SqliteStore() {
    Close();
}

bool SqliteStore::Open(std::string& problem) {
    damaged_ = false;
    auto damagedIf = [&](int rc) {
        rc &= 0xff;
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) damaged_ = true;
    };
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // Reading the whole file is the only sure way to know it is a database and undamaged.
    auto exec = [&](const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
        problem = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        damagedIf(sqlite3_extended_errcode(db_));
        return false;
    };
    if (!exec("PRAGMA synchronous = FULL") || !exec(SCHEMA)) return false;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        damagedIf(sqlite3_extended_errcode(db_));
        return false;
    }
    bool ok = sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    if (!ok) {
        problem = "the integrity check failed";
        damaged_ = true;
    }
    sqlite3_finalize(check);
    if (!ok) return false;

    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        damaged_ = true; // a table "prefs" of another shape: not our file
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(all, 0);
        if (!name) { // the game never writes one; another writer may have
            Log::Warning("Preference store \"" + path_ + "\": a row without a key is ignored");
            continue;
        }
        std::string key(reinterpret_cast<const char*>(name), size_t(sqlite3_column_bytes(all, 0)));
        PrefValue v;
        switch (sqlite3_column_int(all, 1)) {
        case int(PrefValue::Kind::Int):
            v.kind = PrefValue::Kind::Int;
            v.i = int32_t(sqlite3_column_int(all, 2));
            break;
        case int(PrefValue::Kind::Float):
            v.kind = PrefValue::Kind::Float;
            v.f = float(sqlite3_column_double(all, 2));
            break;
        case int(PrefValue::Kind::String): {
            v.kind = PrefValue::Kind::String;
            const unsigned char* text = sqlite3_column_text(all, 2);
            v.s = text
                      ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(all, 2)))
                      : "";
            break;
        }
        default:
            Log::Warning("Preference store \"" + path_ + "\": key \"" + key +
                         "\" has an unknown kind; ignored");
            continue;
        }
        values_[key] = std::move(v);
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
        problem = sqlite3_errmsg(db_);
        damagedIf(rc);
        return false;
    }
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &removeAll_, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void SqliteStore::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    sqlite3_finalize(removeAll_);
    upsert_ = remove_ = removeAll_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SqliteStore::MoveAside(const std::string& problem) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string aside = path_ + ".unreadable-" + stamp;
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

void SqliteStore::Stored(const std::string& key, const PrefValue& value) {
    if (!db_) return;
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, int(value.kind));
    switch (value.kind) {
    case PrefValue::Kind::Int:
        sqlite3_bind_int(upsert_, 3, value.i);
        break;
    case PrefValue::Kind::Float:
        sqlite3_bind_double(upsert_, 3, double(value.f));
        break;
    case PrefValue::Kind::String:
        sqlite3_bind_text(upsert_, 3, value.s.data(), int(value.s.size()), SQLITE_TRANSIENT);
        break;
    }
    if (sqlite3_step(upsert_) != SQLITE_DONE) Fail("store", key);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

void SqliteStore::Deleted(const std::string& key) {
    if (!db_) return;
    sqlite3_reset(remove_);
    sqlite3_bind_text(remove_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(remove_) != SQLITE_DONE) Fail("delete", key);
    sqlite3_reset(remove_);
    sqlite3_clear_bindings(remove_);
}

void SqliteStore::DeletedAll() {
    if (!db_) return;
    sqlite3_reset(removeAll_);
    if (sqlite3_step(removeAll_) != SQLITE_DONE) Fail("delete", "every key");
    sqlite3_reset(removeAll_);
}

} // namespace np
