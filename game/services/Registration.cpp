/*
 * Registers the service start-up components under their class names, which is how the registry can
 * match a name in a scene file to a type.
 */
#include "game/services/Registration.h"

#include "engine/assets/Registry.h"
#include "game/services/AnalyticManager.h"
#include "game/services/SocialSdkInit.h"
#include "game/services/ZorviSdkSingleton.h"

namespace game {

void RegisterServiceComponents(np::ComponentRegistry& registry) {
    registry.Component<AnalyticManager>("AnalyticManager");
    registry.Component<ZorviSdkSingleton>("ZorviSdkSingleton");
    registry.Component<SocialSdkInit>("SocialSdkInit");
}

} // namespace game
