/*
 * Reads a live scene into the plain model the solver works on, and holds the box distance and gate
 * arithmetic that go with that model. ReadPuzzle starts from a fresh model, takes the game's
 * constants, finds the board, then collects routes, gates, walls and coins by component type.
 * World shapes are laid flat on the way, world x becoming the board's x and world z its y. The
 * first piece that cannot be used ends the read with false and a message in `error`, which leaves
 * the model partly filled, so callers may use it only after true.
 */
#include "game/solver/PuzzleModel.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Views.h"
#include "game/puzzle/Coin.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Gate.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/Wall.h"

#include <algorithm>
#include <cmath>

namespace game::solver {

// Works in the box's own axes, so a turned box needs no special case, but u and v must have length
// 1. Outside, the result is the distance to the nearest side or corner; inside, it is minus the
// depth to the nearest side. With half sizes (0.8, 0.3), a point (1.1, 0.7) off the centre gives
// local (0.3, 0.4) and so 0.5, while the centre itself gives -0.3.
float BoardRect::SignedDistance(np::Vec2 p) const {
    const np::Vec2 d = p - center;
    const np::Vec2 local{std::fabs(glm::dot(d, u)) - half.x, std::fabs(glm::dot(d, v)) - half.y};
    const np::Vec2 outside = glm::max(local, np::Vec2(0));
    return glm::length(outside) + std::min(std::max(local.x, local.y), 0.0f);
}

// The running value is the left operand and the gate's the right, which matters for DEC and DIV.
// Overflow and division are left to the shared helpers, so they should not be replaced by plain
// operators here.
int32_t ApplyGate(Transactions transaction, int32_t gateValue, int32_t value) {
    switch (transaction) {
    case Transactions::ADD:
        return WrapAdd(value, gateValue);
    case Transactions::DEC:
        return WrapSub(value, gateValue);
    case Transactions::MUL:
        return WrapMul(value, gateValue);
    case Transactions::DIV:
        return TruncatedDiv(value, gateValue);
    }
    return value; // an operation outside the four changes nothing
}

// Uses the game's own label function, so the gate names WriteLevel makes follow the label's
// wording.
std::string GateText(const PuzzleGate& gate) {
    return Gate::LabelText(gate.transaction, gate.value);
}

namespace {

np::Vec2 Flat(const np::Vec3& v) {
    return {v.x, v.z};
}

// A collider's shape laid on the board. Only shapes turned about the vertical axis lie flat.
bool FlatShape(const np::Collider& collider, BoardRect& out, bool& round, std::string& error) {
    np::geom::WorldShape shape;
    if (!collider.ComputeWorldShape(shape)) {
        error = "the collider of \"" + collider.Object().Path() + "\" has unusable values";
        return false;
    }
    if (shape.kind == np::geom::ShapeKind::Box) {
        // The y of the box's up axis is the cosine of its tilt, so 0.999 lets through about 2.5
        // degrees. The absolute value accepts a box turned upside down, which covers the same
        // ground.
        if (std::fabs(shape.axes[1].y) < 0.999f) {
            error = "\"" + collider.Object().Path() +
                    "\" is tilted; the board's pieces turn only about the vertical";
            return false;
        }
        out.center = Flat(shape.center);
        // Dropping the height shortens an axis a little when the box is slightly tilted;
        // SignedDistance needs unit axes, so they are normalized again.
        out.u = np::Normalized(Flat(shape.axes[0]));
        out.v = np::Normalized(Flat(shape.axes[2]));
        out.half = {shape.halfExtents.x, shape.halfExtents.z};
        round = false;
        return true;
    }
    if (shape.kind == np::geom::ShapeKind::Sphere) {
        // Aligned takes full sizes, hence the diameter. The half size then equals the radius,
        // which is what ShapeDistance reads from half.x for a round shape.
        out = BoardRect::Aligned(Flat(shape.center), np::Vec2(2 * shape.radius));
        round = true;
        return true;
    }
    error = "\"" + collider.Object().Path() + "\" has a capsule, which the solver does not read";
    return false;
}

const np::Collider* ColliderOf(const np::SceneObject& o) {
    return o.GetComponent<np::Collider>();
}

// Never fails: a missing object, no collider, unusable values or a shape other than a sphere all
// give the fallback. Callers pass the model's default, so an odd collider on a pad, mover or coin
// does not stop the read.
float RadiusOf(const np::SceneObject* o, float fallback) {
    if (!o) return fallback;
    const np::Collider* c = ColliderOf(*o);
    np::geom::WorldShape shape;
    if (c && c->ComputeWorldShape(shape) && shape.kind == np::geom::ShapeKind::Sphere) return shape.radius;
    return fallback;
}

// The board: the widest solid box whose top the drawing rays land on, cut to its picture and to the
// camera's view of the script's screen.
bool ReadBoard(const np::Runtime& runtime, PuzzleModel& out, std::string& error) {
    const np::BoxCollider* board = nullptr;
    float area = 0;
    np::geom::WorldShape best;
    for (const np::BoxCollider* box : runtime.FindComponents<np::BoxCollider>()) {
        if (box->isTrigger || box->Object().layer == 2) continue;
        np::geom::WorldShape s;
        if (!box->ComputeWorldShape(s) || std::fabs(s.axes[1].y) < 0.999f) continue;
        const float a = 4 * s.halfExtents.x * s.halfExtents.z;
        // The strict comparison keeps the first of two equally large boxes and never picks one
        // with no area.
        if (a > area) {
            area = a, board = box, best = s;
        }
    }
    if (!board) {
        error = "no board: a solid box under the routes for the drawing rays to land on";
        return false;
    }
    // From here on the board is a rectangle along the axes; a turned box counts with its full
    // bounds. The picture and the camera's view can only shrink it.
    np::geom::Aabb bounds = np::geom::Bounds(best);
    np::Vec2 lo{bounds.min.x, bounds.min.z}, hi{bounds.max.x, bounds.max.z};
    if (const np::SpriteView* picture = board->Object().GetComponent<np::SpriteView>()) {
        const np::Vec3 scale = board->Object().GetTransform().LossyScale();
        const np::Vec2 c = Flat(board->Object().GetTransform().Position());
        // The picture's second size runs along world z, so it is paired with scale.z. A size of 10
        // at scale 2 reaches 10 to each side of the object's position. The absolute values keep a
        // mirrored object from giving a negative size.
        const np::Vec2 h = picture->size * np::Vec2(std::fabs(scale.x), std::fabs(scale.z)) * 0.5f;
        lo = glm::max(lo, c - h);
        hi = glm::min(hi, c + h);
    }
    if (const np::Camera* camera = np::Camera::Main(runtime)) {
        // Two opposite corners of the screen, taken at depth 10, stand for the whole view, which
        // assumes it falls on the board as a rectangle along the axes. Which corner has the
        // smaller x or z depends on how the camera is turned, hence the min and max below.
        const np::Vec3 a = camera->ScreenToWorld({0, 0, 10}, out.screen);
        const np::Vec3 b = camera->ScreenToWorld({out.screen.x, out.screen.y, 10}, out.screen);
        lo = glm::max(lo, glm::min(Flat(a), Flat(b)));
        hi = glm::min(hi, glm::max(Flat(a), Flat(b)));
    }
    // When the rectangles do not overlap, hi ends up below lo. Written as a negation, the test
    // also turns down NaN.
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        error = "the board lies outside the camera's view";
        return false;
    }
    out.board = BoardRect::Aligned((lo + hi) * 0.5f, hi - lo);
    return true;
}

} // namespace

