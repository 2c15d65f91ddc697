#include "game/puzzle/Spawn.h"

#include "engine/assets/AssetLibrary.h"

namespace game {

np::SceneObject* SpawnCopy(const np::TemplateRef& source, const np::Vec3& position) {
    const np::Template* plan = source.Get();
    if (!plan) return nullptr;
    np::AssetLibrary* library = plan->Library() ? plan->Library() : np::AssetLibrary::Current();
    if (!library) return nullptr;
    // Placed before the copy's hooks run: an effect starts its burst where it stands when it is
    // enabled.
    return library->Instantiate(source, nullptr, position);
}

} // namespace game
