#pragma once
// What a mover's moments sound like beyond the puzzle's own effects. GameFeedback puts one on every
// mover's object at its first frame; being on the mover's object it hears the mover's contacts, after
// the puzzle's MoverCollider has acted on them:
//
//   a gate entered     the gate's cue (one per operation), with the gate's bounce
//   a wall entered     the wall's bump and a short vibration
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class Mover;

class MoverFeedback : public np::Component {
  public:
    np::Handle<Mover> mover;

    void OnTriggerEntered(np::Collider& other) override;
};

} // namespace game
