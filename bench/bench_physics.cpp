// One physics step and 1,000 ray casts in a board-sized scene, ours against Bullet's collision world with
// the same shapes at the same places.
//
// The scene: 250 still trigger boxes on a grid, and 50 movers (spheres and capsules) that carry bodies
// moved by velocity, most of them inside a box, so a few dozen pairs overlap at any time. Every 25 steps
// the movers turn back, on both sides alike.
//
// What each side does per step:
//   ours    PhysicsStep: integrate the 50 bodies, read all 300 poses, sort and sweep, exact tests,
//           entry/stay/exit bookkeeping and delivery of the hooks to a counting component on each object
//   Bullet  move the same 50 objects by the same velocities, performDiscreteCollisionDetection (all 300
//           bounds updated, dbvt pairs, narrow phase), then walk the manifolds into a sorted pair list,
//           diff it against the last step's and call a virtual counting callback per event and side
// Ray casts: the same 1,000 rays, nearest hit, triggers included on both sides.
#include "engine/physics/Physics.h"

#include <btBulletCollisionCommon.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace np;

namespace {

constexpr int BOXES = 250, MOVERS = 50, RAYS = 1000;
constexpr float DT = 0.02f;

struct Counter : Component {
    uint64_t events = 0;
    void OnTriggerEntered(Collider&) override { ++events; }
    void OnTriggerStaying(Collider&) override { ++events; }
    void OnTriggerExited(Collider&) override { ++events; }
    void OnContactEntered(const Collision&) override { ++events; }
};

struct Layout {
    struct Box {
        Vec3 position, size;
        float yaw;
    };
    struct Mover {
        Vec3 position, velocity;
        bool capsule;
    };
    std::vector<Box> boxes;
    std::vector<Mover> movers;
    std::vector<std::pair<Vec3, Vec3>> rays; // origin, direction

    Layout() {
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < BOXES; ++i) {
            float x = float(i % 25) * 4 - 48, z = float(i / 25) * 4 - 18;
            boxes.push_back({{x, 0.5f, z}, {1.5f + 0.5f * u(rng), 1, 1.5f + 0.5f * u(rng)}, 45 * u(rng)});
        }
        for (int i = 0; i < MOVERS; ++i) {
            const Box& home = boxes[size_t(i * 5)];
            Vec3 offset =
                i < 36 ? Vec3(0.2f * u(rng), 0.3f, 0.2f * u(rng)) : Vec3(2, 0.3f, 2); // 36 start inside
            movers.push_back({home.position + offset, {1.5f * u(rng), 0, 1.5f * u(rng)}, i % 2 == 1});
        }
        for (int i = 0; i < RAYS; ++i)
            rays.push_back(
                {{50 * u(rng), 10, 20 * u(rng)}, Normalized(Vec3(0.1f * u(rng), -1, 0.1f * u(rng)))});
    }
};

const Layout& Board() {
    static Layout layout;
    return layout;
}

// ---- ours ---------------------------------------------------------------------------------------

struct Ours {
    Runtime rt;
    PhysicsWorld* world;
    std::vector<RigidBody*> bodies;
    std::vector<Counter*> counters;
    int steps = 0;

    Ours() {
        world = &PhysicsWorld::Of(rt);
        const Layout& s = Board();
        for (const auto& b : s.boxes) {
            SceneObject& o = rt.CreateObject("box");
            o.GetTransform().SetPosition(b.position);
            o.GetTransform().SetEulerAngles({0, b.yaw, 0});
            auto& c = o.AddComponent<BoxCollider>();
            c.size = b.size;
            c.isTrigger = true;
            counters.push_back(&o.AddComponent<Counter>());
        }
        for (const auto& m : s.movers) {
            SceneObject& o = rt.CreateObject("mover");
            o.GetTransform().SetPosition(m.position);
            if (m.capsule) {
                auto& c = o.AddComponent<CapsuleCollider>();
                c.radius = 0.3f;
                c.height = 1.2f;
            } else {
                o.AddComponent<SphereCollider>().radius = 0.4f;
            }
            RigidBody& body = o.AddComponent<RigidBody>();
            body.velocity = m.velocity;
            bodies.push_back(&body);
            counters.push_back(&o.AddComponent<Counter>());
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

    Peer() {
        const Layout& s = Board();
        for (const auto& b : s.boxes) {
            auto shape = std::make_unique<btBoxShape>(V(b.size * 0.5f));
            shape->setMargin(0);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            btTransform t;
            t.setIdentity();
            t.setOrigin(V(b.position));
            Quat q = Euler(0, b.yaw, 0);
            t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
            o->setWorldTransform(t);
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(o));
        }
        for (const auto& m : s.movers) {
            std::unique_ptr<btCollisionShape> shape;
            if (m.capsule)
                shape = std::make_unique<btCapsuleShape>(0.3f, 1.2f - 0.6f);
            else
                shape = std::make_unique<btSphereShape>(0.4f);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            btTransform t;
            t.setIdentity();
            t.setOrigin(V(m.position));
            o->setWorldTransform(t);
            world.addCollisionObject(o.get());
            movers.push_back(o.get());
            velocities.push_back(V(m.velocity));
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

void BM_OursStep(benchmark::State& state) {
    Ours ours;
    for (auto _ : state) ours.Step();
    state.counters["contacts"] = double(ours.world->ContactCount());
    state.counters["events/step"] = double(ours.Events()) / double(ours.steps);
}

void BM_BulletStep(benchmark::State& state) {
    Peer peer;
    for (auto _ : state) peer.Step();
    state.counters["contacts"] = double(peer.previous.size());
    state.counters["events/step"] = double(peer.Events()) / double(peer.steps);
}

void BM_OursRays(benchmark::State& state) {
    Ours ours;
    const auto& rays = Board().rays;
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& [o, d] : rays) {
            RayHit h = ours.world->RayCast(o, d, 100);
            hits += h.IsHit();
            benchmark::DoNotOptimize(h.distance);
        }
    }
    state.counters["hits"] = double(hits);
}

void BM_BulletRays(benchmark::State& state) {
    Peer peer;
    const auto& rays = Board().rays;
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& [o, d] : rays) {
            btVector3 from = Peer::V(o), to = Peer::V(o + d * 100.0f);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            peer.world.rayTest(from, to, cb);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
    }
    state.counters["hits"] = double(hits);
}

} // namespace

BENCHMARK(BM_OursStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursRays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRays)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
