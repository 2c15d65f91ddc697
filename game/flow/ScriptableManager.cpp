#include "game/flow/ScriptableManager.h"

#include "engine/assets/Registry.h"
#include "game/flow/SaveManager.h"
#include "game/flow/Scriptable.h"

namespace game {

void ScriptableManager::OnCreated() {
    if (GameData* data = gameData.Get()) SaveManager::LoadGameData(*data);
    // The accessors hold a handle, so that they answer nullptr rather than reach a destroyed manager.
    np::Handle<ScriptableManager> self(this);
    Scriptable::GameData = [self]() -> GameData* {
        ScriptableManager* m = self.Get();
        return m ? m->GetGameData() : nullptr;
    };
    Scriptable::PlayerSettings = [self]() -> game::PlayerMovementSettings* {
        ScriptableManager* m = self.Get();
        return m ? m->GetPlayerMovementSettings() : nullptr;
    };
}

void ScriptableManager::Register(np::ComponentRegistry& registry) {
    registry.Component<ScriptableManager>("ScriptableManager")
        .Field("gameData", &ScriptableManager::gameData);
}

} // namespace game
