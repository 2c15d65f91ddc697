/*
 * Checks the ad key and records the calls made to the mediation service, without contacting an ad
 * network. SetSdkKey decides whether a later Initialize may start, so the key has to be set first,
 * and handlers must be added before Initialize to be told. Calls are recorded ahead of the checks,
 * so refused ones are listed too.
 */
#include "game/services/AdMediation.h"

#include "engine/core/Log.h"

#include <cstdlib>

namespace game {

bool IsValidAdKey(std::string_view key) {
    if (key.size() != AD_KEY_LENGTH) return false;
    for (char c : key) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string AdKeySetting() {
    // A variable that is set but empty counts as absent, so a key given to the build still
    // applies.
    if (const char* value = std::getenv(AD_KEY_VARIABLE); value && *value) return value;
#ifdef NUMPATHS_AD_KEY_BUILD
    return NUMPATHS_AD_KEY_BUILD;
#else
    return {};
#endif
}

void RecordingAdMediation::AddSdkInitializedHandler(std::shared_ptr<const SdkInitializedHandler> handler) {
    calls_.push_back({"AddSdkInitializedHandler", ""});
    // Null handlers are recorded but not stored, so Initialize can dereference its pointers
    // unchecked.
    if (handler) handlers_.push_back(std::move(handler));
}

void RecordingAdMediation::SetSdkKey(std::string_view key) {
    // The latest key decides: a malformed key after a valid one withdraws acceptance.
    keyAccepted_ = IsValidAdKey(key);
    const char* verdict = keyAccepted_ ? "valid" : key.empty() ? "missing" : "malformed";
    calls_.push_back({"SetSdkKey", verdict});
    if (keyAccepted_ || keyWarned_) return;
    keyWarned_ = true;
    // The message names the setting, never its value: a near-miss key is still mostly the secret.
    np::Log::Warning(std::string("ad mediation: the SDK key setting ") + AD_KEY_VARIABLE + " is " +
                     (key.empty() ? "missing" : "not 86 letters, digits or underscores") +
                     "; ads stay off and the game plays on");
}

void RecordingAdMediation::SetUserId(std::string_view userId) {
    calls_.push_back({"SetUserId", std::string(userId)});
}

void RecordingAdMediation::SetVerboseLogging(bool verbose) {
    calls_.push_back({"SetVerboseLogging", verbose ? "true" : "false"});
}

void RecordingAdMediation::Initialize(const std::vector<std::string>& adUnitIds) {
    calls_.push_back({"Initialize", std::to_string(adUnitIds.size()) + " ad units"});
    // The handlers run at most once per object, however often this is called.
    if (!keyAccepted_ || started_) return;
    started_ = true;
    const auto handlers = handlers_; // a handler may add another
    for (const auto& h : handlers)
        if (*h) (*h)();
}

} // namespace game
