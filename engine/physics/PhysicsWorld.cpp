// The physics world.
//
// Requirements and assumptions:
//   - single-threaded, inside the frame loop; hooks run from here may enable, disable, move or request the
//     destruction of anything, but memory is freed only at the end of a frame, after every disable hook
//   - a collider or body is in the world exactly while it is active and enabled: it joins in its enable
//     hook and leaves in its disable hook, which the runtime always runs before it frees a component, so
//     the raw pointers held here never outlive their targets; hooks get re-checked handles anyway
//   - transforms tell nobody when they move, so every step reads every collider's pose again
//
// Sections:
//   [members]   joining and leaving, attachments of colliders to bodies
//   [step]      integrate, read poses, sort and sweep, narrow phase, push out, gather, deliver
//   [queries]   the ray tree (a bounding-volume tree rebuilt when colliders join or leave, refitted when
//               they only move), ray casts
//   [pointer]   pointer contacts through the main camera
//
// A step, in order:
//   1. bodies moved by velocity advance (gravity first when on)
//   2. every collider's world shape and bounds are read
//   3. sort and sweep: the proxies, kept sorted by the left edge of their bounds (insertion sort, since
//      the order barely changes between steps), are swept once; pairs whose bounds overlap on all three
//      axes and that pass the filters (both usable, not on one body, at least one body, layers allowed)
//      go to the exact test
//   4. bodies moved by velocity are pushed out of the solid colliders they overlap
//   5. the pairs found are sorted by join order and merged with last step's: gone pairs give exits, new
//      ones entries, kept triggers stays
//   6. the events are delivered, exits first, then entries, then stays (Physics.h)
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace np {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
const geom::Aabb EMPTY_BOX{Vec3(INF), Vec3(-INF)};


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
template <class Hook>
void ToSide(Collider& self, Collider* other, Hook hook) {
    Handle<Collider> hs(&self), ho(other);
    Handle<SceneObject> object(&self.Object());
    for (size_t i = 0;; ++i) {
        SceneObject* o = object.Get();
        if (!o || !hs || (other && !ho)) return;
        const auto& comps = o->Components();
        if (i >= comps.size()) return;
        Component* c = comps[i].get();
        if (c->IsActiveAndEnabled()) hook(*c);
    }
}

bool RayBox(const geom::Aabb& b, const Vec3& o, const Vec3& inv, float tmax, float& tEnter) {
    if (b.min.x > b.max.x) return false; // nothing usable beneath
    float t0 = 0, t1 = tmax;
    for (int i = 0; i < 3; ++i) {
        if (std::isinf(inv[i])) {
            if (o[i] < b.min[i] || o[i] > b.max[i]) return false;
            continue;
        }
        float ta = (b.min[i] - o[i]) * inv[i], tb = (b.max[i] - o[i]) * inv[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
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
    for (RigidBody* b : bodies_) b->world_ = nullptr;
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
    proxies_.push_back({&c, c.body_, c.joinOrder_, 1u, 0, false, false});
    shapes_.emplace_back();
    boxes_.push_back(EMPTY_BOX);
    ReadProxy(c.proxy_);
    membershipChanged_ = sweepDirty_ = true;
}

void PhysicsWorld::Leave(Collider& c) {
    if (c.world_ != this) return;
    // Its contacts end now, while both sides still exist.
    auto keep = contacts_.begin();
    for (auto it = contacts_.begin(); it != contacts_.end(); ++it) {
        if (it->a != &c && it->b != &c) {
            *keep++ = *it;
            continue;
        }
        if (it->trigger && it->delivered)
            queue_.push_back({EventKind::Exit, true, true, it->a, it->b, it->ka, it->kb, {}});
    }
    contacts_.erase(keep, contacts_.end());

    uint32_t i = c.proxy_;
    uint32_t last = uint32_t(proxies_.size() - 1);
    if (i != last) {
        proxies_[i] = proxies_[last];
        shapes_[i] = shapes_[last];
        boxes_[i] = boxes_[last];
        proxies_[i].collider->proxy_ = i;
    }
    proxies_.pop_back();
    shapes_.pop_back();
    boxes_.pop_back();
    c.world_ = nullptr;
    c.body_ = nullptr;
    membershipChanged_ = sweepDirty_ = true;
    // A hovered collider stays hovered until the next pointer step finds it gone and sends its exit.
    Deliver();
}

void PhysicsWorld::Join(RigidBody& b) {
    if (b.world_) return;
    Attach(b.Object().GetRuntime());
    b.world_ = this;
    bodies_.push_back(&b);
    attachmentsDirty_ = true;
}

void PhysicsWorld::Leave(RigidBody& b) {
    if (b.world_ != this) return;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    for (Proxy& p : proxies_)
        if (p.body == &b) p.body = p.collider->body_ = nullptr;
    b.world_ = nullptr;
    attachmentsDirty_ = true;
}

void PhysicsWorld::RefreshAttachments() {
    attachmentsDirty_ = false;
    for (Proxy& p : proxies_) p.body = p.collider->body_ = FindBody(*p.collider);
}

bool PhysicsWorld::LastShape(uint32_t proxy, geom::WorldShape& out) const {
    if (proxy >= proxies_.size() || !proxies_[proxy].usable) return false;
    out = shapes_[proxy];
    return true;
}

// ---- [step] -------------------------------------------------------------------------------------

void PhysicsWorld::ReadProxy(uint32_t i) {
    Proxy& p = proxies_[i];
    const Collider& c = *p.collider;
    p.trigger = c.isTrigger;
    p.layer = LayerOf(c.Object());
    p.layerBit = 1u << p.layer;
    p.usable = c.ComputeWorldShape(shapes_[i]);
    if (p.usable) {
        boxes_[i] = geom::Bounds(shapes_[i]);
        p.usable = IsFinite(boxes_[i].min) && IsFinite(boxes_[i].max); // sizes so large they overflow
    }
    if (!p.usable) boxes_[i] = EMPTY_BOX;
}

void PhysicsWorld::SyncTransforms() {
    if (attachmentsDirty_) RefreshAttachments();
    for (uint32_t i = 0; i < proxies_.size(); ++i) ReadProxy(i);
    lastSyncFrame_ = runtime_ ? runtime_->time.frameCount : -1;
    treeStale_ = true;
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

bool PhysicsWorld::PairWanted(const Proxy& p, const Proxy& q) const {
    if (p.body == q.body) return false; // no body at all, or one body's own colliders
    return (settings.layerContacts[p.layer] & q.layerBit) != 0;
}

void PhysicsWorld::FindContacts(std::vector<Contact>& out) {
    out.clear();
    const size_t n = proxies_.size();
    auto leftEdge = [this](uint32_t i) { return boxes_[i].min.x; };
    if (sweepDirty_ || sweepOrder_.size() != n) {
        sweepOrder_.resize(n);
        for (uint32_t i = 0; i < n; ++i) sweepOrder_[i] = i;
        std::sort(sweepOrder_.begin(), sweepOrder_.end(),
                  [&](uint32_t a, uint32_t b) { return leftEdge(a) < leftEdge(b); });
        sweepDirty_ = false;
    } else {
        for (size_t k = 1; k < n; ++k) {
            uint32_t v = sweepOrder_[k];
            float key = leftEdge(v);
            size_t m = k;
            while (m > 0 && leftEdge(sweepOrder_[m - 1]) > key) {
                sweepOrder_[m] = sweepOrder_[m - 1];
                --m;
            }
            sweepOrder_[m] = v;
        }
    }
    const uint32_t* order = sweepOrder_.data();
    for (size_t k = 0; k < n; ++k) {
        uint32_t i = order[k];
        const Proxy& p = proxies_[i];
        if (!p.usable) break; // unusable proxies sort last (their left edge is +inf)
        const geom::Aabb& bi = boxes_[i];
        for (size_t m = k + 1; m < n; ++m) {
            uint32_t j = order[m];
            const geom::Aabb& bj = boxes_[j];
            if (bj.min.x > bi.max.x) break;
            if (bj.min.y > bi.max.y || bi.min.y > bj.max.y || bj.min.z > bi.max.z || bi.min.z > bj.max.z)
                continue;
            const Proxy& q = proxies_[j];
            if (!q.usable || !PairWanted(p, q)) continue;
            bool trigger = p.trigger || q.trigger;
            bool pFirst = p.joinOrder < q.joinOrder;
            uint32_t ia = pFirst ? i : j, ib = pFirst ? j : i;
            Contact c{proxies_[ia].collider,
                      proxies_[ib].collider,
                      proxies_[ia].joinOrder,
                      proxies_[ib].joinOrder,
                      trigger,
                      false,
                      {}};
            if (!geom::Penetrate(shapes_[ia], shapes_[ib], trigger ? nullptr : &c.pen)) continue;
            out.push_back(c);
        }
    }
}

void PhysicsWorld::MoveBody(RigidBody& body, const Vec3& delta) {
    Transform& t = body.GetTransform();
    t.SetPosition(t.Position() + delta);
    for (uint32_t i = 0; i < proxies_.size(); ++i)
        if (proxies_[i].body == &body) ReadProxy(i);
}

void PhysicsWorld::PushOut(const std::vector<Contact>& found) {
    for (const Contact& c : found) {
        if (c.trigger) continue;
        RigidBody* ba = proxies_[c.a->proxy_].body;
        RigidBody* bb = proxies_[c.b->proxy_].body;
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

void PhysicsWorld::GatherEvents(std::vector<Contact>& found) {
    std::sort(found.begin(), found.end(),
              [](const Contact& x, const Contact& y) { return KeyLess(x.ka, x.kb, y.ka, y.kb); });
    std::vector<Event>& q = queue_; // exits go straight in; entries and stays follow them
    merged_.clear();
    std::vector<Event> entries, stays; // small; kept apart to deliver in group order
    auto exitOf = [&](const Contact& old) {
        if (old.trigger && old.delivered) {
            q.push_back({EventKind::Exit, true, false, old.a, old.b, old.ka, old.kb, {}});
        }
    };
    auto enter = [&](Contact c) {
        c.delivered = false;
        entries.push_back({EventKind::Entry, c.trigger, false, c.a, c.b, c.ka, c.kb, c.pen});
        merged_.push_back(c);
    };
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < found.size()) {
        if (j == found.size() ||
            (i < contacts_.size() && KeyLess(contacts_[i].ka, contacts_[i].kb, found[j].ka, found[j].kb))) {
            exitOf(contacts_[i++]);
        } else if (i == contacts_.size() ||
                   KeyLess(found[j].ka, found[j].kb, contacts_[i].ka, contacts_[i].kb)) {
            enter(found[j++]);
        } else {
            const Contact& old = contacts_[i++];
            Contact now = found[j++];
            if (old.trigger != now.trigger) { // became solid or trigger: a different contact
                exitOf(old);
                enter(now);
                continue;
            }
            now.delivered = old.delivered;
            if (now.trigger && now.delivered)
                stays.push_back({EventKind::Stay, true, false, now.a, now.b, now.ka, now.kb, {}});
            merged_.push_back(now);
        }
    }
    contacts_.swap(merged_);
    q.insert(q.end(), entries.begin(), entries.end());
    q.insert(q.end(), stays.begin(), stays.end());
}

PhysicsWorld::Contact* PhysicsWorld::FindContact(uint64_t ka, uint64_t kb) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), std::make_pair(ka, kb),
                               [](const Contact& c, const std::pair<uint64_t, uint64_t>& k) {
                                   return KeyLess(c.ka, c.kb, k.first, k.second);
                               });
    return it != contacts_.end() && it->ka == ka && it->kb == kb ? &*it : nullptr;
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
        Contact* ct = FindContact(e.ka, e.kb);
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
        Contact* ct = FindContact(e.ka, e.kb);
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
    if (attachmentsDirty_) RefreshAttachments();
    Integrate(dt);
    SyncTransforms();
    FindContacts(found_);
    PushOut(found_);
    GatherEvents(found_);
    Deliver();
}

// ---- [queries] ----------------------------------------------------------------------------------

void PhysicsWorld::EnsureQueryTree() {
    if (attachmentsDirty_) RefreshAttachments();
    if (runtime_ && runtime_->time.frameCount != lastSyncFrame_) SyncTransforms();
    if (membershipChanged_ || !treeBuilt_) {
        BuildTree();
    } else if (treeStale_) {
        RefitTree();
    }
}

void PhysicsWorld::BuildTree() {
    const uint32_t n = uint32_t(proxies_.size());
    treeItems_.resize(n);
    for (uint32_t i = 0; i < n; ++i) treeItems_[i] = i;
    nodes_.clear();
    nodes_.reserve(size_t(n) * 2 + 1);
    if (n > 0) BuildNode(0, n);
    treeBuilt_ = true;
    treeStale_ = membershipChanged_ = false;
}

int32_t PhysicsWorld::BuildNode(uint32_t first, uint32_t count) {
    int32_t index = int32_t(nodes_.size());
    nodes_.push_back({EMPTY_BOX, first, count, -1, -1});
    geom::Aabb box = EMPTY_BOX, centres = EMPTY_BOX;
    for (uint32_t k = first; k < first + count; ++k) {
        const geom::Aabb& b = boxes_[treeItems_[k]];
        box.min = glm::min(box.min, b.min);
        box.max = glm::max(box.max, b.max);
        if (proxies_[treeItems_[k]].usable) {
            Vec3 c = (b.min + b.max) * 0.5f;
            centres.min = glm::min(centres.min, c);
            centres.max = glm::max(centres.max, c);
        }
    }
    nodes_[size_t(index)].box = box;
    if (count <= 2) return index;
    Vec3 extent = centres.max - centres.min;
    int ax = 0;
    if (extent.y > extent.x) ax = 1;
    if (extent.z > extent[ax]) ax = 2;
    // Unusable proxies have no centre; they all go to the far end.
    auto key = [this, ax](uint32_t i) {
        return proxies_[i].usable ? (boxes_[i].min[ax] + boxes_[i].max[ax]) * 0.5f
                                  : std::numeric_limits<float>::max();
    };
    uint32_t half = count / 2;
    std::nth_element(treeItems_.begin() + first, treeItems_.begin() + first + half,
                     treeItems_.begin() + first + count,
                     [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    int32_t left = BuildNode(first, half);
    int32_t right = BuildNode(first + half, count - half);
    nodes_[size_t(index)].left = left;
    nodes_[size_t(index)].right = right;
    return index;
}

void PhysicsWorld::RefitTree() {
    // Children come after their parent, so walking backwards meets every child before its parent.
    for (size_t k = nodes_.size(); k-- > 0;) {
        Node& nd = nodes_[k];
        geom::Aabb box = EMPTY_BOX;
        if (nd.left < 0) {
            for (uint32_t m = nd.first; m < nd.first + nd.count; ++m) {
                const geom::Aabb& b = boxes_[treeItems_[m]];
                box.min = glm::min(box.min, b.min);
                box.max = glm::max(box.max, b.max);
            }
        } else {
            const geom::Aabb& l = nodes_[size_t(nd.left)].box;
            const geom::Aabb& r = nodes_[size_t(nd.right)].box;
            box.min = glm::min(l.min, r.min);
            box.max = glm::max(l.max, r.max);
        }
        nd.box = box;
    }
    treeStale_ = false;
}

RayHit PhysicsWorld::RayCast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                             TriggerHits triggers) {
    RayHit none;
    if (!IsFinite(origin) || !IsFinite(direction) || !(maxDistance >= 0)) return none;
    float len = glm::length(direction);
    if (!(len > 1e-20f) || !std::isfinite(len)) return none;
    const Vec3 d = direction / len;
    EnsureQueryTree();
    if (nodes_.empty()) return none;
    const bool hitTriggers =
        triggers == TriggerHits::UseSetting ? settings.raysHitTriggers : triggers == TriggerHits::Hit;
    const Vec3 inv(1.0f / d.x, 1.0f / d.y, 1.0f / d.z);

    float best = maxDistance;
    int64_t bestIndex = -1;
    Vec3 bestNormal(0);
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& nd = nodes_[size_t(stack[--top])];
        float enter;
        if (!RayBox(nd.box, origin, inv, best, enter)) continue;
        if (nd.left < 0) {
            for (uint32_t m = nd.first; m < nd.first + nd.count; ++m) {
                uint32_t i = treeItems_[m];
                const Proxy& p = proxies_[i];
                if (!p.usable || !(p.layerBit & layerMask) || (p.trigger && !hitTriggers)) continue;
                float t;
                Vec3 n;
                if (!geom::RayHitShape(shapes_[i], origin, d, best, t, n)) continue;
                // Equal distances go to the earlier-joined collider, so the answer does not hang on tree
                // shape.
                if (t < best || bestIndex < 0 || p.joinOrder < proxies_[size_t(bestIndex)].joinOrder) {
                    best = t;
                    bestIndex = i;
                    bestNormal = n;
                }
            }
            continue;
        }
        // Nearer child on top, so that it is searched first and shortens the ray for the other.
        float el, er;
        bool hl = RayBox(nodes_[size_t(nd.left)].box, origin, inv, best, el);
        bool hr = RayBox(nodes_[size_t(nd.right)].box, origin, inv, best, er);
        if (hl && hr) {
            if (el <= er) {
                stack[top++] = nd.right;
                stack[top++] = nd.left;
            } else {
                stack[top++] = nd.left;
                stack[top++] = nd.right;
            }
        } else if (hl) {
            stack[top++] = nd.left;
        } else if (hr) {
            stack[top++] = nd.right;
        }
    }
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
