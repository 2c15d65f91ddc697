#pragma once
// Ad mediation. The game only starts it at launch and never asks for an ad, so our service records its
// calls. The SDK key is a setting (the NUMPATHS_AD_KEY environment variable, else a key given to the
// build as NUMPATHS_AD_KEY_BUILD); it is checked, and never logged, printed or kept: a missing or
// malformed key is one warning and the game plays on without ads.
#include "game/services/ServiceCall.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

using SdkInitializedHandler = std::function<void()>;

class AdMediationService {
  public:
    virtual ~AdMediationService() = default;
    virtual void AddSdkInitializedHandler(std::shared_ptr<const SdkInitializedHandler> handler) = 0;
    virtual void SetSdkKey(std::string_view key) = 0;
    virtual void SetUserId(std::string_view userId) = 0;
    virtual void SetVerboseLogging(bool verbose) = 0;
    virtual void Initialize(const std::vector<std::string>& adUnitIds) = 0;
    virtual const std::vector<ServiceCall>& Calls() const = 0;
};

constexpr size_t AD_KEY_LENGTH = 86;
constexpr const char* AD_KEY_VARIABLE = "NUMPATHS_AD_KEY";

// 86 characters, each an ASCII letter, digit or underscore.
bool IsValidAdKey(std::string_view key);
// The key setting as supplied (empty when there is none). The caller wipes it after use.
std::string AdKeySetting();

class RecordingAdMediation final : public AdMediationService {
  public:
    void AddSdkInitializedHandler(std::shared_ptr<const SdkInitializedHandler> handler) override;
    // Records only whether the key was accepted ("valid", "missing" or "malformed").
    void SetSdkKey(std::string_view key) override;
    void SetUserId(std::string_view userId) override;
    void SetVerboseLogging(bool verbose) override;
    // With a valid key, tells the SDK-initialised handlers at once, as a started SDK would.
    void Initialize(const std::vector<std::string>& adUnitIds) override;
    const std::vector<ServiceCall>& Calls() const override { return calls_; }

    bool KeyAccepted() const { return keyAccepted_; }
    bool Started() const { return started_; }

  private:
    std::vector<ServiceCall> calls_;
    std::vector<std::shared_ptr<const SdkInitializedHandler>> handlers_;
    bool keyAccepted_ = false;
    bool keyWarned_ = false;
    bool started_ = false;
};

} // namespace game
