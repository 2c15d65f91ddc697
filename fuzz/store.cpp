// The preference store takes any file: the fuzz input is made into a store file, either as its raw
// bytes or as rows of any kind and type (keys that are NULL, kinds the game never writes, values of
// the wrong type or range, deep JSON). The game opens it, loads its progress record, reads the coin
// total, saves, and dumps the store, as a launch does. Then: the record is one the level loop can use,
// the dump reads back as JSON, and the file opens again as a sound store of the game's whose record
// reads whole.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "game/flow/GameData.h"
#include "game/flow/LevelLoop.h"
#include "game/flow/SaveManager.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Reads the input as rows, each a key's length (255: NULL), a kind, a value's type (NULL, integer, real,
// text, blob) and its length in three bytes, then the key and the value.
void WriteRows(sqlite3* db, const uint8_t* data, size_t size) {
    sqlite3_exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER, value)", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    size_t at = 0;
    auto take = [&](size_t n) {
        const size_t from = at;
        at = std::min(size, at + n);
        return std::string(reinterpret_cast<const char*>(data) + from, at - from);
    };
    while (at + 6 <= size) {
        const uint8_t keyLength = data[at++];
        const uint8_t kind = data[at++];
        const uint8_t type = data[at++];
        const size_t valueLength = size_t(data[at]) | size_t(data[at + 1]) << 8 | size_t(data[at + 2]) << 16;
        at += 3;
        const std::string key = keyLength == 255 ? std::string() : take(keyLength);
        const std::string value = take(valueLength);
        if (keyLength == 255)
            sqlite3_bind_null(insert, 1);
        else
            sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, kind % 4);
        switch (type % 5) {
        case 0:
            sqlite3_bind_null(insert, 3);
            break;
        case 1:
            sqlite3_bind_int64(insert, 3, int64_t(std::strtoll(value.c_str(), nullptr, 10)));
            break;
        case 2:
            sqlite3_bind_double(insert, 3, std::strtod(value.c_str(), nullptr));
            break;
        case 3:
            sqlite3_bind_text(insert, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_blob(insert, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
            break;
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

game::GameData Designed() {
    game::GameData d; // as the designers ship it: twelve levels, looping from the fourth
    d.levelLoopValue = 12;
    d.restartLoopFrom = 3;
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        np::Log::SetEcho(false);
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(shm) + "/numpaths-fuzz-store-" + std::to_string(getpid()) + ".db";
    }();
    static app::Game* game = new app::Game();
    for (const char* suffix : {"", "-journal", ".lock"}) std::remove((path + suffix).c_str());
    if (size > 0 && data[0] % 2 == 0) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        if (size > 0) WriteRows(db, data + 1, size - 1);
        sqlite3_close(db);
    }
    {
        np::SqliteStore store(path);
        np::PreferenceStore::SetActive(&store);
        game::GameData record = Designed();
        game::SaveManager::LoadGameData(record);
        if (!record.Validate().empty()) __builtin_trap();
        const int32_t level = game::LoopedLevelIndex(record, record.isAllLevelsPlayed, "fuzz");
        if (level < 0 || level >= record.levelLoopValue) __builtin_trap();
        game::SaveManager::SaveGameData(record);
        const std::string dump = np::StateText(game->StateSources().prefs());
        if (nlohmann::json::parse(dump, nullptr, false).is_discarded()) __builtin_trap();
        np::PreferenceStore::SetActive(nullptr);
        if (!store.MovedAside().empty()) std::remove(store.MovedAside().c_str());
    }
    {
        np::SqliteStore again(path);
        np::PreferenceStore::SetActive(&again);
        if (again.IsOnDisk()) {
            np::Log::Clear();
            game::GameData record = Designed();
            game::SaveManager::LoadGameData(record);
            if (np::Log::Count(np::LogLevel::Error) != 0) __builtin_trap(); // the saved record reads whole
        }
        np::PreferenceStore::SetActive(nullptr);
    }
    np::Log::Clear();
    return 0;
}
