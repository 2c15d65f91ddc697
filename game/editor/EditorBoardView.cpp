#include "game/editor/EditorBoardView.h"

#include "engine/assets/Registry.h"
#include "engine/render/Sprites.h"
#include "game/editor/EditorSession.h"
#include "game/puzzle/Gate.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game::editor {

namespace {

// Sizes the route template draws its pads, mover and numbers at (world units).
constexpr float START_PAD_SIZE = 1.5f;
constexpr float END_PAD_SIZE = 1.6f;
constexpr float MOVER_SIZE = 1.0f;
constexpr float MOVER_NUMBER_SIZE = 0.5f;
constexpr float TARGET_NUMBER_SIZE = 0.75f;
constexpr float GATE_LABEL_SIZE = 0.55f;
constexpr float COIN_SIZE = 0.7f;

// Whether a point lies on the board's rounded shape (the board sprite's corners), at least `margin` in.
bool InsideBoardShape(np::Vec2 p, float margin) {
    constexpr float CORNER_SHARE = 0.22f; // of the board's smaller side, as rounded squares are drawn
    const float r =
        CORNER_SHARE * std::min(BoardArea::MAX_X - BoardArea::MIN_X, BoardArea::MAX_Z - BoardArea::MIN_Z);
    const np::Vec2 inner(std::clamp(p.x, BoardArea::MIN_X + r, BoardArea::MAX_X - r),
                         std::clamp(p.y, BoardArea::MIN_Z + r, BoardArea::MAX_Z - r));
    return glm::length(p - inner) <= r - margin;
}

const np::SpriteDef* Sprite(const np::SpriteRef& ref) {
    return np::SpriteLibrary::Shared().Find(ref.name);
}

// A rectangle lying on the board, as SpriteView draws one: its screen rect and its turn on the screen.
void BoardRect(const np::RenderContext& ctx, np::Vec2 center, np::Vec2 size, float degrees, np::Rect& rect,
               float& screenAngle) {
    const np::Vec3 c(center.x, 0.1f, center.y);
    const np::Quat q = np::AngleAxis(degrees, np::axis::Up);
    const np::Vec3 right = q * np::axis::Right * (size.x * 0.5f),
                   forward = q * np::axis::Forward * (size.y * 0.5f);
    const np::Vec2 r = np::Vec2(ctx.Project(c + right)) - np::Vec2(ctx.Project(c - right));
    const np::Vec2 f = np::Vec2(ctx.Project(c + forward)) - np::Vec2(ctx.Project(c - forward));
    const np::Vec3 s = ctx.Project(c);
    const float w = glm::length(r), h = glm::length(f);
    rect = {s.x - w / 2, s.y - h / 2, w, h};
    screenAngle = std::atan2(r.y, r.x) * np::RAD2DEG;
}

void Label(np::RenderContext& ctx, np::Vec2 at, const std::string& text, float size, np::Color color,
           np::Color outline) {
    const np::Vec3 world(at.x, 0.1f, at.y);
    np::TextStyle style;
    style.size = size * ctx.PixelsPerUnit(world);
    if (!(style.size >= 1)) return;
    style.bold = true;
    style.color = color;
    style.outline = outline;
    style.outlineWidth = std::max(1.0f, style.size * 0.07f);
    const np::Vec3 s = ctx.Project(world);
    ctx.canvas.DrawText(text, {s.x, s.y - style.size * 0.36f}, style);
}

} // namespace

void EditorBoardView::Draw(np::RenderContext& ctx) {
    const EditorSession& s = EditorSession::Get();
    DrawGrid(ctx);
    if (s.check && s.check->level == s.model) DrawGhost(ctx, s.model);
    for (const PieceRef& p : AllPieces(s.model))
        if (p.kind != PieceKind::Route) DrawPiece(ctx, s.model, p);
    for (const RoutePiece& r : s.model.routes) DrawRoute(ctx, r);
    if (s.selection && Exists(s.model, *s.selection)) DrawSelection(ctx, s.model, *s.selection);
}

void EditorBoardView::DrawGrid(np::RenderContext& ctx) const {
    const float ppu = ctx.PixelsPerUnit({0, 0.1f, 0});
    const float dot = std::max(1.0f, ppu * 0.045f);
    for (int32_t z = LevelLimits::MIN_Z; z <= LevelLimits::MAX_Z; ++z)
        for (int32_t x = LevelLimits::MIN_X; x <= LevelLimits::MAX_X; ++x) {
            const np::Vec3 w = WorldOf({x, z});
            if (!InsideBoardShape({w.x, w.z}, COIN_RADIUS)) continue;
            // Whole units stand out from the half steps between them.
            const bool whole = x % 2 == 0 && z % 2 == 0;
            ctx.canvas.FillCircle(np::Vec2(ctx.Project(w)), whole ? dot * 1.5f : dot, gridColor);
        }
}

