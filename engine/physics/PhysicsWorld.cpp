// The physics world.
//
// Requirements and assumptions:
//   - single-threaded, inside the frame loop; hooks run from here may enable, disable, move or request the
//     destruction of anything, but memory is freed only at the end of a frame, after every disable hook
//   - a collider or body is in the world exactly while it is active and enabled: it joins in its enable
//     hook and leaves in its disable hook, which the runtime always runs before it frees a component, so
//     the raw pointers held here never outlive their targets; hooks get re-checked handles anyway
//   - transforms tell nobody when they move, but each keeps when it last changed (Transform.h): a
//     collider is read again when its transform, one of its parents or one of its own values changed
//
// Sections:
//   [members]   joining and leaving, attachments of colliders to bodies
//   [step]      integrate, read what changed, broad phase, narrow phase, push out, gather, deliver
//   [queries]   ray casts through copies of the same trees made for rays (RayTree.h)
//   [pointer]   pointer contacts through the main camera
//
// The broad phase is two bounds trees (BoundsTree.h): colliders that no body moves, and colliders that
// a body moves, each kept in bounds grown by a margin. A collider whose grown bounds change (it joins,
// or moved past its margin) asks the trees what they now meet, and each collider met becomes a
// candidate pair, kept until their grown bounds part; only candidates get the bounds check and the
// exact test. A pair needs a body on at least one side, so a collider no body moves only asks the tree
// of moving ones. So a step costs the candidates, plus the logarithm of the world for each collider
// that moved past its margin, and a still collider costs only the glance that finds it unchanged.
//
// A step, in order:
//   1. bodies moved by velocity advance (gravity first when on)
//   2. the colliders that changed are read again (shape, bounds, place in their tree); a tree that took
//      many leaves one by one is built anew
//   3. candidate pairs whose bounds overlap and that pass the filters (both usable, not on one body,
//      layers allowed) go to the exact test
//   4. the pairs found are put in join order; bodies moved by velocity are pushed out of the solid
//      colliders they overlap, in that order
//   5. the pairs are merged with last step's: gone pairs give exits, new ones entries, kept triggers stays
//   6. the events are delivered, exits first, then entries, then stays (Physics.h)
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace np {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
const geom::Aabb EMPTY_BOX{Vec3(INF), Vec3(-INF)};
// Colliders moved by a body sit in their tree with bounds grown by this much, so a small move needs no
// change to the tree.
constexpr float MOVING_MARGIN = 0.8f;
// How many items ahead a loop over scattered memory asks for what it will read.
constexpr int32_t AHEAD = 8;
// From how many colliders on their records no longer stay in the cache from one step to the next.
constexpr size_t FETCH_AHEAD_FROM = 1024;

// A hint that `p` will be read soon; never faults, whatever the address.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}


int LayerOf(const SceneObject& o) {
    return o.layer >= 0 && o.layer < LAYER_COUNT ? o.layer : 0;
}

bool KeyLess(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) {
    return a1 < a2 || (a1 == a2 && b1 < b2);
}

RigidBody* FindBody(const Collider& c) {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
        for (const auto& comp : t->Object().Components())
            if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->InWorld()) return b;
    return nullptr;
}

// Calls `hook` on every active and enabled component of `self`'s object, re-checking before each call
// that both colliders and the object still exist (a hook may add components, or disable anything).
// The caller has just found both alive; only a hook can change that, so the handles are resolved again
// after each call.
template <class Hook>
void ToSide(Collider& self, Collider* other, Hook hook) {
    Handle<Collider> hs(&self), ho(other);
    Handle<SceneObject> object(&self.Object());
    SceneObject* o = &self.Object();
    for (size_t i = 0;; ++i) {
        const auto& comps = o->Components();
        if (i >= comps.size()) return;
        Component* c = comps[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        hook(*c);
        o = object.Get();
        if (!o || !hs || (other && !ho)) return;
    }
}

} // namespace

PhysicsSettings DefaultPhysicsSettings() {
    PhysicsSettings s;
    for (uint32_t& m : s.layerContacts) m = ALL_LAYERS;
    return s;
}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& s) : settings(s) {}

PhysicsWorld::~PhysicsWorld() {
    // The runtime disables every object before it drops its systems, so this is only for a world that
    // goes first: its members must not call into it afterwards.
    for (Proxy& p : proxies_) {
        p.collider->world_ = nullptr;
        p.collider->body_ = nullptr;
    }
    for (RigidBody* b : bodies_) {
        b->world_ = nullptr;
        b->colliders_.clear();
    }
}

PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
    if (PhysicsWorld* w = runtime.GetSystem<PhysicsWorld>()) return *w;
    PhysicsWorld& w = runtime.AddSystem<PhysicsWorld>();
    w.runtime_ = &runtime;
    return w;
}

PhysicsWorld* PhysicsWorld::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? &Of(*rt) : nullptr;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= LAYER_COUNT || b < 0 || b >= LAYER_COUNT) return;
    if (collide) {
        settings.layerContacts[a] |= 1u << b;
        settings.layerContacts[b] |= 1u << a;
    } else {
        settings.layerContacts[a] &= ~(1u << b);
        settings.layerContacts[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= LAYER_COUNT || b < 0 || b >= LAYER_COUNT) return false;
    return (settings.layerContacts[a] >> b) & 1u;
}

// ---- [members] ----------------------------------------------------------------------------------

void PhysicsWorld::Attach(Runtime& runtime) {
    if (!runtime_) runtime_ = &runtime;
}

void PhysicsWorld::Join(Collider& c) {
    if (c.world_) return;
    Attach(c.Object().GetRuntime());
    c.world_ = this;
    c.proxy_ = uint32_t(proxies_.size());
    c.joinOrder_ = nextJoin_++;
    c.body_ = FindBody(c);
    if (c.body_) c.body_->colliders_.push_back(&c);
    proxies_.push_back({&c, &c.GetTransform(), BoundsTree::NONE, false, c.Kind(), 0, {}, {}, BoundsTree::NONE, 0});
    hot_.push_back({EMPTY_BOX, c.body_, c.joinOrder_, &c, Handle<Collider>(&c), 1u, 0, false, false});
    shapes_.emplace_back();
    ReadProxy(c.proxy_);
}

void PhysicsWorld::Leave(Collider& c) {
    if (c.world_ != this) return;
    const uint32_t i = c.proxy_;
    // Its contacts end now, while both sides still exist, in key order as exits go: for one collider
    // that is its partners' join order (those joined earlier come first in their keys, the later ones
    // after). Each list holds just the contacts that are not gone, so the partner's loses this one too.
    std::vector<uint64_t>& mine = proxies_[i].contacts;
    std::sort(mine.begin(), mine.end());
    for (uint64_t other : mine) {
        Contact* ct = FindContact(std::min(other, c.joinOrder_), std::max(other, c.joinOrder_));
        if (!ct) continue;
        ct->gone = true;
        ++goneContacts_;
        DropFromList(ct->a == &c ? *ct->b : *ct->a, c.joinOrder_);
        if (ct->trigger && ct->delivered)
            PushEvent(queue_, EventKind::Exit, true, *ct);
    }
    mine.clear();
    Unplace(i);
    if (RigidBody* body = hot_[i].body) {
        auto& list = body->colliders_;
        list.erase(std::find(list.begin(), list.end(), &c));
    }
    const uint32_t last = uint32_t(proxies_.size() - 1);
    if (i != last) {
        proxies_[i] = std::move(proxies_[last]);
        shapes_[i] = shapes_[last];
        hot_[i] = hot_[last];
        Proxy& moved = proxies_[i];
        moved.collider->proxy_ = i;
        if (moved.leaf != BoundsTree::NONE) (moved.inMoving ? moving_ : still_).SetItem(moved.leaf, i);
        for (int32_t k = moved.pairs; k != BoundsTree::NONE;) {
            Pair& pr = pairs_[size_t(k)];
            const int side = pr.Side(last);
            pr.proxy[side] = i;
            k = pr.next[side];
        }
    }
    proxies_.pop_back();
    shapes_.pop_back();
    hot_.pop_back();
    c.world_ = nullptr;
    c.body_ = nullptr;
    // A hovered collider stays hovered until the next pointer step finds it gone and sends its exit.
    Deliver();
}

void PhysicsWorld::Reattach(Collider& c, RigidBody* body) {
    Hot& h = hot_[c.proxy_];
    if (h.body == body) return;
    if (h.body) {
        auto& list = h.body->colliders_;
        list.erase(std::find(list.begin(), list.end(), &c));
    }
    if (body) body->colliders_.push_back(&c);
    const bool treeChanges = (h.body == nullptr) != (body == nullptr);
    h.body = c.body_ = body;
    if (treeChanges) {
        Unplace(c.proxy_);
        Place(c.proxy_);
    }
}

