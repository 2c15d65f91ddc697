#pragma once
// ZorviSdkSingleton starts the ad-mediation service and keeps its scene object alive across scene loads.
// A copy created while more than one active object carries the tag "LevelManager" removes its own
// object at the end of the frame.
#include "engine/core/Component.h"

namespace game {

class ZorviSdkSingleton : public np::Component {
  public:
    // Handler, key, user id, verbose logging, then start, in that order.
    void ZorviSdkInitialization();

  protected:
    void OnCreated() override;
    // A copy that is on its way out does not start the service again.
    void OnFirstFrame() override;
};

} // namespace game
