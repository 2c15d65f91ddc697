/*
 * Draws the session's level afresh on each call, straight from the model, without building scene
 * objects for its pieces. One renderer serves all pieces of its kind: it is moved, dressed and
 * drawn for one piece before it is moved to the next, so these steps must stay together. OnCreated
 * has to read the template sizes before DrawPiece starts overwriting them. A handle that resolves
 * to nothing just leaves out its part of the picture.
 */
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

// Whether a point lies on the board's rounded shape, at least `margin` in: the board sprite's own rect
// and corners where there is one, else the board the model knows.
bool InsideBoardShape(const np::SpriteView* board, np::Vec2 p, float margin) {
    // In these 2D points y stands for the world's z, as the board lies flat.
    np::Vec2 min(BoardArea::MIN_X, BoardArea::MIN_Z), max(BoardArea::MAX_X, BoardArea::MAX_Z);
    float corner = 0.22f; // of the smaller side, as rounded squares are drawn
    if (board) {
        const np::Vec3 c = board->GetTransform().Position();
        const np::Vec3 scale = board->GetTransform().LossyScale();
        // The sprite's height runs along world z, hence scale.z with size.y. The absolute values
        // keep min below max for a mirrored board.
        const np::Vec2 half(board->size.x * std::fabs(scale.x) / 2, board->size.y * std::fabs(scale.z) / 2);
        min = np::Vec2(c.x, c.z) - half;
        max = np::Vec2(c.x, c.z) + half;
        if (const np::SpriteDef* def = np::SpriteLibrary::Shared().Find(board->sprite.name))
            corner = def->corner;
    }
    // A corner of 0.22 on a 10 by 20 board gives a radius of 2.2. The clamps below need the corner
    // share to be at most half, or their lower bound would pass the upper.
    const float r = corner * std::min(max.x - min.x, max.y - min.y);
    // The nearest point of the rectangle that remains when the corner radius is taken off each
    // side. Only near a corner does `p` differ from it in both directions.
    const np::Vec2 inner(std::clamp(p.x, min.x + r, max.x - r), std::clamp(p.y, min.y + r, max.y - r));
    // The straight edges are tested first, then the corner arc. On a board from 0,0 to 10,20 with
    // radius 2.2 and margin 0.5, the point 0.6,0.6 passes the edges but lies about 2.26 from
    // 2.2,2.2, more than the 1.7 allowed, so it is out. The small extra absorbs rounding.
    return p.x >= min.x + margin && p.x <= max.x - margin && p.y >= min.y + margin && p.y <= max.y - margin &&
           glm::length(p - inner) <= std::max(r - margin, 0.0f) + 1e-4f;
}

// Puts a template copy's renderer where a piece stands and has it draw itself there.
void Place(np::Component& c, np::Vec2 at, float degrees = 0) {
    // Position and rotation are both set each time, so nothing of the previous piece's turn
    // carries over.
    np::Transform& t = c.GetTransform();
    t.SetPosition({at.x, 0.1f, at.y});
    t.SetRotation(np::AngleAxis(degrees, np::axis::Up));
}

} // namespace

void EditorBoardView::Draw(np::RenderContext& ctx) {
    const EditorSession& s = EditorSession::Get();
    DrawGrid(ctx);
    // The answer is shown only for the very level it was given for. An edit hides the ghost at
    // once, and undoing that edit brings it back without asking the solver again.
    if (s.check && s.check->level == s.model) DrawGhost(ctx, s.model);
    // Route pads are skipped here because a route is drawn as a whole, with both pads and the
    // thread between them.
    for (const PieceRef& p : AllPieces(s.model))
        if (p.kind != PieceKind::Route) DrawPiece(ctx, s.model, p);
    for (const RoutePiece& r : s.model.routes) DrawRoute(ctx, r);
    // The selection can outlive its piece, for instance after an undo, so it is checked before its
    // index is used.
    if (s.selection && Exists(s.model, *s.selection)) DrawSelection(ctx, s.model, *s.selection);
}