void PhysicsWorld::Join(RigidBody& b) {
    if (b.world_) return;
    Attach(b.Object().GetRuntime());
    b.world_ = this;
    b.index_ = uint32_t(bodies_.size());
    bodies_.push_back(&b);
    // Colliders on its object and beneath it may now move with it.
    std::vector<const Transform*> pending{&b.GetTransform()};
    while (!pending.empty()) {
        const Transform* t = pending.back();
        pending.pop_back();
        for (const auto& comp : t->Object().Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->world_ == this) Reattach(*c, FindBody(*c));
        for (const Transform* child : t->Children()) pending.push_back(child);
    }
}

void PhysicsWorld::Leave(RigidBody& b) {
    if (b.world_ != this) return;
    const uint32_t i = b.index_;
    bodies_[i] = bodies_.back();
    bodies_[i]->index_ = i;
    bodies_.pop_back();
    b.world_ = nullptr;
    // Its colliders move with the next body up, if there is one.
    const std::vector<Collider*> moved = b.colliders_;
    for (Collider* c : moved) Reattach(*c, FindBody(*c));
    b.colliders_.clear();
}

bool PhysicsWorld::LastShape(uint32_t proxy, geom::WorldShape& out) const {
    if (proxy >= proxies_.size() || !hot_[proxy].usable) return false;
    out = shapes_[proxy];
    return true;
}

// ---- [step] -------------------------------------------------------------------------------------

PhysicsWorld::Values PhysicsWorld::ValuesOf(const Collider& c, geom::ShapeKind kind) {
    Values v;
    v.center = c.center;
    switch (kind) {
    case geom::ShapeKind::Box:
        v.dims = static_cast<const BoxCollider&>(c).size;
        break;
    case geom::ShapeKind::Sphere:
        v.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
        break;
    case geom::ShapeKind::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(c);
        v.dims = {capsule.radius, capsule.height, float(int32_t(capsule.axis))};
        break;
    }
    }
    v.layer = c.Object().layer;
    v.trigger = c.isTrigger;
    return v;
}

namespace {
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
// Bit for bit, as Values compare: a NaN equals itself here.
bool SameBits(const Vec3& a, const Vec3& b) {
    return ((Bits(a.x) ^ Bits(b.x)) | (Bits(a.y) ^ Bits(b.y)) | (Bits(a.z) ^ Bits(b.z))) == 0;
}
} // namespace

// The same answer as comparing ValuesOf(c, kind) with `was`, read straight from the collider: a copy
// built first would be stored in pieces and read back whole, and each such read waits for the stores.
bool PhysicsWorld::ValuesKept(const Collider& c, geom::ShapeKind kind, const Values& was) {
    if (!SameBits(c.center, was.center) || c.Object().layer != was.layer || int32_t(c.isTrigger) != was.trigger)
        return false;
    switch (kind) {
    case geom::ShapeKind::Box:
        return SameBits(static_cast<const BoxCollider&>(c).size, was.dims);
    case geom::ShapeKind::Sphere:
        return Bits(static_cast<const SphereCollider&>(c).radius) == Bits(was.dims.x);
    case geom::ShapeKind::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(c);
        return SameBits({capsule.radius, capsule.height, float(int32_t(capsule.axis))}, was.dims);
    }
    }
    return false;
}

void PhysicsWorld::ReadProxy(uint32_t i) {
    Proxy& p = proxies_[i];
    Hot& h = hot_[i];
    const Collider& c = *p.collider;
    p.values = ValuesOf(c, p.kind);
    p.readAt = Transform::Clock();
    h.trigger = c.isTrigger;
    h.layer = int8_t(LayerOf(c.Object()));
    h.layerBit = 1u << h.layer;
    h.usable = c.ComputeWorldShape(shapes_[i]);
    if (h.usable) {
        h.box = geom::Bounds(shapes_[i]);
        h.usable = IsFinite(h.box.min) && IsFinite(h.box.max); // sizes so large they overflow
    }
    if (!h.usable) h.box = EMPTY_BOX;
    Place(i);
}

// Puts a proxy's leaf where its bounds and body say: in the tree of its kind, or nowhere when unusable.
// Whenever its grown bounds change, it meets what they now reach.
void PhysicsWorld::Place(uint32_t i) {
    Proxy& p = proxies_[i];
    const Hot& h = hot_[i];
    movingTightStale_ = movingTightStale_ || p.inMoving || h.body;
    if (!h.usable) return Unplace(i);
    const bool moving = h.body != nullptr;
    if (p.leaf != BoundsTree::NONE && p.inMoving != moving) Unplace(i);
    if (p.leaf == BoundsTree::NONE) {
        p.inMoving = moving;
        p.leaf = (moving ? moving_ : still_).Insert(h.box, i, moving ? MOVING_MARGIN : 0);
    } else if ((moving ? moving_ : still_).Move(p.leaf, h.box, moving ? MOVING_MARGIN : 0)) {
        Prune(i);
    } else {
        return;
    }
    Meet(i);
}

