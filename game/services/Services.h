#pragma once
// The game's outside services, one per process: analytics, ad mediation and the social network, each
// behind its interface, plus the data folder they write to and the install's device id. Made on first
// use with our own implementations; tests and the headless runner point them at a folder of their own
// or install others.
//
//   Services::Analytics() / AdMediation() / Social()     the services in use
//   Services::Install(service)                            replace one
//   Services::DataFolder() / SetDataFolder(folder)        where analytics and the device id are kept
//   Services::DeviceId()                                  the install's random id (made once, then read)
//   Services::Reset()                                     back to program start (tests)
#include "game/services/AdMediation.h"
#include "game/services/Analytics.h"
#include "game/services/Social.h"

#include <filesystem>
#include <memory>
#include <string>

namespace game {

struct Services {
    static AnalyticsService& Analytics();
    static AdMediationService& AdMediation();
    static SocialService& Social();

    static void Install(std::unique_ptr<AnalyticsService> service);
    static void Install(std::unique_ptr<AdMediationService> service);
    static void Install(std::unique_ptr<SocialService> service);

    // The user's data folder unless set. Setting it drops the analytics made for the old folder (an
    // installed one is replaced too) and the device id read from it.
    static const std::filesystem::path& DataFolder();
    static void SetDataFolder(std::filesystem::path folder);
    static const std::string& DeviceId();

    static void Reset();
};

} // namespace game
