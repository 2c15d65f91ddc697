/*
 * Translates animation requests into calls on the animation controller. A request arrives through
 * the hub at SetAnimation, which picks the method for its type and then may override the playback
 * speed that the method set. The methods look the controller up through its handle on each call
 * and do nothing when it is gone. Walking and running are lasting bools that exclude each other,
 * carrying is a separate bool that survives them, and stumbling, winning and failing are states
 * played directly.
 */
#include "game/player/PlayerAnimation.h"

#include "engine/assets/Registry.h"
#include "engine/render/AnimationController.h"
#include "game/flow/EventManager.h"
#include "game/player/PlayerMovementSettings.h"

namespace game {

void PlayerAnimation::OnEnabled() {
    EventManager::SetAnimation.Attach<&PlayerAnimation::SetAnimation>(this);
}

// Pairs with OnEnabled, so a disabled component ignores the hub's requests.
void PlayerAnimation::OnDisabled() {
    EventManager::SetAnimation.Detach<&PlayerAnimation::SetAnimation>(this);
}

void PlayerAnimation::OnFirstFrame() {
    // Copied once, so a later change to the asset does not reach animSpeed. Without settings it
    // keeps its own value, 0 by default.
    if (const PlayerMovementSettings* s = playerSettings.Get()) animSpeed = s->animationSpeed;
}

// The order matters: the chosen method sets a speed first, and the override must come after it to
// last. With animSpeed 1.5, Walk at speed 1 plays at 1.5 and Walk at speed 2 plays at 2. A type
// outside the list changes no pose, but its speed still applies.
void PlayerAnimation::SetAnimation(AnimationType animType, float speed) {
    switch (animType) {
    case AnimationType::Idle:
        Idle();
        break;
    case AnimationType::Walk:
        Walk();
        break;
    case AnimationType::Run:
        Run();
        break;
    case AnimationType::Stuble:
        Stumble();
        break;
    case AnimationType::StartCarrying:
        Carry(true);
        break;
    case AnimationType::StopCarrying:
        Carry(false);
        break;
    case AnimationType::Win:
        Win();
        break;
    case AnimationType::Fail:
        Fail();
        break;
    default:
        break;
    }
    // A speed of exactly 1 keeps the playback speed that the animation type set.
    if (speed != 1)
        if (np::AnimationController* a = animator.Get()) a->SetSpeed(speed);
}

// Uses normal speed, not animSpeed, and leaves "carry" alone, so a player who stops while carrying
// goes on carrying.
void PlayerAnimation::Idle() {
    if (np::AnimationController* a = animator.Get()) {
        a->SetSpeed(1);
        a->SetBool("walk", false);
        a->SetBool("run", false);
    }
}

void PlayerAnimation::Walk() {
    if (np::AnimationController* a = animator.Get()) {
        a->SetSpeed(animSpeed);
        a->SetBool("walk", true);
        a->SetBool("run", false);
    }
}

// Both bools are written each time, so changing from Walk to Run needs no Idle in between.
void PlayerAnimation::Run() {
    if (np::AnimationController* a = animator.Get()) {
        a->SetSpeed(animSpeed);
        a->SetBool("run", true);
        a->SetBool("walk", false);
    }
}

// Leaves the bools as they were: a player who was running still has "run" set after the stumble.
void PlayerAnimation::Stumble() {
    if (np::AnimationController* a = animator.Get()) {
        a->SetSpeed(animSpeed);
        a->Play("Stumble", 0);
    }
}

void PlayerAnimation::Carry(bool value) {
    if (np::AnimationController* a = animator.Get()) {
        a->SetSpeed(animSpeed);
        a->SetBool("carry", value);
    }
}

void PlayerAnimation::Win() {
    if (np::AnimationController* a = animator.Get()) {
        a->SetSpeed(animSpeed);
        a->Play("Win", 0);
    }
}

void PlayerAnimation::Fail() {
    if (np::AnimationController* a = animator.Get()) {
        a->SetSpeed(1);
        a->Play("Fail", 0);
    }
}

void PlayerAnimation::Register(np::ComponentRegistry& r) {
    r.Enum<AnimationType>({{"Idle", AnimationType::Idle},
                           {"Walk", AnimationType::Walk},
                           {"Run", AnimationType::Run},
                           {"Stuble", AnimationType::Stuble},
                           {"StartCarrying", AnimationType::StartCarrying},
                           {"StopCarrying", AnimationType::StopCarrying},
                           {"Win", AnimationType::Win},
                           {"Fail", AnimationType::Fail}});
    // The methods are also registered as calls by name. A call made that way skips SetAnimation,
    // so the speed that the method sets stands.
    r.Component<PlayerAnimation>("PlayerAnimation")
        .Field("playerSettings", &PlayerAnimation::playerSettings)
        .Field("animator", &PlayerAnimation::animator)
        .Call<&PlayerAnimation::Idle>("Idle")
        .Call<&PlayerAnimation::Walk>("Walk")
        .Call<&PlayerAnimation::Run>("Run")
        .Call<&PlayerAnimation::Stumble>("Stumble")
        .Call<&PlayerAnimation::Carry>("Carry")
        .Call<&PlayerAnimation::Win>("Win")
        .Call<&PlayerAnimation::Fail>("Fail");
}

} // namespace game
