// numpaths-store-check PATH [ASSETS]: says whether the game's progress in a preference store file is
// whole, as the game's next launch would find it, without changing the file: a copy of the file and of
// any journal a killed writer left beside it is opened, so SQLite rolls the journal back in the copy
// only. Prints one JSON line; exits 0 when it is whole, 1 when it is damaged or inconsistent, 2 when it
// cannot be asked (bad arguments, no such file, no shipped record to compare with). ASSETS is the
// game's assets folder (default: NUMPATHS_ASSETS, else this checkout's).
//
// Whole means: the file is a readable database; the progress record, when present, is a JSON object
// with every member of the record, of the right types, with loop values the level loop can use;
// "FirstLaunch", when present, is 1; "COIN_COUNT", when present, is a whole number >= 0. A store
// without "FirstLaunch" holds at most the record exactly as a first run writes it (the shipped
// record, saved because the store had none): a first run killed before its first-launch set-up leaves
// that, and the next launch runs the set-up again, losing nothing.
#include "engine/core/Log.h"
#include "engine/storage/Record.h"
#include "game/flow/GameData.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace {

struct Row {
    int kind;
    std::string text;
    long long number = 0;
};

int Report(bool ok, const std::string& problem, const nlohmann::json& extra = {}) {
    nlohmann::json out = extra.is_object() ? extra : nlohmann::json::object();
    out["ok"] = ok;
    if (!problem.empty()) out["problem"] = problem;
    // A key of another writer may be any bytes: they are written as U+FFFD, not thrown on.
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return ok ? 0 : 1;
}

} // namespace

#ifndef NUMPATHS_SOURCE_ASSETS
#define NUMPATHS_SOURCE_ASSETS "assets"
#endif

namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record a first run saves: the shipped data asset as the game loads it, written as the store
// keeps it. Empty when the assets cannot be read.
std::string FirstRunRecord(const std::string& assets) {
    const nlohmann::json build = nlohmann::json::parse(ReadText(assets + "/build.json"), nullptr, false);
    std::string file = "data/GameData.json";
    if (build.is_object() && build.contains("assets") && build["assets"].is_object() &&
        build["assets"].contains("GameData") && build["assets"]["GameData"].is_string())
        file = build["assets"]["GameData"].get<std::string>();
    const std::string text = ReadText(assets + "/" + file);
    game::GameData shipped;
    if (text.empty() || !np::ReadRecord(text, shipped, file)) return {};
    return np::WriteRecord(shipped);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: numpaths-store-check PATH [ASSETS]\n");
        return 2;
    }
    const char* assetsEnv = std::getenv("NUMPATHS_ASSETS");
    const std::string assets = argc == 3                 ? argv[2]
                               : assetsEnv && *assetsEnv ? assetsEnv
                                                         : NUMPATHS_SOURCE_ASSETS;
    np::Log::SetEcho(false);
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_regular_file(argv[1], error)) {
        std::fprintf(stderr, "numpaths-store-check: no store file %s\n", argv[1]);
        return 2;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("numpaths-store-check-" + std::to_string(::getpid()));
    fs::create_directories(scratch, error);
    const fs::path copy = scratch / "prefs.db";
    fs::copy_file(argv[1], copy, fs::copy_options::overwrite_existing, error);
    for (const char* suffix : {"-journal", "-wal"})
        if (fs::exists(std::string(argv[1]) + suffix))
            fs::copy_file(std::string(argv[1]) + suffix, copy.string() + suffix,
                          fs::copy_options::overwrite_existing, error);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } cleanup{scratch};
    sqlite3* db = nullptr;
    if (error || sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "numpaths-store-check: cannot open a copy of %s\n", argv[1]);
        sqlite3_close(db);
        return 2;
    }
    std::map<std::string, Row> rows;
    std::string problem;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK ||
        sqlite3_step(check) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok")
        problem = std::string("the database is damaged: ") + sqlite3_errmsg(db);
    sqlite3_finalize(check);
    // A writer killed while it made the file leaves it without the table: the game then starts on an
    // empty store, which loses nothing (nothing had been stored).
    bool hasTable = false;
    sqlite3_stmt* table = nullptr;
    if (problem.empty() &&
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1,
                           &table, nullptr) == SQLITE_OK)
        hasTable = sqlite3_step(table) == SQLITE_ROW;
    sqlite3_finalize(table);
    sqlite3_stmt* all = nullptr;
    if (problem.empty() && hasTable) {
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
            problem = std::string("the table of preferences cannot be read: ") + sqlite3_errmsg(db);
        } else {
            while (sqlite3_step(all) == SQLITE_ROW) {
                const unsigned char* name = sqlite3_column_text(all, 0);
                if (!name) {
                    problem = "a row of the preferences has no key";
                    break;
                }
                Row r;
                r.kind = sqlite3_column_int(all, 1);
                if (const unsigned char* t = sqlite3_column_text(all, 2))
                    r.text = reinterpret_cast<const char*>(t);
                r.number = sqlite3_column_int64(all, 2);
                rows[std::string(reinterpret_cast<const char*>(name), size_t(sqlite3_column_bytes(all, 0)))] =
                    r;
            }
        }
    }
    sqlite3_finalize(all);
    sqlite3_close(db);
    if (!problem.empty()) return Report(false, problem);

    nlohmann::json facts = nlohmann::json::object();
    game::GameData record;
    record.name = "GameData"; // the shipped asset's name, which the stored key carries
    const std::string key = record.DisplayString();
    auto it = rows.find(key);
    if (it != rows.end()) {
        nlohmann::json text = nlohmann::json::parse(it->second.text, nullptr, false);
        if (!text.is_object() || text.empty()) return Report(false, "the record is not a JSON object");
        for (const auto& field : game::GameData::Layout().Fields())
            if (!text.contains(field.name)) return Report(false, "the record has no \"" + field.name + "\"");
        record.levelLoopValue = 1;
        if (!np::ReadRecord(it->second.text, record, key))
            return Report(false, "the record does not read back");
        if (std::string bad = record.Validate(); !bad.empty()) return Report(false, "the record's " + bad);
        facts["fakeLevelIndex"] = record.fakeLevelIndex;
        facts["realLevelIndex"] = record.realLevelIndex;
    }
    if (auto first = rows.find("FirstLaunch"); first != rows.end()) {
        if (first->second.kind != 0 || first->second.number != 1)
            return Report(false, "\"FirstLaunch\" is not 1", facts);
    } else {
        for (const auto& [name, row] : rows)
            if (name != key) return Report(false, "\"" + name + "\" without \"FirstLaunch\"", facts);
        if (it != rows.end()) {
            const std::string firstRun = FirstRunRecord(assets);
            if (firstRun.empty()) {
                std::fprintf(stderr, "numpaths-store-check: no shipped record in %s to compare with\n",
                             assets.c_str());
                return 2;
            }
            if (nlohmann::json::parse(it->second.text, nullptr, false) !=
                nlohmann::json::parse(firstRun, nullptr, false))
                return Report(false, "a record without \"FirstLaunch\" that a first run does not write",
                              facts);
        }
    }
    if (auto coins = rows.find("COIN_COUNT"); coins != rows.end()) {
        if (coins->second.kind != 0 || coins->second.number < 0)
            return Report(false, "\"COIN_COUNT\" is not a whole number from 0", facts);
        facts["coins"] = coins->second.number;
    }
    facts["record"] = it != rows.end();
    return Report(true, "", facts);
}
