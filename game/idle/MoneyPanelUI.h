#pragma once
// MoneyPanelUI shows the money the upgrade shop spends: the record's totalMoneyAmount on a label, read
// every frame, so a purchase shows at once (a CountUpLabel on the label makes it count there).
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace np {
class ComponentRegistry;
class TextLabel;
} // namespace np

namespace game {

class GameData;

class MoneyPanelUI : public np::Component {
  public:
    np::AssetRef<GameData> gameData;
    np::Handle<np::TextLabel> moneyText;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFrame() override;
};

} // namespace game
