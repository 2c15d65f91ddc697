#pragma once
// The state of one upgrade button of the upgrade shop, kept inside GameData.
#include "engine/assets/Fields.h"

#include <cstdint>

namespace game {

struct IncrementalIdleValues {
    int32_t currentUpgradeLevel = 0;
    float totalUpgradeGainValue = 0;
    bool isMaximized = false;

    void ResetValues();

    static const np::RecordLayout& Layout();
};

} // namespace game