void PhysicsWorld::Unplace(uint32_t i) {
    Proxy& p = proxies_[i];
    if (p.leaf == BoundsTree::NONE) return;
    movingTightStale_ = movingTightStale_ || p.inMoving;
    (p.inMoving ? moving_ : still_).Remove(p.leaf);
    p.leaf = BoundsTree::NONE;
    DropPairs(i);
}

// ---- candidate pairs ----------------------------------------------------------------------------

const geom::Aabb& PhysicsWorld::GrownBounds(uint32_t i) const {
    const Proxy& p = proxies_[i];
    return (p.inMoving ? moving_ : still_).Bounds(p.leaf);
}

void PhysicsWorld::Meet(uint32_t i) {
    const geom::Aabb grown = GrownBounds(i);
    auto meet = [&](uint32_t j) {
        if (j != i) AddPair(i, j);
    };
    moving_.Query(grown, meet);
    if (proxies_[i].inMoving) still_.Query(grown, meet); // colliders no body moves never pair among themselves
}

// Drops the pairs of a proxy whose grown bounds just changed that no longer meet.
void PhysicsWorld::Prune(uint32_t i) {
    const geom::Aabb grown = GrownBounds(i);
    for (int32_t k = proxies_[i].pairs; k != BoundsTree::NONE;) {
        const Pair& pr = pairs_[size_t(k)];
        const int side = pr.Side(i);
        int32_t next = pr.next[side];
        if (!geom::BoundsOverlap(grown, GrownBounds(pr.proxy[1 - side]))) {
            const int32_t last = int32_t(pairs_.size() - 1);
            DropPair(k);
            if (next == last) next = k; // the last pair took the dropped one's place
        }
        k = next;
    }
}

void PhysicsWorld::AddPair(uint32_t i, uint32_t j) {
    // Already paired? The shorter of the two lists tells.
    const uint32_t self = proxies_[i].pairCount <= proxies_[j].pairCount ? i : j;
    const uint32_t other = self == i ? j : i;
    for (int32_t k = proxies_[self].pairs; k != BoundsTree::NONE;) {
        const Pair& pr = pairs_[size_t(k)];
        const int side = pr.Side(self);
        if (pr.proxy[1 - side] == other) return;
        k = pr.next[side];
    }
    const int32_t k = int32_t(pairs_.size());
    pairs_.emplace_back();
    const bool iFirst = hot_[i].joinOrder < hot_[j].joinOrder;
    Pair& pr = pairs_[size_t(k)];
    pr.proxy[0] = iFirst ? i : j;
    pr.proxy[1] = iFirst ? j : i;
    pr.hint = geom::NO_HINT;
    for (int side = 0; side < 2; ++side) {
        Proxy& q = proxies_[pr.proxy[side]];
        pr.prev[side] = BoundsTree::NONE;
        pr.next[side] = q.pairs;
        if (q.pairs != BoundsTree::NONE) {
            Pair& head = pairs_[size_t(q.pairs)];
            head.prev[head.Side(pr.proxy[side])] = k;
        }
        q.pairs = k;
        ++q.pairCount;
    }
}

void PhysicsWorld::DropPair(int32_t k) {
    Pair& pr = pairs_[size_t(k)];
    for (int side = 0; side < 2; ++side) {
        const uint32_t at = pr.proxy[side];
        Proxy& q = proxies_[at];
        if (pr.prev[side] != BoundsTree::NONE) {
            Pair& before = pairs_[size_t(pr.prev[side])];
            before.next[before.Side(at)] = pr.next[side];
        } else {
            q.pairs = pr.next[side];
        }
        if (pr.next[side] != BoundsTree::NONE) {
            Pair& after = pairs_[size_t(pr.next[side])];
            after.prev[after.Side(at)] = pr.prev[side];
        }
        --q.pairCount;
    }
    const int32_t last = int32_t(pairs_.size() - 1);
    if (k != last) {
        pairs_[size_t(k)] = pairs_[size_t(last)];
        Relink(k);
    }
    pairs_.pop_back();
}

