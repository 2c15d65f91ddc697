// The UI's small helpers beyond the panels of UIManager: the motions AppearMotion, LoopMotion and
// CountUpLabel, which move only what is drawn, on real time, never what a panel or a label holds or
// when it is shown; and PanelToggle, which shows and hides a panel from its buttons.
#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/flow/AppearMotion.h"
#include "game/flow/CountUpLabel.h"
#include "game/flow/LoopMotion.h"
#include "game/flow/PanelToggle.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace game {

namespace {
constexpr float TAU = 6.28318531f;

// Unscaled time goes on while game time is paused, so the motions also run on a pause panel.
float RealDelta(const np::Component& c) {
    return c.Object().GetRuntime().time.unscaledDeltaTime;
}
} // namespace

// ---- AppearMotion ---------------------------------------------------------------------------------

void AppearMotion::OnEnabled() {
    np::Transform& t = GetTransform();
    np::ScreenRect* rect = GetComponent<np::ScreenRect>();
    // The rest pose is read at the first enable only. Later enables reuse it, so a scale or
    // position that other code sets afterwards is overwritten by Rest.
    if (!restKnown_) {
        restScale_ = t.LocalScale();
        restPosition_ = rect ? rect->anchoredPosition : np::Vec2(0);
        restKnown_ = true;
    }
    Rest();
    // Written as a negation so that NaN also returns here, as zero and negative durations do,
    // leaving the object in its rest pose with no motion.
    if (!(duration > 0)) return;
    if (fromScale != 1) {
        // The start size is set here, not left to the tween, so the object already has it while
        // the delay runs.
        t.SetLocalScale(restScale_ * fromScale);
        grow_ =
            np::tween::Scale(t, restScale_, duration).WithDelay(delay).WithEase(np::Ease::OutBack).Unscaled();
    }
    if (rect && (fromOffset.x != 0 || fromOffset.y != 0)) {
        rect->anchoredPosition = restPosition_ + fromOffset;
        // The step function holds a handle, not the raw pointer, and looks it up on each call, so
        // a rect destroyed during the slide is skipped. The value k runs from 1 to 0: with an
        // offset of (0, -200), k = 0.25 leaves the rect (0, -50) from its rest position.
        np::Handle<np::ScreenRect> target(rect);
        const np::Vec2 rest = restPosition_, offset = fromOffset;
        slide_ = np::tween::Value(1, 0, duration,
                                  [target, rest, offset](float k) {
                                      if (np::ScreenRect* r = target.Get())
                                          r->anchoredPosition = rest + offset * k;
                                  })
                     .WithDelay(delay)
                     .WithEase(np::Ease::OutCubic)
                     .Unscaled()
                     .LinkTo(*this);
    }
}

void AppearMotion::OnDisabled() {
    Rest();
}

// Back where the designer put it, with nothing under way: a panel hidden mid-motion shows whole next time.
void AppearMotion::Rest() {
    // Both tweens are stopped before the pose is written, as one still running would move the
    // object away again.
    grow_.Kill(false);
    slide_.Kill(false);
    if (!restKnown_) return;
    GetTransform().SetLocalScale(restScale_);
    if (np::ScreenRect* rect = GetComponent<np::ScreenRect>()) rect->anchoredPosition = restPosition_;
}

void AppearMotion::Register(np::ComponentRegistry& registry) {
    registry.Component<AppearMotion>("AppearMotion")
        .Field("fromScale", &AppearMotion::fromScale)
        .Field("fromOffset", &AppearMotion::fromOffset)
        .Field("duration", &AppearMotion::duration)
        .Field("delay", &AppearMotion::delay);
}

// ---- LoopMotion -----------------------------------------------------------------------------------

void LoopMotion::OnEnabled() {
    // Starting from zero makes each enable begin with no turn and at scale 1, with no jump into
    // mid-cycle.
    time_ = 0;
}

void LoopMotion::OnDisabled() {
    // Breathing writes absolute scales that start from 1, so 1 is the size to return to. With
    // breathe at 0 the object's own scale is left alone.
    if (breathe != 0) GetTransform().SetLocalScale(np::Vec3(1));
}

void LoopMotion::OnFrame() {
    time_ += RealDelta(*this);
    // The angle is computed from the total time, not added up per frame: a turnSpeed of 90 after 5
    // seconds gives 450, which fmod brings to 90. A negative speed gives angles down to -360.
    if (np::UIImage* image = GetComponent<np::UIImage>(); image && turnSpeed != 0)
        image->rotation = std::fmod(turnSpeed * time_, 360.0f);
    // The scale swings between 1 and 1 + breathe, once per period. With breathe 0.1 and period 2
    // it is 1 at the start, 1.1 after one second and 1 again after two. The period check avoids a
    // division by zero.
    if (breathe != 0 && period > 0)
        GetTransform().SetLocalScale(np::Vec3(1 + breathe * 0.5f * (1 - std::cos(TAU * time_ / period))));
}

