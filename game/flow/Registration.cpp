#include "game/flow/Registration.h"

#include "game/flow/GameData.h"
#include "game/flow/ScriptableManager.h"

namespace game {

void RegisterFlowComponents(np::ComponentRegistry& registry) {
    GameData::Register(registry);
    ScriptableManager::Register(registry);
}

} // namespace game
