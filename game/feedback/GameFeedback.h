#pragma once
// GameFeedback answers the player: one per scene (the shared managers carry it), it turns what the
// level already does into sounds, vibrations and a little motion, without changing any of it. It
// listens and never acts on the game:
//
//   the path being drawn       a soft tick per point, its pitch rising with the path's length
//   SuccessDrawAction          the success chime
//   the wrong number           the wrong cue; the mover's number flashes and shakes, the ring shows
//                              the difference (MoverFeedback)
//   SetWin                     the win (or, in a level with a finish line, the finish), a vibration,
//                              and confetti in the routes' colours as the win panel appears
//   CollectCoin                the coin
//   CollisonMover              the crash (once for the pair) and a vibration
//   gates and walls            through the MoverFeedback it puts on every mover
//   a button pressed           the click; an upgrade bought, the upgrade instead
//   PlayerTookProduct          the stack pop; a product unloaded, the unload pop
//   ResetProgressData          the sound and vibration settings written back after the wipe
//
// What moves the game (its events, the frame loop, the movers' timing) is exactly as without it.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace np {
class Button;
class ComponentRegistry;
} // namespace np

namespace game {

class DrawManager;
class Mover;
class MoverFeedback;
class UnloadArea;
class UpgradeButton;

class GameFeedback : public np::Component {
  public:
    // Game Settings
    float drawPitchStep = 0.5f;   // semitones higher per point of the path
    float drawPitchLimit = 12.0f; // semitones: the highest the tick climbs

    // The pitch of the tick for a path that now has `points` points.
    float DrawPitch(int points) const;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;

  private:
    void Success();
    void Win();
    void Coin();
    void Crash();
    void Stacked(np::Transform* product);
    void ResetProgress();
    void WrongNumber(Mover* mover);
    void Clicked(np::Button& button);
    void CheckUpgrade();
    std::vector<np::Color> Colors() const;

    struct Route {
        np::Handle<DrawManager> draw;
        int points = 0;
    };
    struct Area {
        np::Handle<UnloadArea> area;
        size_t held = 0;
    };
    struct Purchase { // a press on an upgrade button, until the frame shows whether it bought
        np::Handle<UpgradeButton> button;
        std::string level, price;
    };
    std::vector<Route> routes_;
    std::vector<Area> areas_;
    std::vector<Purchase> purchases_;
    int clickListener_ = 0;
    int64_t crashFrame_ = -1;
    bool won_ = false;
};

} // namespace game
