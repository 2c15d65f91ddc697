#pragma once
// Drives the character's animation controller from the hub's SetAnimation: other parts ask for an
// AnimationType and a speed, and this turns it into the controller's bools ("walk", "run", "carry"),
// its played states on layer 0 ("Stumble", "Win", "Fail") and its playback speed.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/AnimationController.h"
#include "game/flow/HubTypes.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class PlayerMovementSettings;

class PlayerAnimation : public np::Component {
  public:
    np::AssetRef<PlayerMovementSettings> playerSettings;
    np::Handle<np::AnimationController> animator;
    float animSpeed = 0;

    void SetAnimation(AnimationType animType, float speed);
    void Idle();
    void Walk();
    void Run();
    void Stumble();
    void Carry(bool value);
    void Win();
    void Fail();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
};

} // namespace game
