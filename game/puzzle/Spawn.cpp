#include "game/puzzle/Spawn.h"

#include "engine/assets/AssetLibrary.h"
#include "engine/core/Runtime.h"

namespace game {

np::SceneObject* SpawnCopy(const np::TemplateRef& source, const np::Vec3& position) {
    const np::Template* plan = source.Get();
    if (!plan) return nullptr;
    np::AssetLibrary* library = plan->Library() ? plan->Library() : np::AssetLibrary::Current();
    if (!library) return nullptr;
    // Placed inside the build, before the copy's hooks run: an effect starts its burst where it
    // stands when it is enabled.
    np::Runtime& rt = np::Runtime::Get();
    rt.BeginBuild();
    np::SceneObject* copy = library->Instantiate(source, nullptr);
    if (copy) copy->GetTransform().SetPosition(position);
    rt.EndBuild();
    return copy;
}

} // namespace game
