/*
 * Shows and sells one upgrade. The first frame loads the saved record and fills in the texts; a
 * click then checks the money, changes the record, refreshes the button and saves. Progress and
 * price table are looked up again on each call, and both use buttonIndex, so the two lists must
 * keep their upgrades in the same order. SetButtonValues only ever turns the button passive, never
 * active again.
 */
#include "game/idle/UpgradeButton.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "game/flow/GameData.h"
#include "game/flow/SaveManager.h"
#include "game/flow/Scriptable.h"
#include "game/idle/PriceHolder.h"

#include <string>

namespace game {

namespace {
// The level shown to the player counts from 1.
std::string LevelText(int32_t level) {
    // Level 0 reads "Level 1". The sum is unsigned so that the largest level wraps instead of
    // overflowing a signed integer.
    return "Level " + std::to_string(int32_t(uint32_t(level) + 1u));
}
} // namespace

void UpgradeButton::OnFirstFrame() {
    // Loaded before the texts are set, so they show the saved level and money.
    if (GameData* data = Record()) SaveManager::LoadGameData(*data);
    SetButtonValues();
}

GameData* UpgradeButton::Record() const {
    if (GameData* data = gameData.Get()) return data;
    // The shared accessor may itself be unset, so it is tested before it is called; callers must
    // expect null.
    return Scriptable::GameData ? Scriptable::GameData() : nullptr;
}

IncrementalIdleValues* UpgradeButton::Progress(const char* operation) const {
    GameData* data = Record();
    const std::string who = "UpgradeButton on \"" + Object().Path() + "\", " + operation + ": ";
    if (!data) {
        np::Log::Error(who + "no game data to read the upgrade from");
        return nullptr;
    }
    if (buttonIndex < 0 || size_t(buttonIndex) >= data->upgradeValues.size()) {
        np::Log::Error(who + "buttonIndex " + std::to_string(buttonIndex) +
                       " has no entry in upgradeValues of \"" + data->name + "\" (" +
                       std::to_string(data->upgradeValues.size()) + " entries)");
        return nullptr;
    }
    // Points into the record's own vector, so changes through it are changes to what gets saved.
    // It must not be kept across a resize of upgradeValues.
    return &data->upgradeValues[size_t(buttonIndex)];
}

// Works like Progress but returns a read-only entry. The operation name only serves to tell in the
// log which call failed.
const PriceHolderStruct* UpgradeButton::Prices(const char* operation) const {
    const std::string who = "UpgradeButton on \"" + Object().Path() + "\", " + operation + ": ";
    PriceHolder* holder = priceHolder.Get();
    if (!holder) {
        np::Log::Error(who + "no priceHolder");
        return nullptr;
    }
    if (buttonIndex < 0 || size_t(buttonIndex) >= holder->priceValues.size()) {
        np::Log::Error(who + "buttonIndex " + std::to_string(buttonIndex) +
                       " has no entry in priceValues of \"" + holder->name + "\" (" +
                       std::to_string(holder->priceValues.size()) + " entries)");
        return nullptr;
    }
    return &holder->priceValues[size_t(buttonIndex)];
}

void UpgradeButton::SetButtonValues() {
    IncrementalIdleValues* progress = Progress("SetButtonValues");
    if (!progress) return;
    np::TextLabel* price = upgradeRequiredMoneyText.Get();
    np::TextLabel* level = upgradeLevelText.Get();
    // Handled before the price table is looked up, so a maximized upgrade shows its state even
    // without a priceHolder.
    if (progress->isMaximized) {
        if (price) {
            price->text = "MAX";
            // A label without a rect of its own fills its parent; give it one that still does, so
            // that only the offset changes.
            np::ScreenRect* rect = price->Object().GetComponent<np::ScreenRect>();
            if (!rect) {
                rect = &price->Object().AddComponent<np::ScreenRect>();
                rect->Stretch();
            }
            rect->anchoredPosition = np::Vec2(0, -100);
        }
        if (level) level->text = LevelText(progress->currentUpgradeLevel);
        // There is no price left to pay, so the money image beside it is hidden.
        if (np::UIImage* money = upgradeMoneyImage.Get()) money->Object().SetActive(false);
        MakePassive();
        return;
    }
    const PriceHolderStruct* table = Prices("SetButtonValues");
    if (!table) return;
    // The level doubles as the index of the next purchase: at level 0 the first entry holds the
    // price to show.
    const int32_t index = progress->currentUpgradeLevel;
    if (index < 0 || size_t(index) >= table->priceAndValueList.size()) {
        np::Log::Error("UpgradeButton on \"" + Object().Path() + "\", SetButtonValues: currentUpgradeLevel " +
                       std::to_string(index) + " is outside the price table \"" + table->name + "\" (" +
                       std::to_string(table->priceAndValueList.size()) + " levels)");
        return;
    }
    const int32_t required = table->priceAndValueList[size_t(index)].requiredMoneyValue;
    if (price) price->text = std::to_string(required);
    if (level) level->text = LevelText(index);
    // Record is not null here, since Progress found its entry in it. Money equal to the price is
    // enough.
    if (Record()->totalMoneyAmount >= required) return;
    MakePassive();
}

void UpgradeButton::MakePassive() {
    // References left empty are skipped here and below, so a button without some of its images
    // still works.
    if (np::Button* button = upgradeButton.Get()) button->interactable = false;
    // White at 150 of 255 alpha, about 59 percent, replaces whatever colour the images had.
    const np::Color greyed = np::Color::FromBytes(255, 255, 255, 150);
    for (const np::Handle<np::UIImage>& image : {upgradeMoneyImage, upgradeImage, upgradeLevelBGImage})
        if (np::UIImage* i = image.Get()) i->color = greyed;
}

void UpgradeButton::ButtonAction() {
    IncrementalIdleValues* progress = Progress("ButtonAction");
    // The prices are asked for only once the progress is found, so a click with both missing logs
    // one error.
    const PriceHolderStruct* table = progress ? Prices("ButtonAction") : nullptr;
    if (!table) return;
    const int32_t index = progress->currentUpgradeLevel;
    const size_t levels = table->priceAndValueList.size();
    if (index < 0 || size_t(index) >= levels) {
        np::Log::Error("UpgradeButton on \"" + Object().Path() + "\", ButtonAction: currentUpgradeLevel " +
                       std::to_string(index) + " is outside the price table \"" + table->name + "\" (" +
                       std::to_string(levels) + " levels)");
        return;
    }
    GameData& data = *Record();
    const PriceAnodValue& entry = table->priceAndValueList[size_t(index)];
    // Checked again at the click, because another button on the same record may have spent the
    // money since this one was refreshed.
    if (data.totalMoneyAmount < entry.requiredMoneyValue) return;
    progress->totalUpgradeGainValue += entry.upgradeAmount;
    data.totalMoneyAmount = int32_t(uint32_t(data.totalMoneyAmount) - uint32_t(entry.requiredMoneyValue));
    // With three levels, buying at index 0 or 1 moves on to 1 or 2. Buying at index 2 sets
    // isMaximized and leaves the index, so the text stays "Level 3". The check above ensures at
    // least one level, so levels - 1 cannot wrap.
    if (size_t(index) < levels - 1)
        ++progress->currentUpgradeLevel;
    else
        progress->isMaximized = true;
    SetButtonValues();
    // Saved last, so that the gain, the money and the new level go into the same save.
    SaveManager::SaveGameData(data);
}

// Changes only the index. Called before the first frame, it is picked up by OnFirstFrame; later,
// the texts keep the old upgrade until SetButtonValues runs.
void UpgradeButton::Initialize(int32_t _targetButtonIndex) {
    buttonIndex = _targetButtonIndex;
}

void UpgradeButton::Register(np::ComponentRegistry& registry) {
    registry.Component<UpgradeButton>("UpgradeButton")
        .Field("gameData", &UpgradeButton::gameData)
        .Field("priceHolder", &UpgradeButton::priceHolder)
        .Field("upgradeButton", &UpgradeButton::upgradeButton)
        .Field("upgradeRequiredMoneyText", &UpgradeButton::upgradeRequiredMoneyText)
        .Field("upgradeLevelText", &UpgradeButton::upgradeLevelText)
        .Field("upgradeLevelBGImage", &UpgradeButton::upgradeLevelBGImage)
        .Field("upgradeMoneyImage", &UpgradeButton::upgradeMoneyImage)
        .Field("upgradeImage", &UpgradeButton::upgradeImage)
        .Field("buttonIndex", &UpgradeButton::buttonIndex)
        .Call<&UpgradeButton::ButtonAction>("ButtonAction")
        .Call<&UpgradeButton::SetButtonValues>("SetButtonValues")
        .Call<&UpgradeButton::MakePassive>("MakePassive")
        .Call<&UpgradeButton::Initialize>("Initialize");
}

} // namespace game
