#include "engine/assets/Registry.h"
#include "engine/storage/PreferenceStore.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/Coin.h"
#include "game/puzzle/CoinManager.h"
#include "game/puzzle/CoinPanelUI.h"
#include "game/puzzle/PuzzleTypes.h"

#include <string>

namespace game {

// ---- Coin ---------------------------------------------------------------------------------------

void Coin::SetVisiable() {
    if (np::SceneObject* o = objectParent.Get()) o->SetActive(false);
}

void Coin::Register(np::ComponentRegistry& registry) {
    registry.Component<Coin>("Coin")
        .Field("objectParent", &Coin::objectParent)
        .Call<&Coin::SetVisiable>("SetVisiable");
}

// ---- CoinManager --------------------------------------------------------------------------------

void CoinManager::OnEnabled() {
    EventManager::EndDrawAction.Attach<&CoinManager::StarDrawActionFunc>(this);
    EventManager::StarDrawAction.Attach<&CoinManager::StarDrawActionFunc>(this);
}

void CoinManager::OnDisabled() {
    EventManager::EndDrawAction.Detach<&CoinManager::StarDrawActionFunc>(this);
    EventManager::StarDrawAction.Detach<&CoinManager::StarDrawActionFunc>(this);
}

void CoinManager::OnFirstFrame() {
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
    coinCount = np::PreferenceStore::Active().GetInt(COIN_COUNT_KEY, 0);
    SetCoinText();
}

void CoinPanelUI::SetCoinText() {
    if (np::TextLabel* label = coinText.Get())
        label->text = std::to_string(WrapAdd(coinCount, tempCointCount));
}

void CoinPanelUI::CollectCoinFunc() {
    tempCointCount = WrapAdd(tempCointCount, 1);
    SetCoinText();
}

void CoinPanelUI::StarDrawActionFunc() {
    tempCointCount = 0;
    SetCoinText();
}

void CoinPanelUI::SetWinFunc() {
    coinCount = WrapAdd(coinCount, tempCointCount);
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