void EditorBoardView::DrawGrid(np::RenderContext& ctx) const {
    const float ppu = ctx.PixelsPerUnit({0, 0.1f, 0});
    // One size for the whole grid, measured at the middle of the board and never under a pixel. At
    // 40 pixels per unit a dot has a radius of 1.8, and a whole-unit dot 2.7.
    const float dot = std::max(1.0f, ppu * 0.045f);
    for (int32_t z = LevelLimits::MIN_Z; z <= LevelLimits::MAX_Z; ++z)
        for (int32_t x = LevelLimits::MIN_X; x <= LevelLimits::MAX_X; ++x) {
            const np::Vec3 w = WorldOf({x, z});
            // Leaves a dot only where a coin centred on it would lie wholly on the board.
            if (!InsideBoardShape(board.Get(), {w.x, w.z}, COIN_RADIUS)) continue;
            // Whole units stand out from the half steps between them.
            const bool whole = x % 2 == 0 && z % 2 == 0;
            ctx.canvas.FillCircle(np::Vec2(ctx.Project(w)), whole ? dot * 1.5f : dot, gridColor);
        }
}

// A missing template keeps the default size from the class.
void EditorBoardView::OnCreated() {
    if (const np::SpriteView* g = gate.Get()) gateSize_ = g->size;
    if (const np::SpriteView* w = wall.Get()) wallSize_ = w->size;
}

void EditorBoardView::DrawPiece(np::RenderContext& ctx, const LevelModel& m, const PieceRef& p) {
    const Footprint f = FootprintOf(m, p);
    const DevGameManager* dev = art.Get();
    switch (p.kind) {
    case PieceKind::Wall:
        if (np::SpriteView* v = wall.Get()) {
            Place(*v, f.center, f.degrees);
            // Only the length follows the model; the thickness stays the template's. A half length
            // of 2.25 gives a size of 4.5.
            v->size = {wallSize_.x, f.half.y * 2};
            v->Draw(ctx);
        }
        break;
    case PieceKind::Gate: {
        const GatePiece& g = m.gates[size_t(p.index)];
        if (np::SpriteView* v = gate.Get()) {
            Place(*v, f.center, f.degrees);
            // The gate stretches across its width and keeps the template's own depth.
            v->size = {f.half.x * 2, gateSize_.y};
            if (dev) v->sprite = dev->GetGateSprite(g.operation);
            v->Draw(ctx);
        }
        if (np::TextView* label = gateLabel.Get()) {
            // No angle is passed, so the label stays level while the gate beneath it turns.
            Place(*label, f.center);
            label->text = Gate::LabelText(g.operation, g.operand);
            label->Draw(ctx);
        }
        break;
    }
    case PieceKind::Coin:
        if (np::SpriteView* v = coin.Get()) {
            Place(*v, f.center);
            v->Draw(ctx);
        }
        break;
    case PieceKind::Route:
        break;
    }
}

// Draws from the bottom up: the thread, the pads, the mover with its number on the start pad, then
// the target badge with its number.
void EditorBoardView::DrawRoute(np::RenderContext& ctx, const RoutePiece& r) {
    const DevGameManager* dev = art.Get();
    const np::Color lineColor = dev ? dev->GetLineRendererColor(r.color) : np::Color::White();
    const np::Vec3 s3 = WorldOf(r.start), e3 = WorldOf(r.end);
    const np::Vec2 start(s3.x, s3.z), end(e3.x, e3.z);
    // What belongs together: a faint thread from the start pad to the end pad of one colour.
    const float ppu = ctx.PixelsPerUnit(s3);
    np::Color thread = lineColor;
    thread.a = 0.35f;
    ctx.canvas.StrokePolyline({np::Vec2(ctx.Project(s3)), np::Vec2(ctx.Project(e3))},
                              std::max(1.0f, ppu * 0.08f), thread);
    // As the route's draw controller dresses its pads at its first frame.
    if (np::SpriteView* v = endPad.Get()) {
        Place(*v, end);
        if (dev) v->sprite = dev->GetEndSprite(r.color);
        v->Draw(ctx);
    }
    if (np::SpriteView* v = startPad.Get()) {
        Place(*v, start);
        if (dev) v->sprite = dev->GetStartSprite(r.color);
        // The start pad is tinted with the line colour as well as given its sprite; the end pad
        // and the mover get a sprite only.
        v->color = lineColor;
        v->Draw(ctx);
    }
    if (np::SpriteView* v = mover.Get()) {
        Place(*v, start);
        if (dev) v->sprite = dev->GetMoverSprite(r.color);
        v->Draw(ctx);
    }
    if (np::TextView* number = moverNumber.Get()) {
        Place(*number, start);
        number->text = std::to_string(r.startValue);
        number->Draw(ctx);
    }
    const np::Vec2 target = TargetLabelPoint(r);
    if (np::SpriteView* badge = targetBadge.Get()) {
        Place(*badge, target);
        badge->Draw(ctx);
    }
    if (np::TextView* number = targetNumber.Get()) {
        Place(*number, target);
        number->text = std::to_string(r.targetValue);
        number->Draw(ctx);
    }
}

