/*
 * Checks progression events, stamps them with a time, keeps them in memory and appends them to a
 * file as JSON lines. NewProgressionEvent is the way in: it refuses bad events, then stores the
 * event before Append tries the disk, so a failed write takes nothing from the run's list.
 * ProgressionSceneName stands apart and picks the scene name for an event.
 */
#include "game/services/Analytics.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <system_error>

namespace game {

namespace {
std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the local struct, where gmtime would use a buffer shared by the whole
    // process.
    gmtime_r(&now, &utc);
    // A four-digit year gives 20 characters and a terminator, which fits.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
} // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    case ProgressionStatus::Undefined:
        break;
    }
    return "Undefined";
}

std::string ProgressionEventJson(const ProgressionEvent& event) {
    // The ordered type keeps insertion order, so lines read status, name, time; plain json would
    // sort the keys.
    nlohmann::ordered_json line;
    line["status"] = ProgressionStatusName(event.status);
    line["name"] = event.name;
    line["time"] = event.time;
    // A scene name is designer text: bytes that are not UTF-8 are replaced rather than thrown on.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

FileAnalytics::FileAnalytics(std::filesystem::path folder) : folder_(std::move(folder)), clock_(UtcNow) {}

std::filesystem::path FileAnalytics::FilePath() const {
    // Joining onto an empty folder would give the bare file name, which is relative to the current
    // directory.
    return folder_.empty() ? std::filesystem::path{} : folder_ / FILE_NAME;
}

void FileAnalytics::Initialize() {
    ++initializeCount_;
    // Each AnalyticManager calls Initialize on the shared service when created, so only the first
    // call warns.
    if (initializeCount_ == 1 && folder_.empty())
        np::Log::Warning("analytics: no user data folder; progression events are kept for this run only");
}

void FileAnalytics::NewProgressionEvent(ProgressionStatus status, std::string_view progressionName) {
    // The enumeration can hold any int32_t, so a cast value such as 7 is refused here along with
    // Undefined.
    const bool known = status == ProgressionStatus::Start || status == ProgressionStatus::Complete ||
                       status == ProgressionStatus::Fail;
    if (!known) {
        np::Log::Warning("analytics: progression event \"" + std::string(progressionName) + "\" has status " +
                         std::to_string(int32_t(status)) + ", not Start, Complete or Fail; not sent");
        return;
    }
    if (progressionName.empty()) {
        np::Log::Warning(std::string("analytics: a ") + ProgressionStatusName(status) +
                         " progression event without a name; not sent");
        return;
    }
    // Calling an empty std::function throws, so without a clock the time is left empty.
    ProgressionEvent event{status, std::string(progressionName), clock_ ? clock_() : std::string()};
    events_.push_back(event);
    Append(event);
}

void FileAnalytics::Append(const ProgressionEvent& event) {
    if (folder_.empty()) return;
    std::error_code ec;
    // With ec a failure does not throw; the append that follows then fails and gives the warning.
    std::filesystem::create_directories(folder_, ec);
    // Appended only to a regular file: opening a FIFO there would wait for a reader for ever.
    if (!np::AppendToRegularFile(FilePath().string(), ProgressionEventJson(event) + '\n') && !writeWarned_) {
        writeWarned_ = true; // once: a full disk should not flood the log with one line per level
        np::Log::Warning("analytics: cannot write " + FilePath().string() +
                         "; progression events are kept for this run only");
    }
}

std::string ProgressionSceneName(const SceneRef& thisScene, ProgressionStatus status,
                                 std::string_view sender) {
    // A recorded scene wins even if another scene is active by now.
    if (thisScene.set) return thisScene.name;
    const std::string active = np::Runtime::Get().ActiveScene().Name();
    np::Log::Info(std::string(sender) + ": " + ProgressionStatusName(status) +
                  " before any StartLevel of the scene; named after the active scene \"" + active + "\"");
    return active;
}

} // namespace game
