#pragma once
// A short burst of confetti over the win panel: pieces in the level's colours shoot up from above the
// panel's middle, tumble, flutter and fall, and fade out; then the burst removes its own object. It is
// a UI graphic on an object of its own, made at the top level after the scene's panels, so it draws
// over them, and it takes no hits, so the panel's buttons work through it. It runs on real time: a win
// while paused still celebrates.
#include "engine/math/Math.h"
#include "engine/ui/UIGraphic.h"

#include <cstdint>
#include <vector>

namespace game {

class WinConfetti : public np::UIGraphic {
  public:
    static constexpr int PIECES = 90;
    static constexpr float SECONDS = 2.6f; // from the first piece to the last one gone
    static constexpr float FADE = 0.8f;    // the last part of it, fading

    WinConfetti() { takesHits = false; }

    float delay = 0;               // seconds before the burst, as the panel appears
    std::vector<np::Color> colors; // the pieces' colours, taken in turn; none: white
    uint32_t seed = 20240611;      // the same burst every time

    int LivePieces() const { return started_ ? int(pieces_.size()) : 0; }
    void Draw(np::Canvas& canvas, const np::Rect& rect, const np::UIDrawContext& context) const override;

  protected:
    void OnFrame() override;

  private:
    struct Piece {
        np::Vec2 position; // reference pixels from the burst's origin
        np::Vec2 velocity;
        float angle, spin; // degrees, degrees a second
        np::Vec2 size;
        float flutter;
        np::Color color;
    };
    void Start();
    std::vector<Piece> pieces_;
    float age_ = 0;
    bool started_ = false;
};

} // namespace game
