#pragma once
// What a mover's moments sound and look like beyond the puzzle's own effects. GameFeedback puts one
// on every mover's object at its first frame; being on the mover's object it hears the mover's
// contacts, after the puzzle's MoverCollider has acted on them:
//
//   a gate entered     the gate's cue (one per operation), with the gate's bounce
//   a wall entered     the wall's bump and a short vibration
//
// and GameFeedback hands it the arrival with a wrong number: the number flashes red and shakes while
// the mover waits on the ring, and the difference from the target rises beside the ring and fades. The
// mover's own timing is untouched: the flash and the shake are over before its 0.4 s wait is, and
// nothing here moves the mover itself.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace game {

class Mover;

class MoverFeedback : public np::Component {
  public:
    static constexpr float FLASH_SECONDS = 0.35f;
    static constexpr float SHAKE_SECONDS = 0.3f;
    static constexpr float SHAKE_WIDTH = 0.12f; // world units each way
    static constexpr float SHAKE_HZ = 14;
    static constexpr float DIFFERENCE_SECONDS = 0.9f;
    static constexpr float DIFFERENCE_RISE = 0.6f;   // world units towards the top of the board
    static constexpr float DIFFERENCE_OFFSET = 1.4f; // world units beside the ring
    static inline const np::Color WRONG{0.96f, 0.26f, 0.26f, 1};

    np::Handle<Mover> mover;

    void OnTriggerEntered(np::Collider& other) override;
    // The mover arrived on its ring with a number that is not the target.
    void ShowWrongNumber();

    // "+3" when the mover carries 3 more than the target, "-2" when 2 less.
    static std::string DifferenceText(int32_t value, int32_t target);

  protected:
    void OnDisabled() override;

  private:
    void RestoreLabel();

    np::Tween flash_, shake_;
    bool labelChanged_ = false;
    np::Color labelColor_;
    np::Vec3 labelPosition_{0};
};

} // namespace game
