#pragma once
// Physics: colliders and rigid bodies on scene objects, contacts between them, ray casts and pointer
// contacts through the main camera. Everything runs inside the frame (Runtime.h): bodies move and contacts
// are delivered in step 4, after the components' physics hooks; pointer hooks in step 5.
//
// What it promises:
//   - a trigger contact when a trigger overlaps another collider and at least one of the two has a rigid
//     body: entered once, staying at every later step while they overlap, exited when they part or when
//     either collider leaves the world; a solid contact entry when two solid colliders start to touch and
//     at least one has a rigid body. Touching exactly counts as touching.
//   - hooks go to every active and enabled component on each collider's object, in component order
//   - nothing is ever delivered to, or read from, a destroyed object
//   - a step costs about the colliders that changed (and a glance at each of the others) plus, for each
//     collider moved by a body, the logarithm of the world's size and the pairs it finds; taking a
//     collider out costs its own contacts and that logarithm, whatever the world's size
//
// Delivery order of a step (gathered after all bodies moved, then delivered): trigger exits, then entries
// (solid and trigger), then trigger stays. Within each group, pairs go in the order their colliders joined
// the world (the earlier collider's join first, then the other's); within a pair the earlier-joined
// collider's object is told first.
//
// Leaving: a collider that is disabled, deactivated or destroyed leaves the world at once, inside its
// disable hook, while both colliders still exist. Each trigger contact whose entry was delivered gets its
// exit then: at once, or, when contact hooks are being delivered at that moment, after the ones already
// gathered. An object that is being deactivated or destroyed gets no exit of its own; its partner does
// (a collider switched off alone leaves its object's other components told). The `other`
// collider is valid only during the hook: keep a Handle, never the reference. Solid contacts just end.
//
// Queries (ray casts, pointer contacts) see colliders at the poses the last physics step read, or read
// anew at the first query of a frame in which no step ran, or after SyncTransforms(). A collider that
// joins is read when it joins.
//
// Layers: a collider's layer is its object's (0 to 31; anything else counts as 0). Layer 2 is the layer
// that ray casts ignore: DEFAULT_RAY_MASK leaves it out (a mask that names it explicitly does hit it).
// Which layers make contacts with which is a symmetric table in the settings, all on by default.
// Triggers: ray casts hit triggers when settings.raysHitTriggers is on (the default), unless a cast says
// otherwise. Pointer contacts always see triggers, since pads are triggers.
//
// Bad values never crash and never make contacts: an unusable collider (Collider.h) touches nothing; a ray
// with a non-finite origin, a zero or non-finite direction, or a negative or NaN length hits nothing (and
// returns the empty record). A ray that starts inside or on a collider does not hit that collider.
//
//   PhysicsWorld::Of(runtime)            the runtime's world, added on first use
//   PhysicsWorld::Current()              the current runtime's world (added on first use), or null
//   RayCast(origin, dir, max, mask, tr)  the nearest hit, or the empty record
//   ScreenToRayHit(screen, camera)       the cast through a screen point (main camera when none is given)
//   SyncTransforms()                     read every collider's pose now (those that changed since)
//   SetLayersCollide(a, b, on)           whether layers a and b make contacts
//   Touching(a, b)                       whether two colliders are in contact now
//   PointerOver()                        the collider under the pointer at the last pointer step
#include "engine/core/Runtime.h"
#include "engine/physics/BoundsTree.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RayTree.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shapes.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace np {

class Camera;

constexpr int LAYER_COUNT = 32;
constexpr int IGNORE_RAYCAST_LAYER = 2;
constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
constexpr uint32_t DEFAULT_RAY_MASK = ALL_LAYERS & ~(1u << IGNORE_RAYCAST_LAYER);
constexpr float UNLIMITED = std::numeric_limits<float>::infinity();

// How a ray cast treats triggers.
enum class TriggerHits { UseSetting, Hit, Ignore };

// The result of a ray cast. On a miss every value is zero and there is no collider. Primitive shapes have
// no triangles or texture coordinates, so those read zero on a hit too.
struct RayHit {
    Vec3 point{0};
    Vec3 normal{0};
    int triangleIndex = 0;
    float distance = 0;
    Vec2 textureCoord{0};
    Handle<Collider> collider; // reads empty once the collider is destroyed

