// The physics step and ray casts at scale, ours against Bullet's collision world with the same shapes at
// the same places, on two layouts, each at 300, 3,000 and 30,000 colliders:
//
//   Board    the game's kind of scene at the same density at every size: still trigger boxes on a
//            grid (25 x 10 at 300, both sides growing with the root of the size), and one mover
//            (sphere or capsule, carrying a body moved by velocity) to every five boxes, most of them
//            inside a box, so the movers overlap boxes deeply. Every 25 steps the movers turn back.
//   Random   unit boxes at random places and orientations in a cube that holds one box to every 8 cubic
//            units (a box meets one other on average), every sixth one moved by velocity in a
//            random direction, turning back every 25 steps, as an independent broad-phase
//            benchmark sets them; all triggers.
//
// What each side does per step:
//   ours    PhysicsStep: integrate the bodies, read the poses that changed, broad phase, exact tests,
//           entry/stay/exit bookkeeping and delivery of the hooks to a counting component on each object
//   Bullet  move the same objects by the same velocities, performDiscreteCollisionDetection (bounds
//           updated, dbvt pairs, narrow phase), then walk the manifolds into a sorted pair list, diff
//           it against the last step's and call a virtual counting callback per event and side
// Ray casts: 1,000 rays through the scene, nearest hit, triggers included on both sides.
// Removal: the time to take one collider out of a world of each size (all of them taken out, in a
// shuffled order, in one frame; and one a frame), ours only: it must not grow with the world.
#include "engine/physics/Physics.h"

#include <btBulletCollisionCommon.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace np;

namespace {

constexpr int RAYS = 1000;
constexpr float DT = 0.02f;

struct Counter : Component {
    uint64_t events = 0;
    void OnTriggerEntered(Collider&) override { ++events; }
    void OnTriggerStaying(Collider&) override { ++events; }
    void OnTriggerExited(Collider&) override { ++events; }
    void OnContactEntered(const Collision&) override { ++events; }
};

enum class Shape { Box, Sphere, Capsule };

struct Layout {
    struct Body {
        Shape shape;
        Vec3 position, size; // size: box edges; sphere (radius, 0, 0); capsule (radius, height, 0)
        Quat rotation{1, 0, 0, 0};
        bool moves = false;
        Vec3 velocity{0};
    };
    std::vector<Body> bodies;
    std::vector<std::pair<Vec3, Vec3>> rays; // origin, direction
    float rayLength = 100;
};

Layout Board(int n) {
    Layout l;
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-1, 1);
    const int boxes = n * 5 / 6;
    const float grow = std::sqrt(float(n) / 300.0f);
    const int cols = std::max(1, int(std::lround(25 * grow)));
    const int rows = (boxes + cols - 1) / cols;
    const float w = float(cols) * 4, h = float(rows) * 4;
    for (int i = 0; i < boxes; ++i) {
        float x = float(i % cols) * 4 - w / 2, z = float(i / cols) * 4 - h / 2;
        l.bodies.push_back({Shape::Box,
                            {x, 0.5f, z},
                            {1.5f + 0.5f * u(rng), 1, 1.5f + 0.5f * u(rng)},
                            Euler(0, 45 * u(rng), 0)});
    }
    for (int i = 0; i < n - boxes; ++i) {
        const Vec3 home = l.bodies[size_t(i * 5 % boxes)].position;
        // Seven in ten start inside their box.
        Vec3 offset = i % 10 < 7 ? Vec3(0.2f * u(rng), 0.3f, 0.2f * u(rng)) : Vec3(2, 0.3f, 2);
        bool capsule = i % 2 == 1;
        l.bodies.push_back({capsule ? Shape::Capsule : Shape::Sphere, home + offset,
                            capsule ? Vec3(0.3f, 1.2f, 0) : Vec3(0.4f, 0, 0), Quat(1, 0, 0, 0), true,
                            Vec3(1.5f * u(rng), 0, 1.5f * u(rng))});
    }
    for (int i = 0; i < RAYS; ++i)
        l.rays.push_back(
            {{w / 2 * u(rng), 10, h / 2 * u(rng)}, Normalized(Vec3(0.1f * u(rng), -1, 0.1f * u(rng)))});
    return l;
}

Layout RandomBoxes(int n) {
    Layout l;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    const float side = std::cbrt(8.0f * float(n));
    for (int i = 0; i < n; ++i) {
        Vec3 at(side * u(rng), side * u(rng), side * u(rng));
        Quat q = glm::normalize(Quat(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f));
        bool moves = i % 6 == 0;
        Vec3 v = moves ? Normalized(Vec3(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f)) * 1.5f : Vec3(0);
        l.bodies.push_back({Shape::Box, at, Vec3(1), q, moves, v});
    }
    l.rayLength = 2 * side;
    for (int i = 0; i < RAYS; ++i) {
        // From a point below the cube's bottom face up through a point above its top face.
        Vec3 from(side * u(rng), -1, side * u(rng)), to(side * u(rng), side + 1, side * u(rng));
        l.rays.push_back({from, Normalized(to - from)});
    }
    return l;
}

