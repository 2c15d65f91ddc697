/*
 * Turns a finger or a mouse press into a stick position within a circular area supplied by
 * areaFinder. Reads and the frame hook go through Refresh, which tracks once per frame count and
 * otherwise returns the cached result. Track keeps the current holder or looks for a new one, then
 * derives the handle offset and the output value from it; losing the area or the holder zeroes
 * both.
 */
#include "engine/input/OnScreenJoystick.h"

#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {
bool Inside(const JoystickArea& area, Vec2 p) {
    return area.radius > 0 && glm::length(p - area.centre) <= area.radius;
}

// An axis snapped to its sign, or to 0 when the direction lies within 30 degrees of the other axis
// (sin 30 = 0.5 of the length).
float Snap(float component, float length) {
    // For (0.4, 0.9) the length is about 0.98, so x is below 0.49 and becomes 0, while y becomes
    // 1.
    if (std::fabs(component) < 0.5f * length) return 0;
    return component > 0 ? 1.0f : -1.0f;
}
} // namespace

bool OnScreenJoystick::FindArea(JoystickArea& out) const {
    const Input* in = Input::Current();
    if (!areaFinder || !in) return false;
    return areaFinder(*this, *in, out) && std::isfinite(out.radius) && out.radius > 0 &&
           std::isfinite(out.centre.x) && std::isfinite(out.centre.y);
}

Vec2 OnScreenJoystick::HandleOffset() const {
    Refresh();
    const float range = std::isfinite(handleRange) ? std::max(handleRange, 0.0f) : 1.0f;
    return offset_ * range;
}

bool OnScreenJoystick::IsHeld() const {
    Refresh();
    return holder_ != Holder::Nobody;
}

void OnScreenJoystick::OnEnabled() {
    Release();
    // Makes the next Refresh track afresh even if this frame was already handled.
    frame_ = -1;
    if (whenEnabled) whenEnabled(*this);
}

void OnScreenJoystick::OnDisabled() {
    // Reset here because Refresh would return the cached value for the rest of a frame it has
    // already handled.
    Release();
}

void OnScreenJoystick::OnFrame() {
    Refresh();
}

const Vec2& OnScreenJoystick::Refresh() const {
    const int64_t frame = Object().GetRuntime().time.frameCount;
    if (frame != frame_) {
        // Noted before tracking, so an areaFinder that reads this joystick gets the cached state
        // and does not recurse.
        frame_ = frame;
        if (IsActiveAndEnabled())
            Track();
        else
            Release();
    }
    return value_;
}

void OnScreenJoystick::Release() const {
    holder_ = Holder::Nobody;
    offset_ = Vec2(0);
    value_ = Vec2(0);
}

void OnScreenJoystick::Track() const {
    const Input* in = Input::Current();
    JoystickArea area;
    if (!in || !FindArea(area)) return Release();

    // Let go first, then grab: a finger that lifts and another that lands in one frame hand over.
    bool found = false;
    Vec2 at{0};
    if (holder_ == Holder::Mouse) {
        found = in->ButtonHeld(0);
        at = in->PointerPosition();
    } else if (holder_ == Holder::Finger) {
        for (const Touch& t : in->Touches()) {
            if (t.fingerId != finger_) continue;
            found = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
            at = t.position;
            break;
        }
    }
    // A finger missing from the list counts as lifted. Sliding out of the area does not let go,
    // since only a grab tests Inside.
    if (!found) holder_ = Holder::Nobody;

    if (holder_ == Holder::Nobody) {
        for (const Touch& t : in->Touches()) {
            if (t.phase == TouchPhase::Began && Inside(area, t.position)) {
                holder_ = Holder::Finger;
                finger_ = t.fingerId;
                at = t.position;
                break;
            }
        }
    }
    // The mouse stands in for a finger off touch platforms, as the UI's own presses do.
    if (holder_ == Holder::Nobody && !in->IsTouchPlatform() && in->ButtonWentDown(0) &&
        Inside(area, in->PointerPosition())) {
        holder_ = Holder::Mouse;
        at = in->PointerPosition();
    }
    if (holder_ == Holder::Nobody) return Release();

    // In units of the radius: with a radius of 100, a point 300 right and 400 up gives (3, 4), cut
    // back to (0.6, 0.8).
    Vec2 offset = (at - area.centre) / area.radius;
    float length = glm::length(offset);
    if (length > 1) {
        offset /= length;
        length = 1;
    }
    offset_ = offset;
    const float dead = std::isfinite(deadZone) ? deadZone : 0.0f;
    // The offset is already stored, so the handle still moves inside the dead zone. The zero test
    // also shields Snap, which would turn a zero component of a zero length into -1.
    if (length <= 0 || length < dead) {
        value_ = Vec2(0);
        return;
    }
    value_ = offset;
    if (snapX) value_.x = Snap(offset.x, length);
    if (snapY) value_.y = Snap(offset.y, length);
}

} // namespace np
