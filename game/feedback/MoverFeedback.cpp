/*
 * Gives a mover its cues at gates and walls and shows a wrong arrival: its number flashes and
 * shakes, and the difference floats up beside the ring. ShowWrongNumber saves the label's colour
 * and place before animating them, and RestoreLabel puts them back, with labelChanged_ telling
 * whether there is something to put back. The floating difference is an object of its own that
 * fades and is destroyed on its own timer, so RestoreLabel leaves it alone.
 */
#include "game/feedback/MoverFeedback.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/Views.h"
#include "game/feedback/Cues.h"
#include "game/puzzle/Gate.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/Wall.h"

#include <cmath>
#include <string>

namespace game {

namespace {
const char* GateCue(Transactions t) {
    switch (t) {
    case Transactions::ADD:
        return cue::GATE_ADD;
    case Transactions::DEC:
        return cue::GATE_SUB;
    case Transactions::MUL:
        return cue::GATE_MUL;
    case Transactions::DIV:
        return cue::GATE_DIV;
    }
    return cue::GATE_ADD; // an operation outside the four bounces like ADD's gate
}
} // namespace

void MoverFeedback::OnTriggerEntered(np::Collider& other) {
    np::SceneObject& o = other.Object();
    np::Runtime& rt = Object().GetRuntime();
    if (const Gate* gate = o.GetComponent<Gate>()) PlayCue(rt, GateCue(gate->transaction));
    if (o.GetComponent<Wall>()) {
        PlayCue(rt, cue::WALL);
        Vibrate(rt, buzz::WALL);
    }
}

// 7 for a target of 5 gives "+2" and 3 gives "-2", the minus coming from the number itself; equal
// values give a plain "0".
std::string MoverFeedback::DifferenceText(int32_t value, int32_t target) {
    const int64_t d = int64_t(value) - int64_t(target); // both ends of the range apart: no overflow
    return (d > 0 ? "+" : "") + std::to_string(d);
}

void MoverFeedback::RestoreLabel() {
    // The tweens stop first, or they would go on writing over the colour and place put back below.
    flash_.Kill(false);
    shake_.Kill(false);
    Mover* m = mover.Get();
    np::TextView* label = m ? m->valueTMP.Get() : nullptr;
    if (labelChanged_ && label) {
        label->color = labelColor_;
        label->GetTransform().SetLocalPosition(labelPosition_);
    }
    labelChanged_ = false;
}

void MoverFeedback::OnDisabled() {
    RestoreLabel();
}

void MoverFeedback::ShowWrongNumber() {
    Mover* m = mover.Get();
    if (!m) return;
    np::Runtime& rt = Object().GetRuntime();

    if (np::TextView* label = m->valueTMP.Get()) {
        RestoreLabel(); // a flash still running ends where it started
        labelChanged_ = true;
        // Saved only after the restore: a second wrong arrival in mid-flash would otherwise take a
        // half-faded colour and a shifted place for the label's own.
        labelColor_ = label->color;
        labelPosition_ = label->GetTransform().LocalPosition();
        label->color = WRONG;
        flash_ = np::tween::Tint(label->color, labelColor_, FLASH_SECONDS)
                     .WithEase(np::Ease::InQuad)
                     .LinkTo(*label);
        np::Handle<np::TextView> handle(label);
        const np::Vec3 rest = labelPosition_;
        shake_ = np::tween::Value(0, 1, SHAKE_SECONDS, [handle, rest](float t) {
                     np::TextView* l = handle.Get();
                     if (!l) return;
                     // t runs from 0 to 1, so t * SHAKE_SECONDS is the time passed and SHAKE_HZ
                     // the swings per second. The factor 1 - t below shrinks the swing to nothing,
                     // which ends the label at its resting place.
                     const float wave = std::sin(t * SHAKE_SECONDS * SHAKE_HZ * 2 * 3.14159265f);
                     l->GetTransform().SetLocalPosition(rest + np::Vec3(wave * SHAKE_WIDTH * (1 - t), 0, 0));
                 }).LinkTo(*label);
    }

    np::Transform* ring = m->endPos.Get();
    if (!ring) return;
    np::SceneObject& shown = rt.CreateObject("Wrong number difference");
    // Beside the ring, towards the middle of the board: over it, it would hide the mover's own number,
    // and above it stands the target.
    const np::Vec3 ringAt = ring->Position();
    // A ring at x = 3 gets its text on the left, one at x = -3 or exactly 0.5 on the right.
    const float side = ringAt.x > 0.5f ? -1.0f : 1.0f;
    const np::Vec3 at = ringAt + np::Vec3(side * DIFFERENCE_OFFSET, 0.2f, 0);
    shown.GetTransform().SetPosition(at);
    np::TextView& text = shown.AddComponent<np::TextView>();
    text.text = DifferenceText(m->value, m->targetValue);
    text.color = WRONG;
    text.fontSize = 0.8f;
    text.sortingOrder = 20; // over the ring's own number
    np::tween::Move(shown.GetTransform(), at + np::Vec3(0, 0, DIFFERENCE_RISE), DIFFERENCE_SECONDS)
        .WithEase(np::Ease::OutQuad);
    // The outline fades from its own alpha: one of 0.5 is at 0.25 when the text is half gone.
    const float edge = text.outline.a;
    np::Handle<np::TextView> fading(&text);
    // Full for the first 0.4 of the time, then fading over the other 0.6, so it reaches zero as
    // the object is due to be destroyed.
    np::tween::Value(1, 0, DIFFERENCE_SECONDS * 0.6f,
                     [fading, edge](float a) {
                         if (np::TextView* t = fading.Get()) {
                             t->color.a = a;
                             t->outline.a = edge * a;
                         }
                     })
        .WithDelay(DIFFERENCE_SECONDS * 0.4f)
        .LinkTo(text);
    rt.Destroy(shown, DIFFERENCE_SECONDS);
}

} // namespace game