const Layout& Scene(int layout, int n) {
    static std::map<std::pair<int, int>, Layout> made;
    auto it = made.find({layout, n});
    if (it == made.end())
        it = made.emplace(std::make_pair(layout, n), layout == 0 ? Board(n) : RandomBoxes(n)).first;
    return it->second;
}

// ---- ours ---------------------------------------------------------------------------------------

struct Ours {
    Runtime rt;
    PhysicsWorld* world;
    std::vector<RigidBody*> bodies;
    std::vector<Counter*> counters;
    std::vector<SceneObject*> objects;
    int steps = 0;

    explicit Ours(const Layout& layout) {
        world = &PhysicsWorld::Of(rt);
        for (const Layout::Body& b : layout.bodies) {
            SceneObject& o = rt.CreateObject("body");
            o.GetTransform().SetPosition(b.position);
            o.GetTransform().SetRotation(b.rotation);
            Collider* c;
            if (b.shape == Shape::Box) {
                auto& box = o.AddComponent<BoxCollider>();
                box.size = b.size;
                c = &box;
            } else if (b.shape == Shape::Sphere) {
                auto& sphere = o.AddComponent<SphereCollider>();
                sphere.radius = b.size.x;
                c = &sphere;
            } else {
                auto& capsule = o.AddComponent<CapsuleCollider>();
                capsule.radius = b.size.x;
                capsule.height = b.size.y;
                c = &capsule;
            }
            c->isTrigger = b.shape == Shape::Box;
            if (b.moves) {
                RigidBody& body = o.AddComponent<RigidBody>();
                body.velocity = b.velocity;
                bodies.push_back(&body);
            }
            counters.push_back(&o.AddComponent<Counter>());
            objects.push_back(&o);
        }
        world->PhysicsStep(DT); // the first step sorts from scratch; the benchmark measures the steady state
    }
    void Step() {
        if (++steps % 25 == 0)
            for (RigidBody* b : bodies) b->velocity = -b->velocity;
        world->PhysicsStep(DT);
    }
    uint64_t Events() const {
        uint64_t n = 0;
        for (const Counter* c : counters) n += c->events;
        return n;
    }
};

// ---- Bullet -------------------------------------------------------------------------------------

struct EventSink {
    virtual ~EventSink() = default;
    virtual void Entered(const btCollisionObject*, const btCollisionObject*) = 0;
    virtual void Staying(const btCollisionObject*, const btCollisionObject*) = 0;
    virtual void Exited(const btCollisionObject*, const btCollisionObject*) = 0;
};
struct CountingSink : EventSink {
    uint64_t events = 0;
    void Entered(const btCollisionObject*, const btCollisionObject*) override { ++events; }
    void Staying(const btCollisionObject*, const btCollisionObject*) override { ++events; }
    void Exited(const btCollisionObject*, const btCollisionObject*) override { ++events; }
};

struct Peer {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> movers;
    std::vector<btVector3> velocities;
    using Pair = std::pair<const btCollisionObject*, const btCollisionObject*>;
    std::vector<Pair> previous, current;
    std::unique_ptr<EventSink> sink = std::make_unique<CountingSink>();
    int steps = 0;

    static btVector3 V(const Vec3& v) { return {v.x, v.y, v.z}; }

    explicit Peer(const Layout& layout) {
        for (const Layout::Body& b : layout.bodies) {
            std::unique_ptr<btCollisionShape> shape;
            if (b.shape == Shape::Box)
                shape = std::make_unique<btBoxShape>(V(b.size * 0.5f));
            else if (b.shape == Shape::Sphere)
                shape = std::make_unique<btSphereShape>(b.size.x);
            else
                shape = std::make_unique<btCapsuleShape>(b.size.x, b.size.y - 2 * b.size.x);
            shape->setMargin(b.shape == Shape::Box ? 0 : shape->getMargin());
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            btTransform t;
            t.setIdentity();
            t.setOrigin(V(b.position));
            t.setRotation(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w));
            o->setWorldTransform(t);
            if (b.shape == Shape::Box)
                o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            if (b.moves) {
                world.addCollisionObject(o.get());
                movers.push_back(o.get());
                velocities.push_back(V(b.velocity));
            } else {
                o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
                world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            }
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(o));
        }
        Step();
    }

    void Step() {
        if (++steps % 25 == 0)
            for (btVector3& v : velocities) v = -v;
        for (size_t i = 0; i < movers.size(); ++i) {
            btTransform& t = movers[i]->getWorldTransform();
            t.setOrigin(t.getOrigin() + velocities[i] * DT);
        }
        world.performDiscreteCollisionDetection();
        current.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool touching = false;
            for (int k = 0; k < m->getNumContacts() && !touching; ++k)
                touching = m->getContactPoint(k).getDistance() <= 0;
            if (!touching) continue;
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (b < a) std::swap(a, b);
            current.push_back({a, b});
        }
        std::sort(current.begin(), current.end());
        size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
                sink->Exited(previous[i].first, previous[i].second);
                sink->Exited(previous[i].second, previous[i].first);
                ++i;
            } else if (i == previous.size() || current[j] < previous[i]) {
                sink->Entered(current[j].first, current[j].second);
                sink->Entered(current[j].second, current[j].first);
                ++j;
            } else {
                sink->Staying(current[j].first, current[j].second);
                sink->Staying(current[j].second, current[j].first);
                ++i, ++j;
            }
        }
        previous.swap(current);
    }
    uint64_t Events() const { return static_cast<const CountingSink&>(*sink).events; }
};

