/*
 * Finds the user's data folder from the environment and reads or makes the install's device id
 * there. LoadOrMakeDeviceId returns the stored id if the file's first line is valid; otherwise it
 * makes one and, unless the path is unusable, tries to write it. File trouble is logged and a
 * fresh id returned, so the game can go on.
 */
#include "game/services/DataFolder.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

namespace game {

namespace {

constexpr const char* DEVICE_ID_FILE = "device-id";
constexpr size_t DEVICE_ID_LENGTH = 32;

std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values end up alike as an empty path, which makes UserDataFolder
    // try its next choice.
    if (!value || !*value) return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p : std::filesystem::path{}; // a relative base would depend on the cwd
}

// Accepts just what MakeDeviceId produces, so uppercase hex digits are refused.
bool IsDeviceId(const std::string& s) {
    if (s.size() != DEVICE_ID_LENGTH) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string MakeDeviceId() {
    std::random_device device;
    std::string id;
    // Four 32-bit values of eight digits each make up the 32 characters. The padding keeps leading
    // zeros: 255 becomes 000000ff.
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", unsigned(uint32_t(device())));
        id += part;
    }
    return id;
}

} // namespace

std::filesystem::path UserDataFolder() {
    if (auto xdg = AbsoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / "numpaths";
    if (auto home = AbsoluteFromEnv("HOME"); !home.empty()) return home / ".local" / "share" / "numpaths";
    return {};
}

std::string LoadOrMakeDeviceId(const std::filesystem::path& folder) {
    if (folder.empty()) {
        np::Log::Warning("device id: no user data folder; using an id for this run only");
        return MakeDeviceId();
    }
    const std::filesystem::path file = folder / DEVICE_ID_FILE;
    std::error_code ec;
    // An error while looking counts as no file, and the code goes on to make a new id.
    if (std::filesystem::exists(file, ec)) {
        // Something that is not a file there (a FIFO would block the read) is left as it is.
        if (std::string problem = np::RegularFileProblem(file.string()); !problem.empty()) {
            np::Log::Warning("device id: " + file.string() + " " + problem +
                             "; using an id for this run only");
            return MakeDeviceId();
        }
        std::string stored;
        // A failed read leaves the text empty, which IsDeviceId refuses, so a new id is made.
        try {
            stored = np::ReadRegularFile(file.string(), 4096);
        } catch (const np::FileError&) {
        }
        // Only the first line counts; without a newline the whole text is kept. The trimming that
        // follows lets a line ending in CR LF pass.
        stored = stored.substr(0, stored.find('\n'));
        while (!stored.empty() && (stored.back() == '\r' || stored.back() == ' ')) stored.pop_back();
        if (IsDeviceId(stored)) return stored;
        np::Log::Warning("device id: " + file.string() + " does not hold an id; making a new one");
    }
    const std::string id = MakeDeviceId();
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(file, std::ios::trunc);
    out << id << '\n';
    // Buffered text may fail only when it reaches the disk, so it is flushed before the stream is
    // tested.
    out.flush();
    if (!out)
        np::Log::Warning("device id: cannot write " + file.string() + "; using an id for this run only");
    return id;
}

} // namespace game
