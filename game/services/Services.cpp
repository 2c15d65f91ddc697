/*
 * Holds the process's services in one State and builds each on first request. The default
 * analytics and the device id depend on the data folder, so asking for either settles the folder
 * first, and changing the folder discards both. A reference handed out dangles once its object is
 * replaced, so fetch it again instead of keeping it.
 */
#include "game/services/Services.h"

#include "game/services/DataFolder.h"

#include <optional>

namespace game {

namespace {
struct State {
    // Unset means not looked up yet, as distinct from looked up and found empty.
    std::optional<std::filesystem::path> folder;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AdMediationService> adMediation;
    std::unique_ptr<SocialService> social;
    std::optional<std::string> deviceId;
};
State& S() {
    // Built at the first call, so it is ready even for code that runs during static
    // initialisation.
    static State state;
    return state;
}
} // namespace

const std::filesystem::path& Services::DataFolder() {
    State& s = S();
    if (!s.folder) s.folder = UserDataFolder();
    return *s.folder;
}

void Services::SetDataFolder(std::filesystem::path folder) {
    State& s = S();
    s.folder = std::move(folder);
    s.analytics.reset();
    s.deviceId.reset();
}

AnalyticsService& Services::Analytics() {
    State& s = S();
    if (!s.analytics) s.analytics = std::make_unique<FileAnalytics>(DataFolder());
    return *s.analytics;
}

AdMediationService& Services::AdMediation() {
    State& s = S();
    if (!s.adMediation) s.adMediation = std::make_unique<RecordingAdMediation>();
    return *s.adMediation;
}

SocialService& Services::Social() {
    State& s = S();
    if (!s.social) s.social = std::make_unique<RecordingSocial>();
    return *s.social;
}

// Installing null brings back the default, built at the next request.
void Services::Install(std::unique_ptr<AnalyticsService> service) {
    S().analytics = std::move(service);
}
void Services::Install(std::unique_ptr<AdMediationService> service) {
    S().adMediation = std::move(service);
}
void Services::Install(std::unique_ptr<SocialService> service) {
    S().social = std::move(service);
}

const std::string& Services::DeviceId() {
    State& s = S();
    if (!s.deviceId) s.deviceId = LoadOrMakeDeviceId(DataFolder());
    return *s.deviceId;
}

void Services::Reset() {
    S() = State{};
}

} // namespace game
