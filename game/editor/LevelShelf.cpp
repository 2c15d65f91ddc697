/*
 * Stores level texts under checked ids, either as files in one folder or as string items in a
 * preference store. For a new level, NewId turns the name into a free id and the caller then
 * passes that id to Write. Read, Write and Remove on both shelves test the id with IsShelfId
 * before they touch a file or a key. Neither shelf caches anything: Ids looks at the folder or the
 * store afresh on each call.
 */
#include "game/editor/LevelShelf.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace game::editor {

namespace {

bool IdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// A saved level is a few kilobytes; a file far larger on the shelf is not one of ours.
constexpr std::uintmax_t MAX_LEVEL_FILE = 1 << 20;

} // namespace

// The empty test has to come first, because front() and back() on an empty view are undefined.
// "level-2" passes; "Level", "-a" and "a.b" do not.
bool IsShelfId(std::string_view id) {
    if (id.empty() || id.size() > MAX_SHELF_ID || id.front() == '-' || id.back() == '-') return false;
    return std::all_of(id.begin(), id.end(), IdCharacter);
}

// The id is only chosen here, not reserved: two calls with one name and no Write between them
// return the same id. "My Level!" becomes "my-level", or "my-level-2" when that is taken.
std::string NewId(const LevelShelf& shelf, const std::string& name) {
    // Plain ASCII letters and digits of the name; everything else (spaces, dots, slashes, accents)
    // becomes a single dash.
    std::string base;
    for (char c : name) {
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        // A dash in the name takes the else branch like a space does, so "a - b" gives "a-b" and
        // not "a---b".
        if (IdCharacter(lower) && lower != '-')
            base += lower;
        else if (!base.empty() && base.back() != '-')
            base += '-';
    }
    while (!base.empty() && base.back() == '-') base.pop_back();
    // Four characters stay free for the number: 36 + "-999" is exactly 40. The cut can leave a
    // dash at the end, so the trimming is repeated after it.
    if (base.size() > MAX_SHELF_ID - 4) base.resize(MAX_SHELF_ID - 4);
    while (!base.empty() && base.back() == '-') base.pop_back();
    if (base.empty()) base = "level";
    const std::vector<std::string> taken = shelf.Ids();
    std::string id = base;
    // The plain id counts as the first, so numbering starts at 2.
    for (int n = 2; std::find(taken.begin(), taken.end(), id) != taken.end(); ++n)
        id = base + "-" + std::to_string(n);
    return id;
}

// ---- FolderShelf --------------------------------------------------------------------------------

std::vector<std::string> FolderShelf::Ids() const {
    std::vector<std::string> ids;
    std::error_code ec;
    // With the error_code forms a missing folder gives an empty list instead of an exception;
    // increment(ec) is used because ++ may throw.
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        // A side file left by Write ends in ".new", so it is never listed as a level.
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        const std::string stem = it->path().stem().string();
        if (IsShelfId(stem)) ids.push_back(stem);
    }
    // Directory order is unspecified, hence the sort.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<std::string> FolderShelf::Read(const std::string& id, std::string& error) const {
    if (!IsShelfId(id)) {
        error = "no level \"" + id + "\"";
        return std::nullopt;
    }
    const std::filesystem::path file = File(id);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": not found";
        return std::nullopt;
    }
    // On failure file_size returns the largest uintmax_t, so a file that has just vanished is also
    // stopped here.
    if (std::filesystem::file_size(file, ec) > MAX_LEVEL_FILE) {
        error = file.string() + ": too large for a level";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The test is on the file and not on the string stream: an empty file sets the failbit of
    // text, yet it counts as read and returns an empty string.
    if (!in && !in.eof()) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    return text.str();
}

bool FolderShelf::Write(const std::string& id, const std::string& text, std::string& error) {
    if (!IsShelfId(id)) {
        error = "\"" + id + "\" is not a level's id";
        return false;
    }
    std::error_code ec;
    // A failure here is not reported on its own; it shows up below, when the side file cannot be
    // opened.
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path file = File(id), side = folder_ / (id + ".json.new");
    {
        // The inner block closes the stream before the rename, since some platforms refuse to
        // rename an open file.
        std::ofstream out(side, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing first brings a late write error, such as a full disk, into the test below while
        // the old level is still in place.
        out.flush();
        if (!out) {
            error = "cannot write " + side.string();
            std::filesystem::remove(side, ec);
            return false;
        }
    }
    std::filesystem::rename(side, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(side, ec);
        return false;
    }
    return true;
}

bool FolderShelf::Remove(const std::string& id, std::string& error) {
    std::error_code ec;
    // remove returns false without an error code when there is no such file; a refused id leaves
    // ec clear too, so both read "not found".
    if (!IsShelfId(id) || !std::filesystem::remove(File(id), ec)) {
        error = "cannot delete " + File(id).string() + (ec ? ": " + ec.message() : ": not found");
        return false;
    }
    return true;
}

std::string FolderShelf::Where(const std::string& id) const {
    return File(id).string();
}

// ---- StoreShelf ---------------------------------------------------------------------------------

std::vector<std::string> StoreShelf::Ids() const {
    std::vector<std::string> ids;
    for (const std::string& key : store_.Keys())
        if (IsShelfId(key) && store_.Find(key) && store_.Find(key)->kind == np::PrefValue::Kind::String)
            ids.push_back(key);
    return ids;
}

std::optional<std::string> StoreShelf::Read(const std::string& id, std::string& error) const {
    // A refused id never reaches the store, and a value of another kind is treated as no level, as
    // in Ids.
    const np::PrefValue* v = IsShelfId(id) ? store_.Find(id) : nullptr;
    if (!v || v->kind != np::PrefValue::Kind::String) {
        error = "no level \"" + id + "\"";
        return std::nullopt;
    }
    return v->s;
}

bool StoreShelf::Write(const std::string& id, const std::string& text, std::string& error) {
    if (!IsShelfId(id)) {
        error = "\"" + id + "\" is not a level's id";
        return false;
    }
    store_.SetString(id, text);
    return true;
}

bool StoreShelf::Remove(const std::string& id, std::string& error) {
    if (!IsShelfId(id) || !store_.HasKey(id)) {
        error = "no level \"" + id + "\"";
        return false;
    }
    store_.DeleteKey(id);
    return true;
}

std::string StoreShelf::Where(const std::string& id) const {
    return "this browser's storage (\"" + id + "\")";
}

} // namespace game::editor
