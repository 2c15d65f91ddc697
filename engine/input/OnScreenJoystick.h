#pragma once
// The on-screen joystick: a round pad that a finger (or the primary mouse button) grabs and pulls off
// its centre. It reads as a horizontal and a vertical value from -1 to 1, after a dead zone and, per
// axis, an optional snap to -1, 0 or 1.
//
// The control lives on a scene object placed under a parent object that a level shows or hides with it.
// The input module knows nothing of the UI layout or of drawing, so two hooks join it to the rest:
//
//   areaFinder    where the pad is on the screen (centre and radius in pixels); the UI layout installs
//                 it (without one the pad is nowhere and never grabbed)
//   whenEnabled   called each time a joystick is enabled: the game publishes it to whoever asks for
//                 the joystick
//
// Drawing is OnScreenJoystickView (engine/render). A press on the pad counts as a press on the UI only
// when the pad's object also carries a UI graphic that takes hits (an image of the ring, say).
//
// Values are worked out once per frame from that frame's input, on the first read or in the frame hook,
// whichever comes first, so every reader of a frame sees the same values whatever the hook order.
//
//   Horizontal() / Vertical() / Direction()   the values, -1 to 1
//   HandleOffset()                            where the handle is drawn, in pad radii from the centre
//   IsHeld()                                  a finger or the mouse is holding the pad
//   FindArea(out)                             the pad on the screen, through areaFinder
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace np {

class Input;
class Runtime;

struct JoystickArea {
    Vec2 centre{0}; // screen pixels, y up
    float radius = 0;
};

class OnScreenJoystick : public Component {
  public:
    // How far the drawn handle may leave the centre, in pad radii.
    float handleRange = 1;
    // Offsets shorter than this (in pad radii) read as the stick at rest.
    float deadZone = 0;
    // A snapped axis reads -1, 0 or 1: 0 while the stick points within 30 degrees of the other axis.
    bool snapX = false;
    bool snapY = false;

    float Horizontal() const { return Refresh().x; }
    float Vertical() const { return Refresh().y; }
    Vec2 Direction() const { return Refresh(); }
    Vec2 HandleOffset() const;
    bool IsHeld() const;
    // The joystick itself, as a query's answer.
    OnScreenJoystick* Itself() { return this; }

    using AreaFinder = bool (*)(const OnScreenJoystick& joystick, const Input& input, JoystickArea& out);
    using EnabledHook = void (*)(OnScreenJoystick& joystick);
    static inline AreaFinder areaFinder = nullptr;
    static inline EnabledHook whenEnabled = nullptr;

    bool FindArea(JoystickArea& out) const;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

  private:
    enum class Holder : uint8_t { Nobody, Finger, Mouse };

    const Vec2& Refresh() const;
    void Track() const;
    void Release() const;

    // Worked out lazily from const readers; the state is that of the current frame.
    mutable Holder holder_ = Holder::Nobody;
    mutable int finger_ = 0;
    mutable Vec2 offset_{0}; // the holder's offset from the centre, in radii, at most 1 long
    mutable Vec2 value_{0};
    mutable int64_t frame_ = -1;
};

} // namespace np
