#pragma once
// DeliveryProgress tells the progress bar how much of the level's stock has been delivered: the
// products standing in unload areas over all the products of the level (counted at the first frame:
// those waiting in product areas and any already delivered). It raises ChangeProgressBarFillAmount at
// the first frame and whenever the share changes, so a stacking level fills the flow's progress bar
// crate by crate, and with the progress display's win trigger on, the last crate wins the level.
#include "engine/core/Component.h"

#include <cstdint>

namespace np {
class ComponentRegistry;
}

namespace game {

class DeliveryProgress : public np::Component {
  public:
    int32_t total = 0;      // the level's products, counted at the first frame
    int32_t delivered = -1; // in unload areas at the last look; -1 before the first

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

} // namespace game
