/*
 * Notices what happens in two ways. Events and clicks call a handler, which mostly plays its cue
 * at once; path points, unloaded products and purchases are found in OnLateFrame by comparing
 * values with those noted earlier. OnFirstFrame gathers the routes and areas once, with their
 * starting counts, and sees that the movers carry a MoverFeedback. The handlers attached in
 * OnEnabled are detached in OnDisabled, so one added to the first needs its pair in the second.
 */
#include "game/feedback/GameFeedback.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UI.h"
#include "game/feedback/Cues.h"
#include "game/feedback/FeedbackSettings.h"
#include "game/feedback/MoverFeedback.h"
#include "game/feedback/WinConfetti.h"
#include "game/flow/EventManager.h"
#include "game/flow/UIManager.h"
#include "game/idle/UnloadArea.h"
#include "game/idle/UpgradeButton.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/Mover.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// The routes' colours as the levels ship them, for a level without a coordinator (the runner).
const np::Color FALLBACK_COLORS[] = {{1.0f, 0.80f, 0.20f, 1},
                                     {0.30f, 0.80f, 0.40f, 1},
                                     {0.62f, 0.40f, 0.90f, 1},
                                     {0.95f, 0.33f, 0.33f, 1},
                                     {0.25f, 0.60f, 0.95f, 1}};

// A missing label reads as empty both at the click and at the check, so it cannot look like a
// purchase.
std::string LabelText(const np::Handle<np::TextLabel>& label) {
    const np::TextLabel* l = label.Get();
    return l ? l->text : std::string();
}
} // namespace

// Twelve semitones double the pitch. With the default step of 0.5, the first point gives 1, five
// points give 4 * 0.5 = 2 semitones or about 1.12, and from 25 points on the limit of 12 holds it
// at 2.
float GameFeedback::DrawPitch(int points) const {
    const float semitones = std::clamp(float(std::max(points - 1, 0)) * drawPitchStep, 0.0f, drawPitchLimit);
    return std::exp2(semitones / 12.0f);
}

void GameFeedback::OnEnabled() {
    FeedbackSettings::Remember();
    EventManager::SuccessDrawAction.Attach<&GameFeedback::Success>(this);
    EventManager::SetWin.Attach<&GameFeedback::Win>(this);
    EventManager::CollectCoin.Attach<&GameFeedback::Coin>(this);
    EventManager::CollisonMover.Attach<&GameFeedback::Crash>(this);
    EventManager::PlayerTookProduct.Attach<&GameFeedback::Stacked>(this);
    EventManager::ResetProgressData.Attach<&GameFeedback::ResetProgress>(this);
    Mover::ArrivedWithWrongNumber.Attach<&GameFeedback::WrongNumber>(this);
    if (np::UISystem* ui = Object().GetRuntime().GetSystem<np::UISystem>()) {
        // The listener is held by the UI system, so it goes through a handle and does nothing once
        // the component is gone.
        np::Handle<GameFeedback> self(this);
        clickListener_ = ui->AddClickListener([self](np::Button& b) {
            if (GameFeedback* f = self.Get()) f->Clicked(b);
        });
    }
}

void GameFeedback::OnDisabled() {
    EventManager::SuccessDrawAction.Detach<&GameFeedback::Success>(this);
    EventManager::SetWin.Detach<&GameFeedback::Win>(this);
    EventManager::CollectCoin.Detach<&GameFeedback::Coin>(this);
    EventManager::CollisonMover.Detach<&GameFeedback::Crash>(this);
    EventManager::PlayerTookProduct.Detach<&GameFeedback::Stacked>(this);
    EventManager::ResetProgressData.Detach<&GameFeedback::ResetProgress>(this);
    Mover::ArrivedWithWrongNumber.Detach<&GameFeedback::WrongNumber>(this);
    if (np::UISystem* ui = Object().GetRuntime().GetSystem<np::UISystem>())
        ui->RemoveClickListener(clickListener_);
    clickListener_ = 0;
}

void GameFeedback::OnFirstFrame() {
    // After a reset the level loads again without "FirstLaunch", and the level manager's first frame,
    // which comes before this one, wipes the store once more.
    FeedbackSettings::RestoreAfterReset();
    np::Runtime& rt = Object().GetRuntime();
    for (Mover* m : rt.FindComponents<Mover>()) {
        MoverFeedback* f = m->Object().GetComponent<MoverFeedback>();
        // A mover that already has one keeps it, so its cues do not sound twice; either way it is
        // told its mover.
        if (!f) f = &m->Object().AddComponent<MoverFeedback>();
        f->mover = m;
    }
    for (DrawManager* d : rt.FindComponents<DrawManager>()) {
        // Starting from the present count keeps points that are already there from ticking in the
        // first late frame.
        const Line* line = d->_currentLine.Get();
        routes_.push_back({d, line ? line->GetPathCount() : 0});
    }
    for (UnloadArea* a : rt.FindComponents<UnloadArea>()) areas_.push_back({a, a->_stack.size()});
}