    bool IsHit() const { return collider.WasSet(); }
    explicit operator bool() const { return IsHit(); }
};

// A solid contact, as seen by one side. Valid during the hook only.
struct Collision {
    Collider* collider = nullptr; // the other side's collider
    RigidBody* body = nullptr;    // the other side's rigid body, if any
    Vec3 point{0};                // roughly where they touch
    Vec3 normal{0};               // from the other collider towards this one
    float depth = 0;              // how deep they overlapped when found

    SceneObject& Object() const { return collider->Object(); }
};

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
    bool raysHitTriggers = true;
    uint32_t layerContacts[LAYER_COUNT]; // bit b of entry a: layers a and b make contacts
};
PhysicsSettings DefaultPhysicsSettings();

class PhysicsWorld : public FrameSystem {
  public:
    explicit PhysicsWorld(const PhysicsSettings& settings = DefaultPhysicsSettings());
    ~PhysicsWorld() override;

    static PhysicsWorld& Of(Runtime& runtime);
    static PhysicsWorld* Current();

    PhysicsSettings settings;
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // ---- Queries --------------------------------------------------------------------------------
    RayHit RayCast(const Vec3& origin, const Vec3& direction, float maxDistance = UNLIMITED,
                   uint32_t layerMask = DEFAULT_RAY_MASK, TriggerHits triggers = TriggerHits::UseSetting);
    RayHit RayCast(const Ray& ray, float maxDistance = UNLIMITED, uint32_t layerMask = DEFAULT_RAY_MASK,
                   TriggerHits triggers = TriggerHits::UseSetting) {
        return RayCast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
    }
    void SyncTransforms();
    bool Touching(const Collider& a, const Collider& b) const;
    size_t ColliderCount() const { return proxies_.size(); }
    size_t ContactCount() const { return contacts_.size() - goneContacts_; }
    Collider* PointerOver() const { return hovered_.Get(); }

    // ---- The frame ------------------------------------------------------------------------------
    void PhysicsStep(float dt) override;
    void PointerEvents() override;

  private:
    friend class Collider;
    friend class RigidBody;

    // What a collider's shape is read from besides its transform: compared bit for bit at each step,
    // so a collider whose values and transforms stayed put is not read again.
    struct Values {
        Vec3 center;
        Vec3 dims; // box size; sphere radius; capsule radius, height, axis
        int32_t layer;
        int32_t trigger;
    };
    // What the pair test and a contact's making read of a proxy, kept together in one cache line apart
    // from the rest: the pairs reach their proxies in no useful order.
    struct alignas(64) Hot {
        geom::Aabb box;
        RigidBody* body;
        uint64_t joinOrder;
        Collider* collider;
        Handle<Collider> handle; // the collider's: events take it without touching the collider
        uint32_t layerBit;
        int8_t layer;
        bool trigger;
        bool usable;
    };
    struct Proxy {
        Collider* collider;
        const Transform* transform; // the collider's (read at every step: kept at hand)
        int32_t leaf;                  // in moving_ when it has a body, still_ otherwise; NONE when unusable
        bool inMoving;                 // which tree the leaf is in
        geom::ShapeKind kind;          // the collider's, which never changes
        uint64_t readAt;               // the transform clock when last read
        Values values;                 // the collider's values when last read
        std::vector<uint64_t> contacts; // the join orders of its partners in contacts_, in no order
        int32_t pairs;                 // its first candidate pair (pairs_), or NONE
        uint32_t pairCount;
    };
    // Two colliders whose grown bounds met when one of them was last placed in its tree, one at least
    // moved by a body: the pairs the exact test looks at. Each is on the lists of both its proxies
    // (side 0: the earlier joined; side 1: the other), so a collider's leaving drops its own at once.
    // The pairs stand packed in pairs_ (one that goes leaves the last in its place), so a step walks
    // only live ones.
    struct Pair {
        uint32_t proxy[2];
        int32_t next[2], prev[2];
        uint8_t hint; // what settled its last exact test (Shapes.h)
        int Side(uint32_t p) const { return proxy[0] == p ? 0 : 1; }
    };
    struct Contact {
        Collider* a; // joined earlier
        Collider* b;
        Handle<Collider> ha, hb;
        uint64_t ka, kb;
        bool trigger;
        bool delivered;        // its entry has been delivered
        bool gone;             // one side left the world; dropped at the next merge
        geom::Penetration pen; // solid contacts, when found: normal from a towards b
    };
    enum class EventKind : uint8_t { Exit, Entry, Stay };
    struct Event {
        EventKind kind;
        bool trigger;
        bool leaving; // an exit caused by a collider leaving the world
        Handle<Collider> a, b;
        uint64_t ka, kb;
        geom::Penetration pen; // solid entries: normal from a towards b
        uint32_t contact = 0;  // entries and stays: where the contact is in contacts_ (checked by key)
    };