// Points the lists that held a pair that moved at `to`, where it now stands.
void PhysicsWorld::Relink(int32_t to) {
    const Pair& pr = pairs_[size_t(to)];
    for (int side = 0; side < 2; ++side) {
        const uint32_t at = pr.proxy[side];
        if (pr.prev[side] != BoundsTree::NONE) {
            Pair& before = pairs_[size_t(pr.prev[side])];
            before.next[before.Side(at)] = to;
        } else {
            proxies_[at].pairs = to;
        }
        if (pr.next[side] != BoundsTree::NONE) {
            Pair& after = pairs_[size_t(pr.next[side])];
            after.prev[after.Side(at)] = to;
        }
    }
}

void PhysicsWorld::DropPairs(uint32_t i) {
    while (proxies_[i].pairs != BoundsTree::NONE) DropPair(proxies_[i].pairs);
}

void PhysicsWorld::ReadChanged() {
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (p.transform->ChangedSince(p.readAt) || !ValuesKept(*p.collider, p.kind, p.values)) ReadProxy(i);
    }
}

void PhysicsWorld::SyncTransforms() {
    ReadChanged();
    // Built anew once enough went in one by one: a scene's colliders all join before its first step.
    if (still_.Worn()) still_.Rebuild();
    if (moving_.Worn()) {
        moving_.Rebuild();
        movingTightStale_ = true;
    }
    lastSyncFrame_ = runtime_ ? runtime_->time.frameCount : -1;
}

void PhysicsWorld::Integrate(float dt) {
    for (RigidBody* b : bodies_) {
        if (b->isKinematic) continue;
        if (!IsFinite(b->velocity)) b->velocity = Vec3(0);
        if (!IsFinite(b->angularVelocity)) b->angularVelocity = Vec3(0);
        if (b->useGravity && IsFinite(settings.gravity)) b->velocity += settings.gravity * dt;
        Transform& t = b->GetTransform();
        if (b->velocity != Vec3(0)) t.SetPosition(t.Position() + b->velocity * dt);
        float w = glm::length(b->angularVelocity);
        if (w > 0 && std::isfinite(w))
            t.SetRotation(AngleAxis(w * dt * RAD2DEG, b->angularVelocity / w) * t.Rotation());
    }
}

bool PhysicsWorld::PairWanted(const Hot& p, const Hot& q) const {
    if (p.body == q.body) return false; // no body at all, or one body's own colliders
    return (settings.layerContacts[p.layer] & q.layerBit) != 0;
}

void PhysicsWorld::FindContacts(std::vector<Contact>& out) {
    out.clear();
    // Two passes, each fetching what it reads a few pairs ahead (the pairs reach their proxies in no
    // useful order): the bounds of every candidate, then the shapes of those whose bounds meet.
    // A world whose records fit in the cache gains nothing by fetching ahead.
    const bool ahead = hot_.size() > FETCH_AHEAD_FROM;
    candidates_.clear();
    for (int32_t k = 0; k < int32_t(pairs_.size());) {
        if (ahead && k + AHEAD < int32_t(pairs_.size())) {
            const Pair& next = pairs_[size_t(k + AHEAD)];
            Prefetch(&hot_[next.proxy[0]]);
            Prefetch(&hot_[next.proxy[1]]);
        }
        const Pair& pr = pairs_[size_t(k)];
        const Hot& p = hot_[pr.proxy[0]];
        const Hot& q = hot_[pr.proxy[1]];
        if (!p.body && !q.body) { // no body moves either any more: they would never pair as they are
            DropPair(k);          // the last pair, not yet looked at, comes here
            continue;
        }
        if (geom::BoundsOverlap(p.box, q.box) && PairWanted(p, q)) candidates_.push_back(k);
        ++k;
    }
    for (size_t k = 0; k < candidates_.size(); ++k) {
        if (ahead && k + AHEAD < candidates_.size()) {
            const Pair& ahead = pairs_[size_t(candidates_[k + AHEAD])];
            Prefetch(&shapes_[ahead.proxy[0]]);
            Prefetch(&shapes_[ahead.proxy[1]]);
        }
        Pair& pr = pairs_[size_t(candidates_[k])];
        const uint32_t ia = pr.proxy[0], ib = pr.proxy[1];
        const Hot& p = hot_[ia];
        const Hot& q = hot_[ib];
        const bool trigger = p.trigger || q.trigger;
        geom::Penetration pen;
        if (!geom::Penetrate(shapes_[ia], shapes_[ib], trigger ? nullptr : &pen, &pr.hint)) continue;
        Contact& c = out.emplace_back(); // written in place: see PushEvent
        c.a = p.collider;
        c.b = q.collider;
        c.ha = p.handle;
        c.hb = q.handle;
        c.ka = p.joinOrder;
        c.kb = q.joinOrder;
        c.trigger = trigger;
        c.delivered = c.gone = false;
        if (!trigger) c.pen = pen;
    }
    // Into join order through small keys: the contacts themselves are large to move about.
    order_.clear();
    for (uint32_t k = 0; k < out.size(); ++k) order_.push_back({out[k].ka, out[k].kb, k});
    std::sort(order_.begin(), order_.end(),
              [](const Order& x, const Order& y) { return KeyLess(x.ka, x.kb, y.ka, y.kb); });
    sorted_.clear();
    for (const Order& o : order_) sorted_.push_back(out[o.index]);
    out.swap(sorted_);
}