const Layout& SceneOf(const benchmark::State& state) {
    return Scene(int(state.range(0)), int(state.range(1)));
}

void BM_OursStep(benchmark::State& state) {
    Ours ours(SceneOf(state));
    for (auto _ : state) ours.Step();
    state.counters["contacts"] = double(ours.world->ContactCount());
    state.counters["events/step"] = double(ours.Events()) / double(ours.steps);
}

void BM_BulletStep(benchmark::State& state) {
    Peer peer(SceneOf(state));
    for (auto _ : state) peer.Step();
    state.counters["contacts"] = double(peer.previous.size());
    state.counters["events/step"] = double(peer.Events()) / double(peer.steps);
}

void BM_OursRays(benchmark::State& state) {
    const Layout& layout = SceneOf(state);
    Ours ours(layout);
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& [o, d] : layout.rays) {
            RayHit h = ours.world->RayCast(o, d, layout.rayLength);
            hits += h.IsHit();
            benchmark::DoNotOptimize(h.distance);
        }
    }
    state.counters["hits"] = double(hits);
}

void BM_BulletRays(benchmark::State& state) {
    const Layout& layout = SceneOf(state);
    Peer peer(layout);
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& [o, d] : layout.rays) {
            btVector3 from = Peer::V(o), to = Peer::V(o + d * layout.rayLength);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            peer.world.rayTest(from, to, cb);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
    }
    state.counters["hits"] = double(hits);
}

// One collider taken out of the world, in a world of this size: every object is destroyed in a
// shuffled order, all in one frame's destruction, and the time is shared out among them.
void BM_OursRemove(benchmark::State& state) {
    const Layout& layout = SceneOf(state);
    int64_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ours = std::make_unique<Ours>(layout);
        ours->rt.Step(0); // the objects' first frame, which is no part of taking them out
        std::vector<SceneObject*> order = ours->objects;
        std::shuffle(order.begin(), order.end(), std::mt19937(3));
        state.ResumeTiming();
        for (SceneObject* o : order) ours->rt.Destroy(*o);
        ours->rt.Step(0); // the end of the frame frees them
        removed += int64_t(order.size());
        state.PauseTiming();
        ours.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(removed);
}

// One collider taken out a frame, as a game takes them: each frame destroys one object (in a shuffled
// order) and runs to its end, where the object is freed. What a frame's teardown walks besides the
// object itself shows here, as it cannot in a frame that takes everything out at once.
void BM_OursRemoveEachFrame(benchmark::State& state) {
    const Layout& layout = SceneOf(state);
    Ours ours(layout);
    // The first frame, with a physics step: as after any frame of a game, the lists of per-step hooks
    // then hold only the components that use them (walked by every frame anyway).
    ours.rt.Step(DT);
    std::vector<SceneObject*> order = ours.objects;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    size_t next = 0;
    for (auto _ : state) {
        ours.rt.Destroy(*order[next++ % order.size()]); // never more than the smallest world holds
        ours.rt.Step(0);
    }
}

} // namespace

// Arguments: layout (0 the board, 1 random unit boxes), colliders.
#define SIZES(b)                                                                                             \
    b->Args({0, 300})->Args({0, 3000})->Args({0, 30000})->Args({1, 300})->Args({1, 3000})->Args({1, 30000})
SIZES(BENCHMARK(BM_OursStep))->Unit(benchmark::kMicrosecond);
SIZES(BENCHMARK(BM_BulletStep))->Unit(benchmark::kMicrosecond);
SIZES(BENCHMARK(BM_OursRays))->Unit(benchmark::kMicrosecond);
SIZES(BENCHMARK(BM_BulletRays))->Unit(benchmark::kMicrosecond);
SIZES(BENCHMARK(BM_OursRemove))->Unit(benchmark::kMillisecond)->Iterations(3);
SIZES(BENCHMARK(BM_OursRemoveEachFrame))->Unit(benchmark::kMicrosecond)->Iterations(250);
BENCHMARK_MAIN();
