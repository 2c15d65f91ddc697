/*
 * Simulates and draws a burst of paper strips. OnFrame counts the delay down, calls Start once to
 * fill the pieces, then ages and moves them until SECONDS have passed and the object is destroyed.
 * Draw changes nothing: it turns positions kept in reference pixels around the burst's origin into
 * canvas positions with the context's scale.
 */
#include "game/feedback/WinConfetti.h"

#include "engine/core/Runtime.h"

#include <cmath>

namespace game {

namespace {
constexpr float GRAVITY = 2200;       // reference pixels a second, a second
constexpr float DRAG = 1.8f;          // of the velocity, a second
constexpr float FLUTTER = 90;         // reference pixels a second, side to side
constexpr float ORIGIN_HEIGHT = 0.6f; // of the screen, from the bottom: above the card's middle

// A xorshift generator, so equal seeds give equal bursts. The state must not be zero, because
// shifts and xors of zero stay zero; Start replaces a zero seed with 1.
struct Dice {
    uint32_t state;
    float Next() { // 0 to 1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The upper 24 bits fit a float exactly, so the result can be 0 but stays below 1.
        return float(state >> 8) / 16777216.0f;
    }
    float Between(float a, float b) { return a + (b - a) * Next(); }
};
} // namespace

void WinConfetti::Start() {
    started_ = true;
    Dice dice{seed ? seed : 1};
    pieces_.clear();
    for (int i = 0; i < PIECES; ++i) {
        Piece p;
        // Measured from the right, so 25 to 155 degrees is a fan centred on straight up.
        const float angle = dice.Between(25, 155) * np::DEG2RAD;
        const float speed = dice.Between(900, 2000);
        p.position = {dice.Between(-40, 40), dice.Between(-20, 20)};
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.angle = dice.Between(0, 360);
        p.spin = dice.Between(-720, 720);
        p.size = {dice.Between(26, 40), dice.Between(13, 19)};
        p.flutter = dice.Between(0, 6.3f);
        p.color = colors.empty() ? np::Color::White() : colors[size_t(i) % colors.size()];
        pieces_.push_back(p);
    }
}

void WinConfetti::OnFrame() {
    const float dt = Object().GetRuntime().time.unscaledDeltaTime;
    if (!started_) {
        delay -= dt;
        if (delay > 0) return;
        Start();
        return;
    }
    age_ += dt;
    if (age_ >= SECONDS) {
        pieces_.clear();
        Object().GetRuntime().Destroy(Object());
        return;
    }
    // Exponential decay makes the drag independent of the frame rate: two half steps multiply to
    // the same factor as one whole step. At 1/60 s it is exp(-0.03), about 0.97.
    const float keep = std::exp(-DRAG * dt);
    for (Piece& p : pieces_) {
        p.velocity.y -= GRAVITY * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.position.x += std::sin(p.flutter + 7 * age_) * FLUTTER * dt;
        p.angle += p.spin * dt;
    }
}

void WinConfetti::Draw(np::Canvas& canvas, const np::Rect& rect, const np::UIDrawContext& context) const {
    if (!started_ || pieces_.empty()) return;
    // Opaque until 1.8 s, then linear: at 2.2 s it is 0.4 / 0.8 = 0.5.
    const float alpha = age_ > SECONDS - FADE ? std::max(0.0f, (SECONDS - age_) / FADE) : 1.0f;
    const np::Vec2 origin{rect.x + rect.width / 2, rect.y + rect.height * ORIGIN_HEIGHT};
    for (const Piece& p : pieces_) {
        const np::Vec2 c = origin + p.position * context.scale;
        const float a = p.angle * np::DEG2RAD;
        // A tumbling strip: its width swings with the turn, as a flat piece of paper seen edge on.
        const np::Vec2 u = np::Vec2(std::cos(a), std::sin(a)) * (p.size.x * 0.5f * context.scale);
        const np::Vec2 v =
            np::Vec2(-std::sin(a), std::cos(a)) *
            (p.size.y * 0.5f * context.scale * (0.35f + 0.65f * std::fabs(std::cos(a * 1.7f))));
        np::Color col = np::Tinted(np::Tinted(p.color, color), context.tint);
        col.a *= alpha;
        canvas.FillPolygon({c - u - v, c + u - v, c + u + v, c - u + v}, col);
    }
}

} // namespace game
