#pragma once
// The social network: the game only starts it, once per run, so our service records its calls.
#include "game/services/ServiceCall.h"

#include <vector>

namespace game {

class SocialService {
  public:
    virtual ~SocialService() = default;
    // No completion handler, no visibility handler, no authentication response.
    virtual void Initialize() = 0;
    virtual const std::vector<ServiceCall>& Calls() const = 0;
};

class RecordingSocial final : public SocialService {
  public:
    void Initialize() override { calls_.push_back({"Initialize", ""}); }
    const std::vector<ServiceCall>& Calls() const override { return calls_; }

  private:
    std::vector<ServiceCall> calls_;
};

} // namespace game