void EditorBoardView::DrawPiece(np::RenderContext& ctx, const LevelModel& m, const PieceRef& p) const {
    const Footprint f = FootprintOf(m, p);
    const DevGameManager* dev = art.Get();
    np::Rect rect;
    float angle = 0;
    switch (p.kind) {
    case PieceKind::Wall: {
        BoardRect(ctx, f.center, f.half * 2.0f, f.degrees, rect, angle);
        np::DrawSprite(ctx.canvas, Sprite(wallSprite), rect, color, angle);
        break;
    }
    case PieceKind::Gate: {
        const GatePiece& g = m.gates[size_t(p.index)];
        BoardRect(ctx, f.center, {f.half.x * 2, GATE_DEPTH}, f.degrees, rect, angle);
        np::DrawSprite(ctx.canvas, dev ? Sprite(dev->GetGateSprite(g.operation)) : nullptr, rect, color,
                       angle);
        Label(ctx, f.center, Gate::LabelText(g.operation, g.operand), GATE_LABEL_SIZE, np::Color::White(),
              {0, 0, 0, 0.5f});
        break;
    }
    case PieceKind::Coin: {
        BoardRect(ctx, f.center, {COIN_SIZE, COIN_SIZE}, 0, rect, angle);
        np::DrawSprite(ctx.canvas, Sprite(coinSprite), rect, color);
        break;
    }
    case PieceKind::Route:
        break;
    }
}

void EditorBoardView::DrawRoute(np::RenderContext& ctx, const RoutePiece& r) const {
    const DevGameManager* dev = art.Get();
    const np::Color lineColor = dev ? dev->GetLineRendererColor(r.color) : np::Color::White();
    const np::Vec3 start = WorldOf(r.start), end = WorldOf(r.end);
    // What belongs together: a faint thread from the start pad to the end pad of one colour.
    const float ppu = ctx.PixelsPerUnit(start);
    np::Color thread = lineColor;
    thread.a = 0.35f;
    ctx.canvas.StrokePolyline({np::Vec2(ctx.Project(start)), np::Vec2(ctx.Project(end))},
                              std::max(1.0f, ppu * 0.08f), thread);
    np::Rect rect;
    float angle;
    BoardRect(ctx, {end.x, end.z}, {END_PAD_SIZE, END_PAD_SIZE}, 0, rect, angle);
    np::DrawSprite(ctx.canvas, dev ? Sprite(dev->GetEndSprite(r.color)) : nullptr, rect, color);
    BoardRect(ctx, {start.x, start.z}, {START_PAD_SIZE, START_PAD_SIZE}, 0, rect, angle);
    np::DrawSprite(ctx.canvas, dev ? Sprite(dev->GetStartSprite(r.color)) : nullptr, rect, lineColor);
    BoardRect(ctx, {start.x, start.z}, {MOVER_SIZE, MOVER_SIZE}, 0, rect, angle);
    np::DrawSprite(ctx.canvas, dev ? Sprite(dev->GetMoverSprite(r.color)) : nullptr, rect, color);
    Label(ctx, {start.x, start.z}, std::to_string(r.startValue), MOVER_NUMBER_SIZE, np::Color::White(),
          {0, 0, 0, 0.55f});
    Label(ctx, TargetLabelPoint(r), std::to_string(r.targetValue), TARGET_NUMBER_SIZE, np::Color::White(),
          {0.2f, 0.22f, 0.28f, 1});
}

void EditorBoardView::DrawGhost(np::RenderContext& ctx, const LevelModel& m) const {
    const EditorSession& s = EditorSession::Get();
    const DevGameManager* dev = art.Get();
    for (size_t i = 0; i < s.check->paths.size() && i < m.routes.size(); ++i) {
        const std::vector<np::Vec2>& path = s.check->paths[i];
        if (path.size() < 2) continue;
        std::vector<np::Vec2> screen;
        for (np::Vec2 p : path) screen.push_back(np::Vec2(ctx.Project({p.x, 0.1f, p.y})));
        np::Color c = dev ? dev->GetLineRendererColor(m.routes[i].color) : np::Color::White();
        c.a = 0.3f;
        ctx.canvas.StrokePolyline(screen, std::max(1.0f, ctx.PixelsPerUnit({0, 0.1f, 0}) * 0.3f), c);
    }
}

void EditorBoardView::DrawSelection(np::RenderContext& ctx, const LevelModel& m, const PieceRef& p) const {
    Footprint f = FootprintOf(m, p);
    const float ppu = ctx.PixelsPerUnit({f.center.x, 0.1f, f.center.y});
    const float width = std::max(2.0f, ppu * 0.09f);
    if (f.round) {
        ctx.canvas.StrokeCircle(np::Vec2(ctx.Project({f.center.x, 0.1f, f.center.y})),
                                (f.half.x + 0.15f) * ppu, width, selectionColor);
        return;
    }
    const np::Quat q = np::AngleAxis(f.degrees, np::axis::Up);
    const np::Vec3 c(f.center.x, 0.1f, f.center.y);
    const np::Vec3 a = q * np::axis::Right * (f.half.x + 0.15f),
                   b = q * np::axis::Forward * (f.half.y + 0.15f);
    ctx.canvas.StrokePolyline({np::Vec2(ctx.Project(c + a + b)), np::Vec2(ctx.Project(c - a + b)),
                               np::Vec2(ctx.Project(c - a - b)), np::Vec2(ctx.Project(c + a - b))},
                              width, selectionColor, true);
}

void EditorBoardView::Register(np::ComponentRegistry& registry) {
    registry.Component<EditorBoardView>("EditorBoardView")
        .Field("sortingOrder", static_cast<int EditorBoardView::*>(&EditorBoardView::sortingOrder))
        .Field("color", static_cast<np::Color EditorBoardView::*>(&EditorBoardView::color))
        .Field("art", &EditorBoardView::art)
        .Field("wallSprite", &EditorBoardView::wallSprite)
        .Field("coinSprite", &EditorBoardView::coinSprite)
        .Field("gridColor", &EditorBoardView::gridColor)
        .Field("selectionColor", &EditorBoardView::selectionColor);
}

} // namespace game::editor
