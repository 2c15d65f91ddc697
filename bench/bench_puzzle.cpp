// A busy puzzle level simulated without drawing: 5 routes, 40 gates, 40 coins and 10 walls, every mover
// following a 60-point path, the frame loop running physics, hooks and tweens. When every mover has
// reached its path's end, a draw end restarts the run, as in play. Measured against real time: one
// frame is 1/60 s of play, so the level must run at least 18,000 frames per second (300 times real
// time). Quote the median of the repetitions (--benchmark_repetitions=5).
#include "engine/assets/AssetLibrary.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/CoinPanelUI.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/Registration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// GCC 12 reports a false -Wrestrict inside std::string's own code for concatenations like the ones
// that build the level text below (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

// Builds a scene as JSON text, loads it into a runtime and times Step on it. Level joins a few
// fixed objects, one Route fragment per lane, and rows of gates, coins and walls, with Num and Pos
// formatting the positions. PuzzleLevelFrame loads that text, writes path points straight into
// each route's line in place of a drawn one, and raises EndDrawAction to set a run going.
// EventManager and DevGameManager::GAME_END are shared state outside the runtime, so they are
// reset before a scene is built.
constexpr int ROUTES = 5, GATES = 40, COINS = 40, WALLS = 10, PATH_POINTS = 60;
// Lane r lies at x = (r - 2) * LANE: -8, -4, 0, 4 and 8. The 2 is the middle index of five routes,
// so another ROUTES value puts the lanes off centre. A path runs from z = -30 to -30 + 59 * 1.01 =
// 29.59.
constexpr float LANE = 4, SPACING = 1.01f, START_Z = -30;

// %g keeps six significant digits and drops trailing zeros, so 8.0f gives 8 and -22.5f gives
// -22.5. The longest result fits easily in 32 characters.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}
std::string Pos(float x, float z) {
    return R"("transform": { "position": [)" + Num(x) + ", 0.1, " + Num(z) + "] }";
}

// Every id begins with the route's prefix, r0 to r4, so the copies do not clash and each reference
// stays inside its own route. References may point forward: the DrawManager names the mover,
// marker and line that follow as its children.
std::string Route(int r) {
    const std::string p = "r" + std::to_string(r);
    const float x = (float(r) - 2) * LANE;
    const std::string dm = R"({ "ref": ")" + p + R"(", "component": "DrawManager" })";
    // The mover begins on the start object, at the path's first point. The end object at z = 40 is
    // 10.41 past the last path point, well over the two radii (0.8 + 0.4), so following the path
    // does not bring the mover into the end trigger.
    return R"({ "id": ")" + p +
           R"(", "components": [ { "type": "DrawManager", "startValue": 1, "targetValue": 99,
        "stopArea": { "ref": ")" +
           p + R"(stop" }, "mover": { "ref": ")" + p + R"(mover", "component": "Mover" },
        "refMover": { "ref": ")" +
           p + R"(marker" }, "_currentLine": { "ref": ")" + p + R"(line", "component": "Line" } } ],
      "children": [
        { "id": ")" +
           p + R"(start", )" + Pos(x, START_Z) + R"(, "components": [
            { "type": "SphereCollider", "radius": 0.8, "isTrigger": true }, { "type": "DrawStartPos", "_drawManager": )" +
           dm + R"( } ] },
        { "id": ")" +
           p + R"(end", )" + Pos(x, 40) + R"(, "components": [
            { "type": "SphereCollider", "radius": 0.8, "isTrigger": true }, { "type": "DrawEndPos", "_drawManager": )" +
           dm + R"( } ] },
        { "id": ")" +
           p + R"(stop", "active": false, "components": [
            { "type": "SphereCollider", "radius": 0.8, "isTrigger": true }, { "type": "DrawStopPos", "_drawManager": )" +
           dm + R"( } ] },
        { "id": ")" +
           p + R"(marker", "active": false },
        { "id": ")" +
           p + R"(line", "components": [ { "type": "PolylineView" },
            { "type": "Line", "_renderer": { "ref": ")" +
           p + R"(line", "component": "PolylineView" } } ] },
        { "id": ")" +
           p + R"(mover", "layer": 2, )" + Pos(x, START_Z) + R"(, "components": [
            { "type": "SphereCollider", "radius": 0.4 }, { "type": "RigidBody", "isKinematic": true },
            { "type": "Mover", "speed": 30, "startPos": { "ref": ")" +
           p + R"(start" }, "endPos": { "ref": ")" + p + R"(end" },
              "valueTMP": { "ref": ")" +
           p + R"(number", "component": "TextView" }, "drawManager": )" + dm + R"( },
            { "type": "MoverCollider", "drawManager": )" +
           dm + R"( } ],
          "children": [ { "id": ")" +
           p + R"(number", "components": [ { "type": "TextView" } ] } ] } ] })";
}

// The opening literal leaves the objects array open with no trailing comma, so whatever is
// appended brings its own leading comma, and the return closes array and scene.
std::string Level() {
    std::string s = R"({ "name": "bench", "objects": [
      { "id": "cam", "tag": "MainCamera", "transform": { "position": [0, 40, 0], "rotation": [90, 0, 0] },
        "components": [ { "type": "Camera", "projection": "Orthographic", "orthographicSize": 36 } ] },
      { "id": "board", "transform": { "position": [0, -1, 0] }, "components": [ { "type": "BoxCollider", "size": [30, 1, 80] } ] },
      { "id": "dev", "components": [ { "type": "DevGameManager" } ] },
      { "id": "coinPanel", "components": [ { "type": "TextLabel" },
          { "type": "CoinPanelUI", "coinText": { "ref": "coinPanel", "component": "TextLabel" } } ] })";
    for (int r = 0; r < ROUTES; ++r) s += ",\n" + Route(r);
    const char* ops[] = {"ADD", "DEC", "MUL", "DIV"};
    for (int g = 0; g < GATES; ++g) {
        // Integer division makes the rows. Gate 13 is in lane 3, row 2: x = 4, z = -26 + 2 * 7 =
        // -12. The last row, 7, is at z = 23, still on the path.
        const float x = (float(g % ROUTES) - 2) * LANE, z = START_Z + 4 + float(g / ROUTES) * 7;
        const std::string id = "g" + std::to_string(g);
        s += ",\n{ \"id\": \"" + id + "\", \"layer\": 2, " + Pos(x, z) +
             R"(, "components": [ { "type": "BoxCollider", "size": [2, 1, 0.5], "isTrigger": true },
                { "type": "Gate", "transaction": ")" +
             ops[g % 4] + R"(", "gateValue": 1,
                  "gateValueText": { "ref": ")" +
             id + R"(label", "component": "TextView" } } ],
                "children": [ { "id": ")" +
             id + R"(label", "components": [ { "type": "TextView" } ] } ] })";
    }
    s += R"(,
      { "id": "coins", "components": [ { "type": "CoinManager" } ], "children": [ )";
    for (int c = 0; c < COINS; ++c) {
        // A coin lies 3.5 beyond the gate of its lane and row, halfway to the next gate. The last
        // row is at z = 26.5, before the path ends.
        const float x = (float(c % ROUTES) - 2) * LANE, z = START_Z + 7.5f + float(c / ROUTES) * 7;
        const std::string id = "c" + std::to_string(c);
        // Coins fill a children array that starts empty, so the first one takes no comma.
        s += std::string(c ? ", " : "") + "{ \"id\": \"" + id + "\", \"layer\": 2, " + Pos(x, z) +
             R"(, "components": [ { "type": "SphereCollider", "radius": 0.4, "isTrigger": true },
                { "type": "Coin", "objectParent": { "ref": ")" +
             id + R"(" } } ] })";
    }
    s += " ] }";
    // Walls stand between the lanes: in the world and its broad phase, off the movers' paths.
    for (int w = 0; w < WALLS; ++w) {
        // Walls are at x = -6, -2, 2 or 6, each 2 from the nearest lanes. Less the wall's half
        // width of 0.25 and the mover's radius of 0.4, a gap of 1.35 remains.
        const float x = (float(w % 4) - 1.5f) * LANE, z = START_Z + 5 + float(w) * 5.5f;
        s +=
            ",\n{ \"id\": \"w" + std::to_string(w) + "\", \"layer\": 2, " + Pos(x, z) +
            R"(, "components": [ { "type": "BoxCollider", "size": [0.5, 1, 2], "isTrigger": true }, { "type": "Wall" } ] })";
    }
    return s + " ] }";
}

