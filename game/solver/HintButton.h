#pragma once
// HintButton: the in-game hint. Once the level has started, its button shows; a press solves the level
// (the solver in the game itself, on the scene as it stands) and shows one route's winning path as a
// faint ghost line for a few seconds, each press the next route. The first hint of a level is free;
// every later one costs `hintPrice` coins of the stored coin total, and a player without enough is
// told so instead. The level's answer is worked out once, at the first press, and kept.
//
// The answer is the solver's, from the level as it is built, the same as the solution CI proves by a
// replay from the scene file, so a hint never shows a path that does not win.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "game/solver/Solver.h"

#include <memory>
#include <string>
#include <vector>

namespace np {
class ComponentRegistry;
class TextLabel;
class PolylineView;
} // namespace np

namespace game {

class CoinPanelUI;

class HintButton : public np::Component {
  public:
    // Game Settings
    int32_t hintPrice = 10;      // coins for every hint after a level's first
    float showSeconds = 4.0f;    // how long the ghost line stays
    float ghostAlpha = 0.6f;     // its opacity at full
    float messageSeconds = 2.5f; // how long a message stays
    float searchSeconds = 1.0f;  // a backstop on the press's search; its node limit is what decides
    std::string freeText = "free";
    std::string notEnoughText = "A hint costs {price} coins";
    std::string noHintText = "No hint for this level";
    // Dev Settings
    np::TemplateRef _linePrefab;           // the ghost line: a PolylineView
    np::Handle<np::SceneObject> button;    // shown once the level has started
    np::Handle<np::TextLabel> priceText;   // under the button: "free", or the price
    np::Handle<np::SceneObject> priceIcon; // a coin beside the price
    np::Handle<np::SceneObject> message;   // shown for a while with a message
    np::Handle<np::TextLabel> messageText;
    np::Handle<CoinPanelUI> coinPanel; // its total is what a hint is paid from
    // Run state
    int32_t hintsShown = 0;
    float solveMilliseconds = 0; // how long the level's answer took to work out, at the first press

    void StartLevelFunc();
    void ShowHint();
    // The level's answer, worked out at the first call.
    const solver::SolveResult& Answer();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

  private:
    void Say(const std::string& text);
    void ShowPrice();
    bool Pay();
    np::PolylineView* Ghost();

    std::unique_ptr<solver::SolveResult> answer_;
    std::vector<LineColor> colors_; // of the routes, in the answer's order
    np::Handle<np::SceneObject> ghost_;
    np::Tween ghostTween_;
    np::Tween messageTween_;
};

} // namespace game