void GameFeedback::OnLateFrame() {
    np::Runtime& rt = Object().GetRuntime();
    for (Route& r : routes_) {
        const DrawManager* d = r.draw.Get();
        const Line* line = d ? d->_currentLine.Get() : nullptr;
        const int points = line ? line->GetPathCount() : 0;
        // One tick a frame, however many points the finger laid down in it.
        if (d && d->isDraw && points > r.points) PlayCue(rt, cue::DRAW, 1, DrawPitch(points));
        // Stored when the path shrinks too, so a path begun again ticks from its first new point.
        r.points = points;
    }
    for (Area& a : areas_) {
        const UnloadArea* area = a.area.Get();
        const size_t held = area ? area->_stack.size() : 0;
        // Only growth sounds, once a frame however many products arrive; a stack that shrinks just
        // lowers the count for the next comparison.
        if (held > a.held) PlayCue(rt, cue::UNLOAD);
        a.held = held;
    }
    // Done late in the frame, when the click of the pressed button has had its turn to change the
    // labels.
    if (!purchases_.empty()) CheckUpgrade();
}

void GameFeedback::Success() {
    PlayCue(Object().GetRuntime(), cue::SUCCESS);
}

void GameFeedback::Win() {
    if (won_) return; // one celebration a level, however often the win is told
    won_ = true;
    np::Runtime& rt = Object().GetRuntime();
    PlayCue(rt, rt.FindWithTag("FinishLine") ? cue::FINISH : cue::WIN);
    Vibrate(rt, buzz::WIN);
    np::SceneObject& burst = rt.CreateObject("Win confetti");
    WinConfetti& confetti = burst.AddComponent<WinConfetti>();
    confetti.colors = Colors();
    // Makes the confetti wait as long as the win panel does. Without a UIManager it keeps the
    // delay it was made with.
    if (const UIManager* ui = rt.FindComponent<UIManager>()) confetti.delay = ui->winPanelDelay;
}

void GameFeedback::Coin() {
    PlayCue(Object().GetRuntime(), cue::COIN);
}

void GameFeedback::Crash() {
    // Both movers of a collision tell it: one crash is heard.
    np::Runtime& rt = Object().GetRuntime();
    // The frame number stands for the pair, so two separate collisions in one frame are also heard
    // as one. It starts at -1, which lets a crash in frame 0 through.
    if (crashFrame_ == rt.time.frameCount) return;
    crashFrame_ = rt.time.frameCount;
    PlayCue(rt, cue::CRASH);
    Vibrate(rt, buzz::CRASH);
}

void GameFeedback::Stacked(np::Transform*) {
    PlayCue(Object().GetRuntime(), cue::STACK);
}

void GameFeedback::ResetProgress() {
    FeedbackSettings::RestoreAfterReset();
}

void GameFeedback::WrongNumber(Mover* mover) {
    if (!mover) return;
    PlayCue(Object().GetRuntime(), cue::WRONG);
    if (MoverFeedback* f = mover->Object().GetComponent<MoverFeedback>()) f->ShowWrongNumber();
}

void GameFeedback::Clicked(np::Button& button) {
    // An upgrade button is only noted here and returns before the click sound. If the press buys
    // nothing, neither cue is played.
    for (UpgradeButton* u : Object().GetRuntime().FindComponents<UpgradeButton>()) {
        if (u->upgradeButton.Get() != &button) continue;
        // Whether it buys shows once its click has run: its labels move on to the next level.
        purchases_.push_back({u, LabelText(u->upgradeLevelText), LabelText(u->upgradeRequiredMoneyText)});
        return;
    }
    PlayCue(Object().GetRuntime(), cue::BUTTON);
}

void GameFeedback::CheckUpgrade() {
    for (const Purchase& p : purchases_) {
        const UpgradeButton* u = p.button.Get();
        // A change in either label is enough. The button may have gone since the press, and then
        // nothing is heard.
        if (u &&
            (LabelText(u->upgradeLevelText) != p.level || LabelText(u->upgradeRequiredMoneyText) != p.price))
            PlayCue(Object().GetRuntime(), cue::UPGRADE);
    }
    purchases_.clear();
}

// Gathers the routes' colours without repeats, or the fallback ones when there are none, then adds
// two shades of each: one route gives 3 colours, the five fallbacks 15.
std::vector<np::Color> GameFeedback::Colors() const {
    std::vector<np::Color> colors;
    const DevGameManager* dev = DevGameManager::ins.Get();
    auto add = [&](np::Color c) {
        // Set before the search, so colours that differ only in alpha count as one.
        c.a = 1;
        if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
    };
    if (dev)
        for (const Route& r : routes_)
            if (const DrawManager* d = r.draw.Get()) add(dev->GetLineRendererColor(d->lineColor));
    if (colors.empty())
        for (const np::Color& c : FALLBACK_COLORS) add(c);
    // Each colour in a deeper and a lighter shade too, so that a one-route level still sparkles and
    // some of it stands out on the white card.
    const size_t base = colors.size();
    for (size_t i = 0; i < base; ++i) {
        // A copy, not a reference: push_back may move the list's storage while c is still needed.
        const np::Color c = colors[i];
        colors.push_back({c.r * 0.82f, c.g * 0.82f, c.b * 0.82f, 1});
        colors.push_back(np::Lerp(c, np::Color::White(), 0.4f));
    }
    return colors;
}

void GameFeedback::Register(np::ComponentRegistry& registry) {
    registry.Component<GameFeedback>("GameFeedback")
        .Field("drawPitchStep", &GameFeedback::drawPitchStep)
        .Field("drawPitchLimit", &GameFeedback::drawPitchLimit);
}

} // namespace game