bool ReadPuzzle(const np::Runtime& runtime, PuzzleModel& out, std::string& error) {
    // Has to come before ReadBoard, which reads the screen size from the model, and it also drops
    // the pieces of an earlier read.
    out = PuzzleModel{};
    out.name = runtime.ActiveScene().Name();
    // Taken from the game's classes instead of being repeated here, so DrawAlong and Follow keep
    // the same limits as the game when those change.
    out.lineSpacing = DrawManager::RESOLUTION;
    out.reach = Mover::REACHED;
    out.boardHeight = Mover::BOARD_HEIGHT;
    if (!ReadBoard(runtime, out, error)) return false;

    for (const DrawManager* dm : runtime.FindComponents<DrawManager>()) {
        const std::string where = "route \"" + dm->Object().Path() + "\"";
        const Mover* mover = dm->mover.Get();
        if (!mover) {
            error = where + " has no mover";
            return false;
        }
        const np::Transform* start = mover->startPos.Get();
        const np::Transform* end = mover->endPos.Get();
        if (!start || !end) {
            error = where + ": its mover has no start or end pad";
            return false;
        }
        PuzzleRoute r;
        r.name = dm->Object().name;
        r.color = dm->lineColor;
        r.startValue = dm->startValue;
        r.targetValue = dm->targetValue;
        r.start = Flat(start->Position());
        r.end = Flat(end->Position());
        // The argument is the route's default radius, still in place at this point, so it stays
        // when the pad has no sphere.
        r.padRadius = RadiusOf(&end->Object(), r.padRadius);
        r.moverRadius = RadiusOf(&mover->Object(), r.moverRadius);
        r.speed = mover->speed;
        // The negated test catches NaN as well as zero and negative speeds. Follow moves the mover
        // by speed times frame time, so without a positive speed it would never get along its
        // line.
        if (!(r.speed > 0) || !std::isfinite(r.speed)) {
            error = where + ": its mover's speed is not a positive number";
            return false;
        }
        out.routes.push_back(r);
    }
    if (out.routes.empty()) {
        error = "no route: the scene has no active DrawManager";
        return false;
    }

    for (const Gate* g : runtime.FindComponents<Gate>()) {
        const np::Collider* c = ColliderOf(g->Object());
        if (!c || !c->isTrigger) continue; // a gate nothing can enter
        PuzzleGate gate;
        gate.name = g->Object().name;
        gate.transaction = g->transaction;
        gate.value = g->gateValue;
        bool round = false;
        if (!FlatShape(*c, gate.box, round, error)) return false;
        if (round) {
            error = "gate \"" + g->Object().Path() + "\" is round; gates are boxes";
            return false;
        }
        out.gates.push_back(gate);
    }
    for (const Wall* w : runtime.FindComponents<Wall>()) {
        const np::Collider* c = ColliderOf(w->Object());
        // A wall counts whether its collider is solid or a trigger, and unlike a gate it may be
        // round.
        if (!c) continue;
        PuzzleWall wall;
        if (!FlatShape(*c, wall.box, wall.round, error)) return false;
        out.walls.push_back(wall);
    }
    for (const Coin* coin : runtime.FindComponents<Coin>()) {
        const np::Collider* c = ColliderOf(coin->Object());
        PuzzleCoin pc;
        pc.at = Flat(coin->Object().GetTransform().Position());
        pc.radius = RadiusOf(&coin->Object(), pc.radius);
        // A coin without a collider is left out, as nothing could touch it. Its place is the
        // object's position, not the collider's centre.
        if (c) out.coins.push_back(pc);
    }
    // Gates, walls and coins may all be empty; only the board and at least one route are required.
    return true;
}

} // namespace game::solver
