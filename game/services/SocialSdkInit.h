#pragma once
// SocialSdkInit starts the social-network service at its first frame, once per process however many
// scenes carry one.
#include "engine/core/Component.h"

namespace game {

class SocialSdkInit : public np::Component {
  public:
    static inline bool isSocialSdkInited = false; // the process has started the service

  protected:
    void OnFirstFrame() override;
};

} // namespace game