void PhysicsWorld::MoveBody(RigidBody& body, const Vec3& delta) {
    Transform& t = body.GetTransform();
    t.SetPosition(t.Position() + delta);
    for (const Collider* c : body.colliders_) ReadProxy(c->proxy_);
}

void PhysicsWorld::PushOut(const std::vector<Contact>& found) {
    for (const Contact& c : found) {
        if (c.trigger) continue;
        RigidBody* ba = hot_[c.a->proxy_].body;
        RigidBody* bb = hot_[c.b->proxy_].body;
        bool va = ba && !ba->isKinematic, vb = bb && !bb->isKinematic;
        if (!va && !vb) continue;
        // Measured again: an earlier push may have moved either side already.
        geom::Penetration pen;
        if (!geom::Penetrate(shapes_[c.a->proxy_], shapes_[c.b->proxy_], &pen)) continue;
        const Vec3 n = pen.normal;
        float share = va && vb ? 0.5f : 1.0f;
        if (pen.depth > 0) {
            if (va) MoveBody(*ba, -n * (pen.depth * share));
            if (vb) MoveBody(*bb, n * (pen.depth * share));
        }
        if (va) {
            float into = glm::dot(ba->velocity, n);
            if (into > 0) ba->velocity -= n * into;
        }
        if (vb) {
            float into = glm::dot(bb->velocity, -n);
            if (into > 0) bb->velocity += n * into;
        }
    }
}

void PhysicsWorld::DropFromList(const Collider& c, uint64_t partner) {
    std::vector<uint64_t>& list = proxies_[c.proxy_].contacts;
    auto it = std::find(list.begin(), list.end(), partner);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void PhysicsWorld::GatherEvents(std::vector<Contact>& found) {
    // Gone contacts had their exits when their collider left (and are in no list). The colliders' lists
    // change with the contacts that begin and end; the many that stay leave them as they are.
    std::vector<Event>& q = queue_; // exits go straight in; entries and stays follow them
    merged_.clear();
    std::vector<Event>& entries = entries_;
    std::vector<Event>& stays = stays_;
    entries.clear();
    stays.clear();
    auto exitOf = [&](const Contact& old) {
        DropFromList(*old.a, old.kb);
        DropFromList(*old.b, old.ka);
        if (old.trigger && old.delivered) PushEvent(q, EventKind::Exit, false, old);
    };
    auto enter = [&](const Contact& c) {
        proxies_[c.a->proxy_].contacts.push_back(c.kb);
        proxies_[c.b->proxy_].contacts.push_back(c.ka);
        PushEvent(entries, EventKind::Entry, false, c, uint32_t(merged_.size()));
        merged_.push_back(c);
        merged_.back().delivered = false;
    };
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < found.size()) {
        if (i < contacts_.size() && contacts_[i].gone) {
            ++i;
            continue;
        }
        if (j == found.size() ||
            (i < contacts_.size() && KeyLess(contacts_[i].ka, contacts_[i].kb, found[j].ka, found[j].kb))) {
            exitOf(contacts_[i++]);
        } else if (i == contacts_.size() ||
                   KeyLess(found[j].ka, found[j].kb, contacts_[i].ka, contacts_[i].kb)) {
            enter(found[j++]);
        } else {
            const Contact& old = contacts_[i++];
            const Contact& now = found[j++];
            if (old.trigger != now.trigger) { // became solid or trigger: a different contact
                exitOf(old);
                enter(now);
                continue;
            }
            if (now.trigger && old.delivered) PushEvent(stays, EventKind::Stay, false, now, uint32_t(merged_.size()));
            merged_.push_back(now);
            merged_.back().delivered = old.delivered;
        }
    }
    contacts_.swap(merged_);
    goneContacts_ = 0;
    q.insert(q.end(), entries.begin(), entries.end());
    q.insert(q.end(), stays.begin(), stays.end());
}

