/*
 * Turns scene objects into two-dimensional canvas calls. Apart from the backdrop, which works
 * straight in screen pixels, and the box, which hands world corners to the flat shader, the draw
 * methods project world positions, leave out what lies at or before the near plane, and convert
 * world sizes to pixels at the projected place. Drawing leaves the views' own fields unchanged:
 * point lists change through their setters, and particles through Play and OnFrame. A burst
 * therefore has to be played before it shows and needs frames to age and end.
 */
#include "engine/render/Views.h"

#include "engine/render/FlatShading.h"
#include "engine/render/Sprites.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace np {

// ---- BackdropView -------------------------------------------------------------------------------

void BackdropView::Draw(RenderContext& ctx) {
    const Vec2 size = ctx.screen;
    ctx.canvas.FillGradient({0, 0, size.x, size.y}, 0, bottom, top);
    // Written as a negated comparison so that a NaN alpha also ends here, as zero does.
    if (!(glow.a > 0)) return;
    // Places and sizes as shares of the screen's width, so any shape shows the same few lights.
    // Two wide ones from opposite corners: each is one fill too big to be kept as a picture, so it
    // takes no cache room, and a quarter of it lies on the screen.
    static constexpr struct { float x, y, r; } GLOWS[] = {{0.0f, 1.0f, 0.62f}, {1.0f, 0.0f, 0.58f}};
    for (const auto& g : GLOWS)
        ctx.canvas.FillCircle({g.x * size.x, g.y * size.y}, g.r * std::min(size.x, size.y), glow);
}

// ---- SpriteView ---------------------------------------------------------------------------------

void SpriteView::Draw(RenderContext& ctx) {
    // On the board, width, height and angle come from projecting the ends of the sprite's two
    // axes, so tilt and perspective shorten it. With size.x 2 and scale 1 the ends lie one unit
    // either side of the centre; if they land 100 pixels apart, w is 100. The result is still a
    // turned rectangle, not a skewed one. Facing the camera, one scale at the centre serves both
    // sides and the angle stays 0.
    const Transform& t = GetTransform();
    Vec3 center = t.Position();
    Vec3 c = ctx.Project(center);
    if (c.z <= ctx.camera.EffectiveNear()) return;
    Vec3 scale = t.LossyScale();
    float w, h, angle = 0;
    if (facing == SpriteFacing::Board) {
        Vec3 right = t.Right() * (size.x * std::fabs(scale.x) * 0.5f);
        Vec3 forward = t.Forward() * (size.y * std::fabs(scale.z) * 0.5f);
        Vec2 r = Vec2(ctx.Project(center + right)) - Vec2(ctx.Project(center - right));
        Vec2 f = Vec2(ctx.Project(center + forward)) - Vec2(ctx.Project(center - forward));
        w = glm::length(r);
        h = glm::length(f);
        angle = std::atan2(r.y, r.x) * RAD2DEG;
    } else {
        float ppu = ctx.PixelsPerUnit(center);
        w = size.x * std::fabs(scale.x) * ppu;
        h = size.y * std::fabs(scale.y) * ppu;
    }
    // Sprites of half a pixel or less are dropped, and so are NaN sizes.
    if (!(w > 0.5f) || !(h > 0.5f)) return;
    DrawSprite(ctx.canvas, SpriteLibrary::Shared().Find(sprite.name), {c.x - w / 2, c.y - h / 2, w, h}, color,
               angle);
}

// ---- PolylineView -------------------------------------------------------------------------------

void PolylineView::SetPositionCount(int count) {
    // A negative count empties the list. The drawn end is cleared even when the count stays the
    // same, so call SetDrawnEnd after this. Growing the points A, B to four gives A, B, B, B.
    count = std::max(count, 0);
    hasDrawnEnd_ = false;
    Vec3 fill = points_.empty() ? Vec3(0) : points_.back();
    points_.resize(size_t(count), fill);
}

