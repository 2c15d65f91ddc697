#pragma once
// The button of one upgrade in the shop. A click buys the next level: its price comes off the money in
// the game data, its gain is added to the upgrade's total and the record is saved at once. The texts
// and look are refreshed at the first frame and after each purchase; a button that cannot be used
// (too little money, or the last level bought) turns passive and stays so until the scene loads again.
#include "engine/assets/References.h"
#include "engine/core/Component.h"

#include <cstdint>

namespace np {
class Button;
class ComponentRegistry;
class TextLabel;
class UIImage;
} // namespace np

namespace game {

class GameData;
class PriceHolder;
struct IncrementalIdleValues;
struct PriceHolderStruct;

class UpgradeButton : public np::Component {
  public:
    np::AssetRef<GameData> gameData;
    np::AssetRef<PriceHolder> priceHolder;
    np::Handle<np::Button> upgradeButton;
    np::Handle<np::TextLabel> upgradeRequiredMoneyText;
    np::Handle<np::TextLabel> upgradeLevelText;
    np::Handle<np::UIImage> upgradeLevelBGImage;
    np::Handle<np::UIImage> upgradeMoneyImage;
    np::Handle<np::UIImage> upgradeImage;
    int32_t buttonIndex = 0;

    void ButtonAction();
    void SetButtonValues();
    void MakePassive();
    void Initialize(int32_t _targetButtonIndex);

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;

  private:
    // The record the button works on: its own reference, or else the one the scene's manager shares.
    GameData* Record() const;
    // This button's progress entry and price table, or null after an error in the log naming what is
    // missing.
    IncrementalIdleValues* Progress(const char* operation) const;
    const PriceHolderStruct* Prices(const char* operation) const;
};

} // namespace game
