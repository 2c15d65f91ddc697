/*
 * Sorts trigger contacts by the other object's tag and by the area component found on it or above
 * it, then raises the matching hub event. Entering names the product or unload area concerned,
 * staying grants permission to take or drop, and leaving withdraws it. No contact state is kept
 * here, so listeners must bear repeats of the same value.
 */
#include "game/player/PlayerInteraction.h"

#include "engine/assets/Registry.h"
#include "engine/physics/Physics.h"
#include "game/flow/EventManager.h"
#include "game/idle/ProductArea.h"
#include "game/idle/UnloadArea.h"

namespace game {

namespace {
// The component on the object or, failing that, on its nearest ancestor that has one.
template <class T>
T* InSelfOrAncestors(np::SceneObject& object) {
    // Walks up from the object itself, so the nearest match wins and a collider on a child object
    // still finds its area.
    for (np::Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (T* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
}
} // namespace

void PlayerInteraction::OnTriggerEntered(np::Collider& other) {
    // The raises below may switch colliders off; hold the other side by handle, not by reference.
    np::Handle<np::SceneObject> otherObject(&other.Object());
    if (otherObject->CompareTag("FinishLine")) {
        EventManager::SetWin.Raise();
        if (np::Collider* own = GetComponent<np::Collider>()) own->SetEnabled(false);
    } else if (otherObject->CompareTag("StableArea")) {
        EventManager::SwitchPlayerCanSway.Raise();
    }
    // Looked up again because a handler of the events above may have destroyed the object; the
    // handle then gives null.
    np::SceneObject* o = otherObject.Get();
    if (!o) return;
    if (ProductArea* area = InSelfOrAncestors<ProductArea>(*o)) {
        // An area with no products raises nothing, and the unload branch is not tried for it
        // either.
        if (!area->products.empty()) EventManager::SetCurrentProduct.Raise(area->products.front().Get());
    } else if (UnloadArea* unload = InSelfOrAncestors<UnloadArea>(*o)) {
        EventManager::SetCurrentUnloadProduct.Raise(unload->productType, unload);
    }
}

void PlayerInteraction::OnTriggerStaying(np::Collider& other) {
    Staying(other.Object(), true);
}

void PlayerInteraction::OnTriggerExited(np::Collider& other) {
    Staying(other.Object(), false);
}

// Shared by stay and exit, which differ only in the flag. It tests the product area first, as
// entering does, so that the permission concerns the same area that was named on entry.
void PlayerInteraction::Staying(np::SceneObject& other, bool inside) {
    if (InSelfOrAncestors<ProductArea>(other))
        EventManager::PlayerCanTakeProduct.Raise(inside);
    else if (InSelfOrAncestors<UnloadArea>(other))
        EventManager::PlayerCanUnloadProduct.Raise(inside);
}

void PlayerInteraction::Register(np::ComponentRegistry& registry) {
    registry.Component<PlayerInteraction>("PlayerInteraction");
}

} // namespace game
