/*
 * Sells hints for the level on screen: a press solves the level, takes the price and draws one
 * route's answer as a faint line that fades in, stays and fades out. ShowHint leads: it gets the
 * solution from Answer, which searches once and keeps the result, then asks Pay, and only then
 * draws through Ghost. hintsShown is shared by these steps, as it makes the first hint free, sets
 * the price label and picks the route to show next. Refusals go through Say, which shows a message
 * for a while.
 */
#include "game/solver/HintButton.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/render/Views.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/CoinPanelUI.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/Spawn.h"
#include "game/solver/PuzzleModel.h"

#include <chrono>

namespace game {

namespace {

// The level as it stands is read and solved in the frame of the press: a node limit keeps that short
// on a slow phone, and a level that needs more has no hint rather than a hitch.
solver::SolveLimits HintLimits(float seconds) {
    solver::SolveLimits limits;
    limits.seconds = seconds;
    limits.nodes = 3000000;
    return limits;
}

// Used for both fades, so a hint is on screen for showSeconds plus half a second.
constexpr float FADE_SECONDS = 0.25f;
constexpr float GHOST_HEIGHT = 0.12f; // just above the drawn paths, which lie at the board's height

} // namespace

// Must be paired with the Detach in OnDisabled, or the event would keep calling a button that is
// switched off.
void HintButton::OnEnabled() {
    EventManager::StartLevel.Attach<&HintButton::StartLevelFunc>(this);
}

void HintButton::OnDisabled() {
    EventManager::StartLevel.Detach<&HintButton::StartLevelFunc>(this);
}

void HintButton::OnFirstFrame() {
    ShowPrice();
}

void HintButton::StartLevelFunc() {
    if (np::SceneObject* b = button.Get()) b->SetActive(true);
}

// Searches on the first call only. The result is kept even when the level could not be read, so
// later presses give the same answer at once. colors_ is filled inside the same guard, or it would
// grow with each press.
const solver::SolveResult& HintButton::Answer() {
    if (!answer_) {
        const auto started = std::chrono::steady_clock::now();
        answer_ = std::make_unique<solver::SolveResult>();
        solver::PuzzleModel model;
        std::string error;
        if (solver::ReadPuzzle(Object().GetRuntime(), model, error)) {
            *answer_ = solver::Solve(model, HintLimits(searchSeconds));
            for (const solver::PuzzleRoute& r : model.routes) colors_.push_back(r.color);
        } else {
            answer_->status = solver::SolveStatus::Undecided;
            answer_->reason = error;
        }
        // Covers reading the level as well as the search, and stays at the first call's time.
        solveMilliseconds = float(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    return *answer_;
}

void HintButton::Say(const std::string& text) {
    if (np::TextLabel* t = messageText.Get()) t->text = text;
    np::SceneObject* m = message.Get();
    if (!m) return;
    m->SetActive(true);
    // Stops the timer of an earlier message, which would otherwise hide the new one too soon.
    messageTween_.Kill(false);
    // The callback runs later and looks the object up again through the handle, since it may be
    // gone by then.
    np::Handle<np::SceneObject> shown(m);
    messageTween_ = np::tween::NewSequence()
                        .AppendInterval(messageSeconds)
                        .AppendCallback([shown] {
                            if (np::SceneObject* o = shown.Get()) o->SetActive(false);
                        })
                        .LinkTo(*this);
}

void HintButton::ShowPrice() {
    // The same test as in Pay; the two must change together, or the label would promise a price
    // that is not the one taken.
    const bool free = hintsShown == 0 || hintPrice <= 0;
    if (np::TextLabel* t = priceText.Get()) t->text = free ? freeText : std::to_string(hintPrice);
    if (np::SceneObject* icon = priceIcon.Get()) icon->SetActive(!free);
}

// Takes the price from the stored total and from the counter on the screen, which adds the total to
// the coins of the run and stores it again at the win.
bool HintButton::Pay() {
    if (hintsShown == 0 || hintPrice <= 0) return true;
    np::PreferenceStore& store = np::PreferenceStore::Active();
    CoinPanelUI* panel = coinPanel.Get();
    // The counter on screen goes before the stored total when there is one. A total equal to the
    // price is enough and leaves 0.
    const int32_t total = panel ? panel->coinCount : store.GetInt(CoinPanelUI::COIN_COUNT_KEY, 0);
    if (total < hintPrice) {
        // The 7 is the length of "{price}". Only the first one is replaced, and a text without it
        // is shown as it is.
        std::string text = notEnoughText;
        if (size_t at = text.find("{price}"); at != std::string::npos)
            text.replace(at, 7, std::to_string(hintPrice));
        Say(text);
        return false;
    }
    // Both places get the same new total: 120 coins and a price of 50 leave 70 in the store and on
    // the counter.
    store.SetInt(CoinPanelUI::COIN_COUNT_KEY, total - hintPrice);
    if (panel) {
        panel->coinCount = total - hintPrice;
        panel->SetCoinText();
    }
    return true;
}

// The line is spawned at the first hint and used again for later ones. Null when there is no copy
// or it holds no polyline, so callers must check.
np::PolylineView* HintButton::Ghost() {
    if (!ghost_) ghost_ = SpawnCopy(_linePrefab, np::Vec3(0));
    np::SceneObject* o = ghost_.Get();
    return o ? o->GetComponentInChildren<np::PolylineView>(true) : nullptr;
}

void HintButton::ShowHint() {
    if (DevGameManager::GAME_END) return;
    const solver::SolveResult& answer = Answer();
    // Checked before Pay, so a level without an answer costs nothing.
    if (answer.status != solver::SolveStatus::Solved || answer.drawings.empty()) {
        Say(noHintText);
        return;
    }
    if (!Pay()) return;
    // Taken before the count goes up: with two routes the presses show routes 0, 1, 0 and so on.
    // Raising the count before ShowPrice turns the label from free to the price after the first
    // hint.
    const size_t route = size_t(hintsShown) % answer.drawings.size();
    ++hintsShown;
    ShowPrice();

    np::PolylineView* ghost = Ghost();
    if (!ghost) return;
    const solver::RouteDrawing& drawing = answer.drawings[route];
    ghost->SetPositionCount(int(drawing.path.size()));
    for (size_t i = 0; i < drawing.path.size(); ++i)
        ghost->SetPosition(int(i), {drawing.path[i].x, GHOST_HEIGHT, drawing.path[i].y});
    // The route's own colour, faint.
    np::Color color = np::Color::White();
    if (DevGameManager* dev = DevGameManager::ins.Get(); dev && route < colors_.size())
        color = dev->GetLineRendererColor(colors_[route]);
    ghost->Object().SetActive(true);
    // A hint still fading would go on changing the same line's alpha and then switch it off under
    // the new one.
    ghostTween_.Kill(false);
    np::Handle<np::PolylineView> line(ghost);
    const float full = ghostAlpha;
    auto alpha = [line, color](float a) {
        if (np::PolylineView* l = line.Get()) l->color = {color.r, color.g, color.b, a};
    };
    // Starts the line unseen, so it does not flash up before the first step of the fade.
    alpha(0);
    ghostTween_ = np::tween::NewSequence()
                      .Append(np::tween::Value(0, full, FADE_SECONDS, alpha))
                      .AppendInterval(showSeconds)
                      .Append(np::tween::Value(full, 0, FADE_SECONDS, alpha))
                      .AppendCallback([line] {
                          if (np::PolylineView* l = line.Get()) l->Object().SetActive(false);
                      })
                      .LinkTo(*this);
}

// Fields and calls are bound by these strings, so renaming a member here also means changing
// whatever refers to it by name.
void HintButton::Register(np::ComponentRegistry& registry) {
    registry.Component<HintButton>("HintButton")
        .Field("hintPrice", &HintButton::hintPrice)
        .Field("showSeconds", &HintButton::showSeconds)
        .Field("ghostAlpha", &HintButton::ghostAlpha)
        .Field("messageSeconds", &HintButton::messageSeconds)
        .Field("searchSeconds", &HintButton::searchSeconds)
        .Field("freeText", &HintButton::freeText)
        .Field("notEnoughText", &HintButton::notEnoughText)
        .Field("noHintText", &HintButton::noHintText)
        .Field("_linePrefab", &HintButton::_linePrefab)
        .Field("button", &HintButton::button)
        .Field("priceText", &HintButton::priceText)
        .Field("priceIcon", &HintButton::priceIcon)
        .Field("message", &HintButton::message)
        .Field("messageText", &HintButton::messageText)
        .Field("coinPanel", &HintButton::coinPanel)
        .Field("hintsShown", &HintButton::hintsShown)
        .Field("solveMilliseconds", &HintButton::solveMilliseconds)
        .Call<&HintButton::StartLevelFunc>("StartLevelFunc")
        .Call<&HintButton::ShowHint>("ShowHint");
}

} // namespace game