// Written field by field where it will stay: an event built whole first and then copied has its small
// fields stored just before wider loads read them back, and each such read waits for the stores.
void PhysicsWorld::PushEvent(std::vector<Event>& list, EventKind kind, bool leaving, const Contact& c,
                             uint32_t index) {
    Event& e = list.emplace_back();
    e.kind = kind;
    e.trigger = kind == EventKind::Entry ? c.trigger : true; // exits and stays are of triggers only
    e.leaving = leaving;
    e.a = c.ha;
    e.b = c.hb;
    e.ka = c.ka;
    e.kb = c.kb;
    if (kind == EventKind::Entry) e.pen = c.pen;
    e.contact = index;
}

PhysicsWorld::Contact* PhysicsWorld::FindContact(uint64_t ka, uint64_t kb) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), std::make_pair(ka, kb),
                               [](const Contact& c, const std::pair<uint64_t, uint64_t>& k) {
                                   return KeyLess(c.ka, c.kb, k.first, k.second);
                               });
    return it != contacts_.end() && it->ka == ka && it->kb == kb && !it->gone ? &*it : nullptr;
}

PhysicsWorld::Contact* PhysicsWorld::ContactOf(const Event& e) {
    if (e.contact < contacts_.size()) {
        Contact& c = contacts_[e.contact];
        if (c.ka == e.ka && c.kb == e.kb) return c.gone ? nullptr : &c;
    }
    return FindContact(e.ka, e.kb);
}

bool PhysicsWorld::Touching(const Collider& a, const Collider& b) const {
    if (a.world_ != this || b.world_ != this) return false;
    uint64_t ka = std::min(a.joinOrder_, b.joinOrder_), kb = std::max(a.joinOrder_, b.joinOrder_);
    return const_cast<PhysicsWorld*>(this)->FindContact(ka, kb) != nullptr;
}

void PhysicsWorld::Deliver() {
    if (delivering_) return; // the running delivery picks the new events up
    delivering_ = true;
    while (queueCursor_ < queue_.size()) {
        Event e = queue_[queueCursor_++]; // a copy: hooks may append to the queue
        DeliverEvent(e);
    }
    queue_.clear();
    queueCursor_ = 0;
    delivering_ = false;
}

void PhysicsWorld::DeliverEvent(const Event& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) return;
    switch (e.kind) {
    case EventKind::Exit: {
        // An object that is going away (deactivated or being destroyed) is not told of its own leaving.
        auto going = [&e](const Collider* c) {
            return e.leaving && (c->Object().IsDestroyRequested() || !c->Object().ActiveInHierarchy());
        };
        bool toA = !going(a), toB = !going(b);
        if (toA) ToSide(*a, b, [b](Component& c) { c.OnTriggerExited(*b); });
        if (toB && e.b.Get()) ToSide(*b, e.a.Get(), [a](Component& c) { c.OnTriggerExited(*a); });
        return;
    }
    case EventKind::Entry: {
        Contact* ct = ContactOf(e);
        if (!ct || ct->delivered || !a->InWorld() || !b->InWorld()) return; // one side left before its turn
        ct->delivered = true;
        if (e.trigger) {
            ToSide(*a, b, [b](Component& c) { c.OnTriggerEntered(*b); });
            if (Collider* bb = e.b.Get(); bb && e.a.Get())
                ToSide(*bb, a, [a](Component& c) { c.OnTriggerEntered(*a); });
            return;
        }
        Collision forA{b, b->AttachedBody(), e.pen.point, -e.pen.normal, e.pen.depth};
        Collision forB{a, a->AttachedBody(), e.pen.point, e.pen.normal, e.pen.depth};
        ToSide(*a, b, [&forA](Component& c) { c.OnContactEntered(forA); });
        if (Collider* bb = e.b.Get(); bb && e.a.Get())
            ToSide(*bb, a, [&forB](Component& c) { c.OnContactEntered(forB); });
        return;
    }
    case EventKind::Stay: {
        Contact* ct = ContactOf(e);
        if (!ct || !ct->delivered) return;
        ToSide(*a, b, [b](Component& c) { c.OnTriggerStaying(*b); });
        if (Collider* bb = e.b.Get(); bb && e.a.Get())
            ToSide(*bb, a, [a](Component& c) { c.OnTriggerStaying(*a); });
        return;
    }
    }
}