    bool LastShape(uint32_t proxy, geom::WorldShape& out) const;
    void Join(Collider& c);
    void Leave(Collider& c);
    void Join(RigidBody& b);
    void Leave(RigidBody& b);
    void Attach(Runtime& runtime);
    void Reattach(Collider& c, RigidBody* body);

    static Values ValuesOf(const Collider& c, geom::ShapeKind kind);
    static bool ValuesKept(const Collider& c, geom::ShapeKind kind, const Values& was);
    void ReadProxy(uint32_t i);
    void Place(uint32_t i);
    void Unplace(uint32_t i);
    const geom::Aabb& GrownBounds(uint32_t i) const;
    void ReadChanged();
    void Integrate(float dt);
    void FindContacts(std::vector<Contact>& out);
    void Meet(uint32_t i);
    void AddPair(uint32_t i, uint32_t j);
    void DropPair(int32_t pair);
    void Relink(int32_t to);
    void DropPairs(uint32_t i);
    void PushOut(const std::vector<Contact>& found);
    void MoveBody(RigidBody& body, const Vec3& delta);
    void GatherEvents(std::vector<Contact>& found);
    static void PushEvent(std::vector<Event>& list, EventKind kind, bool leaving, const Contact& c,
                          uint32_t index = 0);
    void DropFromList(const Collider& c, uint64_t partner);
    void Deliver();
    void DeliverEvent(const Event& e);
    bool PairWanted(const Hot& p, const Hot& q) const;
    void Prune(uint32_t i);
    void EnsureQueryTree();
    Contact* FindContact(uint64_t ka, uint64_t kb);
    Contact* ContactOf(const Event& e);

    Runtime* runtime_ = nullptr;
    std::vector<Proxy> proxies_;
    std::vector<geom::WorldShape> shapes_;
    std::vector<Hot> hot_;
    std::vector<RigidBody*> bodies_;
    uint64_t nextJoin_ = 1;
    int64_t lastSyncFrame_ = -1;

    // The broad phase: colliders that no body moves, and those it does (kept in
    // grown bounds, so moving a little costs nothing).
    BoundsTree still_, moving_;
    // What rays search, flattened from the trees and brought up to date before a ray (the colliders' own
    // bounds: the moving ones' grown bounds serve the pairs).
    RayTree stillRays_, movingRays_;
    bool movingTightStale_ = true; // a moving collider was read since movingRays_ was brought up to date
    std::vector<Pair> pairs_;

    std::vector<Contact> contacts_; // by (ka, kb)
    size_t goneContacts_ = 0;
    std::vector<Contact> found_;  // scratch of a step
    struct Order {
        uint64_t ka, kb;
        uint32_t index;
    };
    std::vector<Order> order_;      // scratch of a step
    std::vector<int32_t> candidates_; // scratch of a step: the pairs whose bounds meet
    std::vector<Contact> sorted_;   // scratch of a step
    std::vector<Contact> merged_; // scratch of a step

    std::vector<Event> queue_;
    std::vector<Event> entries_, stays_; // scratch of a step: kept apart to deliver in group order
    size_t queueCursor_ = 0;
    bool delivering_ = false;

    Handle<Collider> hovered_;
    Handle<Collider> pressed_;
};

// Free forms on the current runtime's world.
RayHit RayCast(const Vec3& origin, const Vec3& direction, float maxDistance = UNLIMITED,
               uint32_t layerMask = DEFAULT_RAY_MASK, TriggerHits triggers = TriggerHits::UseSetting);
// The cast through a screen point (pixels, y up) with unlimited length; the empty record without a camera.
RayHit ScreenToRayHit(const Vec2& screen, const Camera* camera = nullptr);

class ComponentRegistry;
// Makes the colliders and rigid bodies loadable from scene files.
void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace np