void PolylineView::SetDrawnEnd(const Vec3& point) {
    drawnEnd_ = point;
    hasDrawnEnd_ = true;
}

void PolylineView::SetPosition(int index, const Vec3& point) {
    if (index >= 0 && index < int(points_.size())) points_[size_t(index)] = point;
}

Vec3 PolylineView::GetPosition(int index) const {
    return index >= 0 && index < int(points_.size()) ? points_[size_t(index)] : Vec3(0);
}

// Sorts by the first point, since world-space points need not be anywhere near the object's own
// position.
float PolylineView::SortDepth(const RenderContext& ctx) const {
    if (points_.empty()) return Renderer::SortDepth(ctx);
    Vec3 p = useWorldSpace ? points_.front() : GetTransform().TransformPoint(points_.front());
    return ctx.Project(p).z;
}

void PolylineView::Draw(RenderContext& ctx) {
    if (points_.empty()) return;
    std::vector<Vec2> screen;
    screen.reserve(points_.size() + 1);
    float ppu = 0;
    // Index points_.size() stands for the drawn end, which thus gets the same transform and near
    // test as the listed points.
    auto at = [&](size_t i) -> const Vec3& { return i < points_.size() ? points_[i] : drawnEnd_; };
    for (size_t i = 0; i < points_.size() + (hasDrawnEnd_ ? 1 : 0); ++i) {
        const Vec3& p = at(i);
        Vec3 world = useWorldSpace ? p : GetTransform().TransformPoint(p);
        Vec3 s = ctx.Project(world);
        // A skipped point leaves no gap: the visible points on either side of it are joined
        // directly.
        if (s.z <= ctx.camera.EffectiveNear()) continue;
        // Zero means not yet measured. The first visible point sets the thickness of the whole
        // line, so it does not taper with distance.
        if (ppu == 0) ppu = ctx.PixelsPerUnit(world);
        screen.push_back(Vec2(s));
    }
    if (screen.empty()) return;
    ctx.canvas.StrokePolyline(screen, std::max(1.0f, width * ppu), color);
}

// ---- TextView -----------------------------------------------------------------------------------

std::string TextView::ShownText() const {
    if (!mathSigns) return text;
    std::string out;
    out.reserve(text.size() + 4);
    // Carries over from the previous character so that both signs of "x-3" are replaced: the x
    // counts because a hyphen follows, and the hyphen because it follows a sign. In "5-3" the
    // hyphen comes after a digit and stays.
    bool afterSign = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool beforeDigit =
            i + 1 < text.size() &&
            (std::isdigit(static_cast<unsigned char>(text[i + 1])) || (c == 'x' && text[i + 1] == '-'));
        // Only a sign that starts a number: the x of "box2" stays a letter.
        const bool startsNumber =
            i == 0 || afterSign || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
        afterSign = beforeDigit && startsNumber && (c == 'x' || c == '-');
        if (afterSign && c == 'x')
            out += "\xc3\x97"; // U+00D7 multiplication sign
        else if (afterSign)
            out += "\xe2\x88\x92"; // U+2212 minus sign
        else
            out += c;
    }
    return out;
}

