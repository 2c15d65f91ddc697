/*
 * Passes one component registry to the static Register of each utility component in turn; a
 * component added to this folder needs its own call here before a scene can name it.
 */
#include "game/util/Registration.h"

#include "game/util/BoxColliderResizeWithBlendShape.h"
#include "game/util/CapsuleColliderResizeWithBlendShape.h"
#include "game/util/GizmoController.h"
#include "game/util/InteractiveTrigger.h"
#include "game/util/RandomTransformation.h"
#include "game/util/Test.h"

namespace game {

void RegisterUtilComponents(np::ComponentRegistry& registry) {
    RandomTransformation::Register(registry);
    InteractiveTrigger::Register(registry);
    GizmoController::Register(registry);
    Test::Register(registry);
    BoxColliderResizeWithBlendShape::Register(registry);
    CapsuleColliderResizeWithBlendShape::Register(registry);
}

} // namespace game