void PuzzleLevelFrame(benchmark::State& state) {
    game::EventManager::Clear();
    game::DevGameManager::GAME_END = false;
    np::ComponentRegistry registry;
    np::RegisterRenderComponents(registry);
    np::RegisterPhysicsComponents(registry);
    np::RegisterUIComponents(registry);
    game::RegisterPuzzleComponents(registry);
    np::AssetLibrary library(registry, ".");
    {
        // The inner block destroys the runtime before the library and registry it was built from,
        // and before the closing EventManager::Clear.
        np::Runtime rt;
        rt.AddSystem<np::Input>();
        library.BuildScene(rt, Level(), "bench.json");
        game::DevGameManager& dev = *rt.FindComponent<game::DevGameManager>();
        dev.vfx_collisionParticle = library.TemplateFromText(
            R"({ "id": "fx", "components": [ { "type": "ParticleBurst" } ] })", "crash");
        dev.vfx_coinCollectParticle = library.TemplateFromText(
            R"({ "id": "fx", "components": [ { "type": "ParticleBurst" } ] })", "coin");
        std::vector<game::Mover*> movers;
        for (game::DrawManager* route : rt.FindComponents<game::DrawManager>()) {
            np::PolylineView& points = *route->_currentLine->_renderer.Get();
            // Taking x from the route's own start object keeps each path in its lane, whatever
            // order the routes are found in.
            const float x = route->mover->startPos->Position().x;
            points.SetPositionCount(PATH_POINTS);
            for (int i = 0; i < PATH_POINTS; ++i)
                points.SetPosition(i, {x, 0.1f, START_Z + float(i) * SPACING});
            // These plain pointers hold only while the scene stays loaded; rebuilding it inside
            // the loop would leave them dangling.
            movers.push_back(route->mover.Get());
        }
        const float frame = 1.0f / 60.0f;
        rt.Step(frame); // first frames
        game::EventManager::EndDrawAction.Raise();
        // Starts at 1 to count the run raised just above, outside the timed loop.
        int64_t runs = 1;
        for (auto _ : state) {
            rt.Step(frame);
            bool moving = false;
            for (const game::Mover* m : movers) moving = moving || m->isMove;
            // One mover still under way holds the restart back. The raise is timed with the frame,
            // so restarts are part of the result. If a raise did not set the movers going, the
            // next frames would raise again and runs would climb with the frame count.
            if (!moving) {
                game::EventManager::EndDrawAction.Raise();
                ++runs;
            }
        }
        // Frames divided by measured time: 55.6 microseconds a frame shows as about 18,000.
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["runs"] = double(runs);
        // Proof that the contacts happen: coins picked up in the run under way when the loop ended.
        state.counters["coinsThisRun"] = double(rt.FindComponent<game::CoinPanelUI>()->tempCointCount);
    }
    game::EventManager::Clear();
}

} // namespace

BENCHMARK(PuzzleLevelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