void LoopMotion::Register(np::ComponentRegistry& registry) {
    registry.Component<LoopMotion>("LoopMotion")
        .Field("turnSpeed", &LoopMotion::turnSpeed)
        .Field("breathe", &LoopMotion::breathe)
        .Field("period", &LoopMotion::period);
}

// ---- CountUpLabel ---------------------------------------------------------------------------------

namespace {
// Accepts an optional minus followed by digits only, so "$1.5K", a lone "-" and empty text give no
// number. The limit of 18 characters keeps the value inside int64_t, so strtoll cannot overflow.
std::optional<int64_t> WholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}
} // namespace

// Forgetting shown_ makes the first frame after the next enable adopt the label's number at once
// instead of counting up to it.
void CountUpLabel::OnDisabled() {
    if (np::TextLabel* label = GetComponent<np::TextLabel>()) label->shownText.clear();
    if (counting_) GetTransform().SetLocalScale(np::Vec3(1));
    counting_ = false;
    shown_.reset();
}

// Polls the label's text each frame, so whoever writes the text needs no call to start a count.
void CountUpLabel::OnFrame() {
    np::TextLabel* label = GetComponent<np::TextLabel>();
    if (!label) return;
    const std::optional<int64_t> now = WholeNumber(label->text);
    if (!now) {
        label->shownText.clear();
        shown_.reset();
        counting_ = false;
        return;
    }
    if (!shown_) shown_ = *now;
    // During a count the text is compared with to_, because shown_ keeps the old number until the
    // end. Comparing with shown_ would restart the count every frame.
    if (*now != (counting_ ? to_ : *shown_)) {
        // A new number, also in the middle of a count: go on from what is drawn now.
        from_ = counting_ ? WholeNumber(label->shownText).value_or(*shown_) : *shown_;
        to_ = *now;
        elapsed_ = 0;
        counting_ = true;
    }
    if (!counting_) {
        label->shownText.clear();
        return;
    }
    elapsed_ += RealDelta(*this);
    // A duration of zero or less gives t = 1, so the count ends in the frame it began.
    const float t = duration > 0 ? std::min(elapsed_ / duration, 1.0f) : 1.0f;
    // Fast at first, slowing towards the end: halfway through, t = 0.5 gives 0.75, so a count from
    // 100 to 200 shows 175.
    const float eased = 1 - (1 - t) * (1 - t);
    const int64_t at = from_ + int64_t(std::llround(double(to_ - from_) * double(eased)));
    label->shownText = std::to_string(at);
    // The hop is a half sine, highest at mid-count. The scale is set to exactly 1 at the end,
    // since the sine of a rounded pi is not quite zero.
    GetTransform().SetLocalScale(np::Vec3(1 + hop * std::sin(3.14159265f * t)));
    if (t >= 1) {
        counting_ = false;
        shown_ = to_;
        label->shownText.clear();
        GetTransform().SetLocalScale(np::Vec3(1));
    }
}

void CountUpLabel::Register(np::ComponentRegistry& registry) {
    registry.Component<CountUpLabel>("CountUpLabel")
        .Field("duration", &CountUpLabel::duration)
        .Field("hop", &CountUpLabel::hop);
}

// ---- PanelToggle ----------------------------------------------------------------------------------

void PanelToggle::Toggle() {
    // The new state is derived from the panel itself, so it stays right when Show, Hide or other
    // code changed the panel in between. An empty handle makes all three calls do nothing.
    if (np::SceneObject* p = panel.Get()) p->SetActive(!p->ActiveSelf());
}

void PanelToggle::Show() {
    if (np::SceneObject* p = panel.Get()) p->SetActive(true);
}

void PanelToggle::Hide() {
    if (np::SceneObject* p = panel.Get()) p->SetActive(false);
}

void PanelToggle::Register(np::ComponentRegistry& registry) {
    registry.Component<PanelToggle>("PanelToggle")
        .Field("panel", &PanelToggle::panel)
        .Call<&PanelToggle::Toggle>("Toggle")
        .Call<&PanelToggle::Show>("Show")
        .Call<&PanelToggle::Hide>("Hide");
}

} // namespace game
