/*
 * Moves products between the world, the carried stack and an unload area, driven by four hub
 * events. The SetCurrent handlers name the product that is next, and the PlayerCan handlers add up
 * time and move it once the wait is over. A take parents the product to the anchor. An unload
 * removes it from the list, passes it to the area, picks the next one of that type and closes the
 * gap. Without a named product the PlayerCan handlers do nothing, not even count time.
 */
#include "game/idle/StackController.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "game/flow/EventManager.h"
#include "game/idle/Product.h"
#include "game/idle/UnloadArea.h"

#include <algorithm>

namespace game {

namespace {
// A null transform becomes a null handle, so passing null to SetCurrentProduct clears the target.
np::TransformRef RefTo(np::Transform* t) {
    return np::TransformRef{np::Handle<np::SceneObject>(t ? &t->Object() : nullptr)};
}
// Vectors closer than this count as the same place.
constexpr float SAME_PLACE = 0.00001f;
} // namespace

// Each Attach here has its Detach in OnDisabled. A handler added to one must be added to the
// other, or the event keeps calling a disabled component.
void StackController::OnEnabled() {
    EventManager::PlayerCanTakeProduct.Attach<&StackController::PlayerCanTakeProduct>(this);
    EventManager::SetCurrentProduct.Attach<&StackController::SetCurrentProduct>(this);
    EventManager::PlayerCanUnloadProduct.Attach<&StackController::PlayerCanUnloadProduct>(this);
    EventManager::SetCurrentUnloadProduct.Attach<&StackController::SetCurrentUnloadProduct>(this);
}

void StackController::OnDisabled() {
    EventManager::PlayerCanTakeProduct.Detach<&StackController::PlayerCanTakeProduct>(this);
    EventManager::SetCurrentProduct.Detach<&StackController::SetCurrentProduct>(this);
    EventManager::PlayerCanUnloadProduct.Detach<&StackController::PlayerCanUnloadProduct>(this);
    EventManager::SetCurrentUnloadProduct.Detach<&StackController::SetCurrentUnloadProduct>(this);
}

float StackController::DeltaTime() const {
    // Inside a physics step this is the fixed step, which is what the stay events come from.
    return Object().GetRuntime().time.deltaTime;
}

void StackController::SetCurrentProduct(np::Transform* product) {
    currentProduct = RefTo(product);
}

void StackController::PlayerCanTakeProduct(bool canTake) {
    if (!canTake || !currentProduct) return;
    timer += DeltaTime();
    // The wait must be exceeded, not just reached: with 0.05 seconds and steps of 0.02 the third
    // call, at 0.06, takes the product. The excess is dropped when the timer goes back to 0.
    if (!(timer > productCollectTime)) return;
    np::Transform* product = currentProduct.Get();
    StackProduct(product);
    timer = 0;
    // Cleared before the raise: the area answers with its next product inside it.
    currentProduct = {};
    EventManager::PlayerTookProduct.Raise(product);
    if (stackSide == StackSides::Front) EventManager::SetAnimation.Raise(AnimationType::StartCarrying, 1);
}

void StackController::StackProduct(np::Transform* product) {
    if (!product) return;
    // Read before the push, so it is the new product's own slot: with two carried, the third goes
    // to local height 2.
    const float n = float(stack.size());
    // Parented before the tweens start, because their targets are in the anchor's local space.
    product->SetParent(stackStartPoint.Get(), true);
    stack.push_back(np::Handle<Product>(product->Object().GetComponent<Product>()));
    np::tween::JumpLocal(*product, np::Vec3(0, n, 0), n == 0 ? 2.0f : 3.0f, 1, 1);
    np::tween::RotateLocal(*product, np::Vec3(0), 1);
}

void StackController::SetCurrentUnloadProduct(ProductTypes productType, UnloadArea* parent) {
    // Searches from the bottom and stops at the first match: for a stack of Type_1, Type_2, Type_2
    // a request for Type_2 picks index 1. Handles whose product is gone are passed over.
    for (const np::Handle<Product>& h : stack) {
        Product* p = h.Get();
        if (p && p->type == productType) {
            currentUnloadProduct = RefTo(&p->GetTransform());
            currentUnloadProductParent = RefTo(parent ? &parent->GetTransform() : nullptr);
            return;
        }
    }
    // With no product of this type on the stack, the empty target makes PlayerCanUnloadProduct
    // return before it touches the timer.
    currentUnloadProduct = {};
}

void StackController::PlayerCanUnloadProduct(bool canUnload) {
    if (!canUnload || !currentUnloadProduct) return;
    timer += DeltaTime();
    if (!(timer > productUnloadTime)) return;
    np::Transform* product = currentUnloadProduct.Get();
    Product* item = product->Object().GetComponent<Product>();
    np::Transform* areaTransform = currentUnloadProductParent.Get();
    UnloadArea* area = areaTransform ? areaTransform->Object().GetComponent<UnloadArea>() : nullptr;
    // An area that has gone (or a product that lost its Product) cannot take the product: keep it on
    // the stack rather than drop it from the list while it still hangs from the anchor.
    if (!item || !area) {
        // Ends the attempts until SetCurrentUnloadProduct names a target again. The timer is not
        // reset on this path.
        currentUnloadProduct = {};
        return;
    }
    auto it = std::find(stack.begin(), stack.end(), np::Handle<Product>(item));
    if (it != stack.end()) stack.erase(it);
    area->StackProduct(product);
    timer = 0;
    // Must come after the erase, or the search would find the product just handed over. It sets up
    // the next unload without waiting for another event.
    SetCurrentUnloadProduct(item->type, area);
    ReArrangeStack();
    if (stack.empty()) EventManager::SetAnimation.Raise(AnimationType::StopCarrying, 1);
}

void StackController::ReArrangeStack() {
    for (size_t i = 0; i < stack.size(); ++i) {
        // A handle that is gone keeps its index, so the products above it do not move into its
        // slot.
        Product* p = stack[i].Get();
        if (!p) continue;
        np::Transform& t = p->GetTransform();
        const np::Vec3 slot(0, float(i), 0);
        // Products below the gap are already in place and get no tween. One that was at height 3
        // and is now at index 2 slides down to 2.
        if (glm::length(t.LocalPosition() - slot) < SAME_PLACE) continue;
        np::tween::MoveLocal(t, slot, 0.2f);
    }
}

void StackController::OnDesignerArrange() {
    // A change of side takes effect through this assignment, since StackProduct reads only
    // stackStartPoint.
    stackStartPoint = stackSide == StackSides::Back ? backSideStackPoint : frontSideStackPoint;
}

void StackController::Register(np::ComponentRegistry& registry) {
    registry.Component<StackController>("StackController")
        .Field("productCollectTime", &StackController::productCollectTime)
        .Field("productUnloadTime", &StackController::productUnloadTime)
        .Field("stack", &StackController::stack)
        .Field("stackStartPoint", &StackController::stackStartPoint)
        .Field("stackSide", &StackController::stackSide)
        .Field("frontSideStackPoint", &StackController::frontSideStackPoint)
        .Field("backSideStackPoint", &StackController::backSideStackPoint)
        .Field("timer", &StackController::timer)
        .Field("currentProduct", &StackController::currentProduct)
        .Field("currentUnloadProduct", &StackController::currentUnloadProduct)
        .Field("currentUnloadProductParent", &StackController::currentUnloadProductParent)
        .Call<&StackController::ReArrangeStack>("ReArrangeStack");
}

} // namespace game
