/*
 * Fades objects in or out around a change of their active state, and looks up direct children
 * through the transform, returning their scene objects. A fade outlives the call that starts it:
 * SetActiveFade returns at once and a completion callback sets the final state.
 */
#include "game/util/GameObjectExtention.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/FadingGroup.h"

namespace game {

void GameObjectExtention::SetActiveFade(np::SceneObject& go, bool value, float duration) {
    np::FadingGroup* group = go.GetComponent<np::FadingGroup>();
    // When hiding, the object stays active until the fade completes, so it remains visible
    // meanwhile.
    if (value) go.SetActive(true);
    if (group) {
        // The completion runs frames later: by then the object may be gone, so hold it by handle.
        np::Handle<np::SceneObject> target(&go);
        np::tween::Fade(*group, value ? 1.0f : 0.0f, duration).WhenComplete([target, value] {
            if (np::SceneObject* o = target.Get()) o->SetActive(value);
        });
        return;
    }
    np::Log::Warning("SetActiveFade: " + go.Path() + " has no fading group");
    if (!value) go.SetActive(false);
}

std::vector<np::SceneObject*> GameObjectExtention::GetChildren(np::SceneObject& go) {
    std::vector<np::SceneObject*> children;
    const np::Transform& t = go.GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) children.push_back(&t.Child(i)->Object());
    return children;
}

np::SceneObject* GameObjectExtention::GetChild(np::SceneObject& go, int index) {
    // Rejected before the cast, because -1 as a size_t would become the largest possible index.
    if (index < 0) return nullptr;
    np::Transform* child = go.GetTransform().Child(size_t(index));
    return child ? &child->Object() : nullptr;
}

} // namespace game
