/*
 * Turns physics contacts into game effects for the route in drawManager. On touching another
 * MoverCollider it stops its own route and pushes its own mover along the other's heading, leaving
 * the other side to that collider. A trigger's object is tested for Gate, Wall and Coin in turn,
 * so one object carrying several of them has each effect. Calls made on the way can change the
 * scene, so objects and components are looked up again between steps.
 */
#include "game/puzzle/MoverCollider.h"

#include "engine/assets/Registry.h"
#include "engine/physics/Physics.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/Coin.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Gate.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/PuzzleTypes.h"
#include "game/puzzle/Wall.h"

namespace game {

void MoverCollider::OnContactEntered(const np::Collision& collision) {
    if (!collision.collider) return;
    const MoverCollider* other = collision.Object().GetComponent<MoverCollider>();
    if (!other) return;
    const DrawManager* otherRoute = other->drawManager.Get();
    // If the other side has no route the push is zero, but this mover is still stopped.
    const np::Vec3 dir = otherRoute ? otherRoute->MoverCurrentDirection() : np::Vec3(0);
    if (DrawManager* route = drawManager.Get()) {
        route->MoverCollisonStop();
        if (Mover* m = route->mover.Get()) m->MoverCrahGo(dir);
    }
    if (DevGameManager* dev = DevGameManager::ins.Get())
        dev->CollisionPlayParticle(GetTransform().Position());
    if (EventManager::CollisonMover.HasHandlers()) EventManager::CollisonMover.Raise();
}

void MoverCollider::OnTriggerEntered(np::Collider& other) {
    // The other collider is only valid during this call, and a handler below may deactivate its
    // object: keep a handle to the object and look it up after each step.
    np::Handle<np::SceneObject> otherObject(&other.Object());

    if (Gate* gate = otherObject ? otherObject->GetComponent<Gate>() : nullptr) {
        const int32_t g = gate->gateValue;
        DrawManager* route = drawManager.Get();
        const int32_t v = route ? route->GetMoverValue() : 0;
        if (route) {
            // The route takes an amount to add, so multiplying and dividing are passed as the
            // difference from the current number v. With v 6 and a gate of 3, MUL adds 18 - 6 = 12
            // and gives 18. With v 7 and a gate of 2, DIV adds 3 - 7 = -4 and gives 3. Dividing by
            // 0 adds 0.
            switch (gate->transaction) {
            case Transactions::ADD:
                route->AddValueMover(g);
                break;
            case Transactions::DEC:
                route->AddValueMover(WrapNeg(g));
                break;
            case Transactions::MUL:
                route->AddValueMover(WrapSub(WrapMul(v, g), v));
                break;
            case Transactions::DIV:
                route->AddValueMover(WrapSub(TruncatedDiv(v, g), v));
                break;
            }
        }
        // The gate bounces even when this collider has no route and no number was changed.
        if (Gate* still = otherObject ? otherObject->GetComponent<Gate>() : nullptr) still->GateBounce();
    }
    if (otherObject && otherObject->GetComponent<Wall>()) {
        if (DrawManager* route = drawManager.Get())
            if (Mover* m = route->mover.Get()) m->CollisionWall();
        if (DevGameManager* dev = DevGameManager::ins.Get())
            dev->CollisionPlayParticle(GetTransform().Position());
    }
    if (otherObject && otherObject->GetComponent<Coin>()) {
        EventManager::CollectCoin.Raise();
        if (otherObject) {
            // Read before SetVisiable is called on the coin, so the effect plays where the coin
            // was collected.
            const np::Vec3 at = otherObject->GetTransform().Position();
            if (DevGameManager* dev = DevGameManager::ins.Get()) dev->CollectCoinParticle(at);
        }
        if (Coin* coin = otherObject ? otherObject->GetComponent<Coin>() : nullptr) coin->SetVisiable();
    }
}

void MoverCollider::Register(np::ComponentRegistry& registry) {
    registry.Component<MoverCollider>("MoverCollider").Field("drawManager", &MoverCollider::drawManager);
}

} // namespace game
