#include "game/services/ZorviSdkSingleton.h"

#include "engine/core/Runtime.h"
#include "game/services/Services.h"

#include <algorithm>
#include <memory>
#include <string>

namespace game {

void ZorviSdkSingleton::OnCreated() {
    np::Runtime& runtime = Object().GetRuntime();
    if (runtime.FindAllWithTag("LevelManager").size() > 1) runtime.Destroy(Object());
    // Kept in both cases: a copy that asked to go still goes at the end of the frame.
    runtime.KeepAcrossLoads(Object());
}

void ZorviSdkSingleton::OnFirstFrame() {
    if (Object().IsDestroyRequested()) return;
    ZorviSdkInitialization();
}

void ZorviSdkSingleton::ZorviSdkInitialization() {
    // One do-nothing handler for the whole run, however many times the service is started.
    static const auto onSdkInitialized = std::make_shared<const SdkInitializedHandler>([] {});
    AdMediationService& ads = Services::AdMediation();
    ads.AddSdkInitializedHandler(onSdkInitialized);
    std::string key = AdKeySetting();
    ads.SetSdkKey(key);
    std::fill(key.begin(), key.end(), '\0'); // the secret does not linger in freed memory
    ads.SetUserId(Services::DeviceId());
    ads.SetVerboseLogging(true);
    ads.Initialize({});
}

} // namespace game