void PhysicsWorld::PhysicsStep(float dt) {
    if (proxies_.empty() && bodies_.empty()) return;
    Integrate(dt);
    SyncTransforms();
    FindContacts(found_);
    PushOut(found_);
    GatherEvents(found_);
    Deliver();
}

// ---- [queries] ----------------------------------------------------------------------------------

void PhysicsWorld::EnsureQueryTree() {
    if (runtime_ && runtime_->time.frameCount != lastSyncFrame_) SyncTransforms();
}

RayHit PhysicsWorld::RayCast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                             TriggerHits triggers) {
    RayHit none;
    if (!IsFinite(origin) || !IsFinite(direction) || !(maxDistance >= 0)) return none;
    float len = glm::length(direction);
    if (!(len > 1e-20f) || !std::isfinite(len)) return none;
    const Vec3 d = direction / len;
    EnsureQueryTree();
    const bool hitTriggers =
        triggers == TriggerHits::UseSetting ? settings.raysHitTriggers : triggers == TriggerHits::Hit;
    const Vec3 inv(1.0f / d.x, 1.0f / d.y, 1.0f / d.z);

    float best = maxDistance;
    int64_t bestIndex = -1;
    Vec3 bestNormal(0);
    auto visit = [&](uint32_t i) {
        const Hot& p = hot_[i];
        if (!(p.layerBit & layerMask) || (p.trigger && !hitTriggers)) return;
        float t;
        Vec3 n;
        if (!geom::RayHitShape(shapes_[i], origin, d, best, t, n)) return;
        // Equal distances go to the earlier-joined collider, so the answer does not hang on tree shape.
        if (t < best || bestIndex < 0 || p.joinOrder < hot_[size_t(bestIndex)].joinOrder) {
            best = t;
            bestIndex = i;
            bestNormal = n;
        }
    };
    // Rays search the colliders' own bounds (the moving ones' grown bounds serve the pairs), loosened so
    // that a tie of equal distances always reaches the earlier joined collider, and a hit at the ray's
    // very end always counts.
    auto box = [this](uint32_t i) { return RayTree::Loosened(hot_[i].box); };
    stillRays_.Follow(still_, false, box);
    movingRays_.Follow(moving_, movingTightStale_, box);
    movingTightStale_ = false;
    stillRays_.Ray(origin, inv, best, visit);
    movingRays_.Ray(origin, inv, best, visit);
    if (bestIndex < 0) return none;
    RayHit hit;
    hit.point = origin + d * best;
    hit.normal = bestNormal;
    hit.distance = best;
    hit.collider = proxies_[size_t(bestIndex)].collider;
    return hit;
}

RayHit RayCast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
               TriggerHits triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->RayCast(origin, direction, maxDistance, layerMask, triggers) : RayHit{};
}

RayHit ScreenToRayHit(const Vec2& screen, const Camera* camera) {
    if (!camera) camera = Camera::Main();
    if (!camera) return {};
    Ray r = camera->ScreenPointToRay(screen);
    return PhysicsWorld::Of(camera->Object().GetRuntime()).RayCast(r, UNLIMITED);
}

// ---- [pointer] ----------------------------------------------------------------------------------

void PhysicsWorld::PointerEvents() {
    if (!runtime_) return;
    Input* input = runtime_->GetSystem<Input>();
    Camera* camera = Camera::Main(*runtime_);
    Collider* now = nullptr;
    if (input && camera) {
        Ray r = camera->ScreenPointToRay(input->PointerPosition(), input->ScreenSize());
        float length = camera->farClip - camera->EffectiveNear();
        if (!(length > 0)) length = 0;
        now = RayCast(r, length, DEFAULT_RAY_MASK, TriggerHits::Hit).collider.Get();
    }
    auto tell = [](Collider* c, void (Component::*hook)()) {
        if (c) ToSide(*c, nullptr, [hook](Component& comp) { (comp.*hook)(); });
    };
    Collider* before = hovered_.Get();
    if (before != now) {
        hovered_ = now;
        tell(before, &Component::OnPointerExited);
        tell(hovered_.Get(), &Component::OnPointerEntered);
    }
    if (!input) return;
    if (input->ButtonWentDown(0)) {
        Collider* under = hovered_.Get();
        pressed_ = under;
        tell(under, &Component::OnPointerPressed);
    }
    if (input->ButtonWentUp(0)) {
        Collider* p = pressed_.Get();
        pressed_.Reset();
        tell(p, &Component::OnPointerReleased);
    }
}

} // namespace np