void TextView::Draw(RenderContext& ctx) {
    if (text.empty()) return;
    Vec3 world = GetTransform().Position();
    Vec3 s = ctx.Project(world);
    if (s.z <= ctx.camera.EffectiveNear()) return;
    TextStyle style;
    const float ppu = ctx.PixelsPerUnit(world);
    const float scale = std::fabs(GetTransform().LossyScale().y);
    style.size = fontSize * ppu * scale;
    if (!(style.size >= 1)) return;
    // Scaled (a number that hops, a gate that swells), it is on its way back to its size at scale 1.
    if (scale != 1) style.restSize = fontSize * ppu;
    style.bold = bold;
    // Measured and drawn in its replaced form, because the real signs differ in width from the
    // typed ones.
    const std::string shown = ShownText();
    if (maxWidth > 0) {
        // Room grows with the object's scale just as the text does. With room 100 and a measured
        // width of 125, both sizes are multiplied by 0.8, which keeps their proportion.
        const float room = maxWidth * ppu * scale, wide = ctx.canvas.MeasureText(shown, style).x;
        if (wide > room && wide > 0) {
            style.size *= room / wide;
            style.restSize *= room / wide;
        }
        if (!(style.size >= 1)) return;
    }
    style.align = anchor == TextAnchor::Left    ? TextAlign::Left
                  : anchor == TextAnchor::Right ? TextAlign::Right
                                                : TextAlign::Center;
    // The position is the middle of the text, not its baseline.
    Vec2 at(s.x, s.y - style.size * 0.36f);
    style.color = color;
    style.outline = outline;
    // At least one pixel: size 10 would give 0.7 and gets 1, size 40 gives 2.8.
    style.outlineWidth = std::max(1.0f, style.size * 0.07f);
    ctx.canvas.DrawText(shown, at, style);
}

// ---- BoxView ------------------------------------------------------------------------------------

void BoxView::Draw(RenderContext& ctx) {
    const Transform& t = GetTransform();
    std::array<Vec3, 8> local = BoxCorners(center, size);
    std::vector<Vec3> corners(local.size());
    // Each corner is transformed separately and keeps its index, so the object's rotation and
    // scale apply to the box and the corner order still goes with BoxFaces.
    for (size_t i = 0; i < local.size(); ++i) corners[i] = t.TransformPoint(local[i]);
    FillFlatShaded(ctx, corners, BoxFaces(), color);
}

// ---- ParticleBurst ------------------------------------------------------------------------------

void ParticleBurst::OnEnabled() {
    Renderer::OnEnabled();
    if (playOnEnable) Play();
}

// Restarts the burst, dropping particles still in flight. They start from the object's world
// position at this moment and do not follow it later. Each takes three draws from the runtime's
// shared random source: angle, speed and rise. At speed 3, v lies between 1.5 and 3.
void ParticleBurst::Play() {
    Random& random = Object().GetRuntime().random;
    Vec3 origin = GetTransform().Position();
    particles_.clear();
    for (int i = 0; i < std::clamp(count, 0, 512); ++i) {
        float a = random.Range(0.0f, 2 * PI);
        float v = speed * random.Range(0.5f, 1.0f);
        particles_.push_back(
            {origin, Vec3(std::cos(a) * v, random.Range(0.2f, 1.0f) * v * 0.3f, std::sin(a) * v), 0});
    }
}

void ParticleBurst::OnFrame() {
    float dt = Object().GetRuntime().time.deltaTime;
    for (Particle& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
        // At a dt of 0.1 the velocity keeps 0.7 of itself. The floor at zero stops a frame longer
        // than a third of a second from reversing it.
        p.velocity *= std::max(0.0f, 1.0f - 3.0f * dt); // drag: the burst settles instead of flying off
    }
    // Once the last particle is removed, IsPlaying turns false.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [this](const Particle& p) { return p.age >= lifetime; }),
                     particles_.end());
}

void ParticleBurst::Draw(RenderContext& ctx) {
    for (const Particle& p : particles_) {
        Vec3 s = ctx.Project(p.position);
        if (s.z <= ctx.camera.EffectiveNear()) continue;
        // Runs from 1 at birth towards 0, and the test avoids dividing by a zero lifetime. Halfway
        // through, a dot has 0.7 of its full radius and half its alpha.
        float life = lifetime > 0 ? 1 - p.age / lifetime : 0;
        float r = 0.5f * particleSize * ctx.PixelsPerUnit(p.position) * (0.4f + 0.6f * life);
        ctx.canvas.FillCircle(Vec2(s), r, {color.r, color.g, color.b, color.a * life});
    }
}

} // namespace np
