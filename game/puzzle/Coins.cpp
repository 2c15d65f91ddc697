/*
 * Hides a collected coin, puts the coins back and keeps the counter, all driven by events rather
 * than by direct calls between the three components. A draw end starts a run: CoinManager
 * reactivates the coins and CoinPanelUI drops the run's count to zero, so the movers set out over
 * a full board. CollectCoin then raises the run's count by one at a time, and SetWin adds that
 * count to the stored total. A draw start reactivates the coins too, but leaves the count alone.
 */
#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/Coin.h"
#include "game/puzzle/CoinManager.h"
#include "game/puzzle/CoinPanelUI.h"
#include "game/puzzle/PuzzleTypes.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace game {

// ---- Coin ---------------------------------------------------------------------------------------

void Coin::SetVisiable() {
    // A handle whose object is gone reads empty, and the call then does nothing.
    if (np::SceneObject* o = objectParent.Get()) o->SetActive(false);
}

void Coin::Register(np::ComponentRegistry& registry) {
    registry.Component<Coin>("Coin")
        .Field("objectParent", &Coin::objectParent)
        .Call<&Coin::SetVisiable>("SetVisiable");
}

// ---- CoinManager --------------------------------------------------------------------------------

void CoinManager::OnEnabled() {
    // One handler serves both events. Each Attach needs the matching Detach in OnDisabled, with
    // the same method and object.
    EventManager::EndDrawAction.Attach<&CoinManager::StarDrawActionFunc>(this);
    EventManager::StarDrawAction.Attach<&CoinManager::StarDrawActionFunc>(this);
}

void CoinManager::OnDisabled() {
    EventManager::EndDrawAction.Detach<&CoinManager::StarDrawActionFunc>(this);
    EventManager::StarDrawAction.Detach<&CoinManager::StarDrawActionFunc>(this);
}

void CoinManager::OnFirstFrame() {
    // The list holds what SetVisiable hides, the objectParent, not the coin's own object. Entries
    // loaded from designer data stay in front of those added here. Two coins that share a parent
    // add it twice, which only repeats the same activation.
    for (Coin* coin : Object().GetComponentsInChildren<Coin>(false))
        if (coin->Enabled() && coin->objectParent) coinList.push_back(coin->objectParent);
}

void CoinManager::StarDrawActionFunc() {
    for (const np::Handle<np::SceneObject>& coin : coinList)
        if (np::SceneObject* o = coin.Get()) o->SetActive(true);
}

void CoinManager::Register(np::ComponentRegistry& registry) {
    registry.Component<CoinManager>("CoinManager")
        .Field("coinList", &CoinManager::coinList)
        .Call<&CoinManager::StarDrawActionFunc>("StarDrawActionFunc");
}

// ---- CoinPanelUI --------------------------------------------------------------------------------

namespace {
// A count of coins stops at the largest int: one more coin must not turn the total negative.
int32_t AddCoins(int32_t a, int32_t b) {
    // Widened before adding, since overflow of a signed 32-bit sum is undefined. 2147483647 + 1
    // gives 2147483648 here, and the clamp brings it back to 2147483647.
    const int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
} // namespace

int32_t CoinPanelUI::StoredCoins() {
    np::PreferenceStore& store = np::PreferenceStore::Active();
    const np::PrefValue* stored = store.Find(COIN_COUNT_KEY);
    if (!stored) return 0;
    // Zero is a valid total. A stored -5 falls through to the error path below.
    if (stored->kind == np::PrefValue::Kind::Int && stored->i >= 0) return stored->i;
    // Not a total this game writes (a text, a negative number): kept aside, never written over unseen.
    const std::string aside = store.KeepUnreadable(COIN_COUNT_KEY, np::PreferenceStore::ValueText(*stored));
    np::Log::Error(
        std::string("\"") + COIN_COUNT_KEY + "\" holds \"" + np::PreferenceStore::ValueText(*stored) +
        "\", not a number of coins; it is kept aside as \"" + aside + "\" and the count starts at 0");
    return 0;
}

void CoinPanelUI::OnEnabled() {
    EventManager::EndDrawAction.Attach<&CoinPanelUI::StarDrawActionFunc>(this);
    EventManager::CollectCoin.Attach<&CoinPanelUI::CollectCoinFunc>(this);
    EventManager::SetWin.Attach<&CoinPanelUI::SetWinFunc>(this);
}

void CoinPanelUI::OnDisabled() {
    EventManager::EndDrawAction.Detach<&CoinPanelUI::StarDrawActionFunc>(this);
    EventManager::CollectCoin.Detach<&CoinPanelUI::CollectCoinFunc>(this);
    EventManager::SetWin.Detach<&CoinPanelUI::SetWinFunc>(this);
}

void CoinPanelUI::OnFirstFrame() {
    // The stored total replaces any coinCount that came from designer data.
    coinCount = StoredCoins();
    SetCoinText();
}

void CoinPanelUI::SetCoinText() {
    // With a total of 10 and 3 coins in this run the label reads 13; the sum is for display and
    // changes neither field.
    if (np::TextLabel* label = coinText.Get())
        label->text = std::to_string(AddCoins(coinCount, tempCointCount));
}

void CoinPanelUI::CollectCoinFunc() {
    tempCointCount = AddCoins(tempCointCount, 1);
    SetCoinText();
}

void CoinPanelUI::StarDrawActionFunc() {
    // coinCount is untouched, so the label falls back to the total without the abandoned run's
    // coins.
    tempCointCount = 0;
    SetCoinText();
}

void CoinPanelUI::SetWinFunc() {
    // A total of 10 and a run of 3 store 13. A run that ends without a win never reaches this
    // line.
    coinCount = AddCoins(coinCount, tempCointCount);
    np::PreferenceStore::Active().SetInt(COIN_COUNT_KEY, coinCount);
}

void CoinPanelUI::Register(np::ComponentRegistry& registry) {
    registry.Component<CoinPanelUI>("CoinPanelUI")
        .Field("coinText", &CoinPanelUI::coinText)
        .Field("coinCount", &CoinPanelUI::coinCount)
        .Field("tempCointCount", &CoinPanelUI::tempCointCount)
        .Call<&CoinPanelUI::SetCoinText>("SetCoinText")
        .Call<&CoinPanelUI::CollectCoinFunc>("CollectCoinFunc")
        .Call<&CoinPanelUI::StarDrawActionFunc>("StarDrawActionFunc")
        .Call<&CoinPanelUI::SetWinFunc>("SetWinFunc");
}

} // namespace game
