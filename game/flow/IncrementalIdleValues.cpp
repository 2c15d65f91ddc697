/*
 * Puts an upgrade back to level 0 with no gain, and lists its three fields under the names they
 * are stored by, in one layout built on first use.
 */
#include "game/flow/IncrementalIdleValues.h"

namespace game {

void IncrementalIdleValues::ResetValues() {
    currentUpgradeLevel = 0;
    totalUpgradeGainValue = 0;
    isMaximized = false;
}

const np::RecordLayout& IncrementalIdleValues::Layout() {
    static const np::RecordLayout layout =
        np::LayoutOf<IncrementalIdleValues>()
            .Field("currentUpgradeLevel", &IncrementalIdleValues::currentUpgradeLevel)
            .Field("totalUpgradeGainValue", &IncrementalIdleValues::totalUpgradeGainValue)
            .Field("isMaximized", &IncrementalIdleValues::isMaximized);
    return layout;
}

} // namespace game
