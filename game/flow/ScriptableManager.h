#pragma once
// Loads the shared GameData record from the preference store when it is created, and publishes the
// accessors of Scriptable.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "game/flow/GameData.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class PlayerMovementSettings; // game/player

class ScriptableManager : public np::Component {
  public:
    np::AssetRef<GameData> gameData;
    np::AssetRef<game::PlayerMovementSettings> PlayerMovementSettings;

    GameData* GetGameData() { return gameData.Get(); }
    game::PlayerMovementSettings* GetPlayerMovementSettings() { return PlayerMovementSettings.Get(); }

    // Registers gameData. The PlayerMovementSettings field is registered by the module that defines
    // that record (registering ScriptableManager again there adds the field).
    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
};

} // namespace game
