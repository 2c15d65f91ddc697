#pragma once
// CoinPanelUI is the coin counter on the screen: the stored total plus the coins of the current run.
// The run's coins count from zero at every draw end and join the total, stored under "COIN_COUNT",
// only when the level is won. The total stops at the largest int.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/TextLabel.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class CoinPanelUI : public np::Component {
  public:
    static constexpr const char* COIN_COUNT_KEY = "COIN_COUNT";

    np::Handle<np::TextLabel> coinText;
    int32_t coinCount = 0;
    int32_t tempCointCount = 0;

    void SetCoinText();
    void CollectCoinFunc();
    void StarDrawActionFunc();
    void SetWinFunc();

    static void Register(np::ComponentRegistry& registry);

  protected:
    // The total stored under "COIN_COUNT": 0 when there is none, or when what is there is no total
    // (then it is kept aside, and the error logged).
    static int32_t StoredCoins();
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
};

} // namespace game