void EditorBoardView::DrawGhost(np::RenderContext& ctx, const LevelModel& m) {
    np::PolylineView* line = ghost.Get();
    if (!line) return;
    // Relies on Draw having made sure that a check result is present.
    const EditorSession& s = EditorSession::Get();
    const DevGameManager* dev = art.Get();
    // Path i belongs to route i, so the index also picks the colour. Both lengths bound the loop
    // in case there are fewer paths than routes.
    for (size_t i = 0; i < s.check->paths.size() && i < m.routes.size(); ++i) {
        const std::vector<np::Vec2>& path = s.check->paths[i];
        if (path.size() < 2) continue;
        // The line is reused for each path, so its count is set first; points of a longer path
        // before it must not remain.
        line->SetPositionCount(int(path.size()));
        // Just above the board, as the hint's line lies.
        for (size_t k = 0; k < path.size(); ++k) line->SetPosition(int(k), {path[k].x, 0.12f, path[k].y});
        np::Color c = dev ? dev->GetLineRendererColor(m.routes[i].color) : np::Color::White();
        c.a = ghostAlpha;
        line->color = c;
        line->Draw(ctx);
    }
}

void EditorBoardView::DrawSelection(np::RenderContext& ctx, const LevelModel& m, const PieceRef& p) const {
    Footprint f = FootprintOf(m, p);
    const float ppu = ctx.PixelsPerUnit({f.center.x, 0.1f, f.center.y});
    const float width = std::max(2.0f, ppu * 0.09f);
    // A round piece has one radius, taken from half.x. With 0.5 at 40 pixels per unit the ring
    // lies at 0.65 units, or 26 pixels.
    if (f.round) {
        ctx.canvas.StrokeCircle(np::Vec2(ctx.Project({f.center.x, 0.1f, f.center.y})),
                                (f.half.x + 0.15f) * ppu, width, selectionColor);
        return;
    }
    const np::Quat q = np::AngleAxis(f.degrees, np::axis::Up);
    const np::Vec3 c(f.center.x, 0.1f, f.center.y);
    // Half the width and half the depth as turned arrows, each 0.15 longer so that the outline
    // stands clear of the piece. Adding and subtracting them gives the corners, listed in order
    // around the piece so that the closed line does not cross itself.
    const np::Vec3 a = q * np::axis::Right * (f.half.x + 0.15f),
                   b = q * np::axis::Forward * (f.half.y + 0.15f);
    ctx.canvas.StrokePolyline({np::Vec2(ctx.Project(c + a + b)), np::Vec2(ctx.Project(c - a + b)),
                               np::Vec2(ctx.Project(c - a - b)), np::Vec2(ctx.Project(c + a - b))},
                              width, selectionColor, true);
}

void EditorBoardView::Register(np::ComponentRegistry& registry) {
    // The casts are needed for inherited members: a pointer to one has the base class's type, and
    // the cast makes it a pointer to a member of this class.
    registry.Component<EditorBoardView>("EditorBoardView")
        .Field("sortingOrder", static_cast<int EditorBoardView::*>(&EditorBoardView::sortingOrder))
        .Field("color", static_cast<np::Color EditorBoardView::*>(&EditorBoardView::color))
        .Field("art", &EditorBoardView::art)
        .Field("board", &EditorBoardView::board)
        .Field("startPad", &EditorBoardView::startPad)
        .Field("endPad", &EditorBoardView::endPad)
        .Field("mover", &EditorBoardView::mover)
        .Field("moverNumber", &EditorBoardView::moverNumber)
        .Field("targetBadge", &EditorBoardView::targetBadge)
        .Field("targetNumber", &EditorBoardView::targetNumber)
        .Field("gate", &EditorBoardView::gate)
        .Field("gateLabel", &EditorBoardView::gateLabel)
        .Field("wall", &EditorBoardView::wall)
        .Field("coin", &EditorBoardView::coin)
        .Field("ghost", &EditorBoardView::ghost)
        .Field("ghostAlpha", &EditorBoardView::ghostAlpha)
        .Field("gridColor", &EditorBoardView::gridColor)
        .Field("selectionColor", &EditorBoardView::selectionColor);
}

} // namespace game::editor
