/*
 * Builds a puzzle scene from the fixtures and plays it one fixed frame at a time with a scripted
 * pointer. Constructing a PuzzleWorld resets the process-wide handlers, end flag and win counter
 * before the scene is built, so a test attaches its own handlers afterwards. The stroke and
 * waiting helpers go through Frame, which projects a board point to the screen, sets the input and
 * then steps the runtime. The last point and button state are remembered, so a release or a wait
 * carries on from where the stroke stopped.
 */
#pragma once
// A puzzle level from tests/fixtures/puzzle played in process through the real frame loop, with the
// pointer scripted in world points on the board.
#include "engine/assets/AssetLibrary.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/Registration.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace puzzle_test {

inline int g_wins = 0;
inline void CountWin() {
    ++g_wins;
}

class PuzzleWorld {
  public:
    static constexpr float FRAME = 1 / 60.0f;

    // `edit` may change the scene's JSON before it is built (a case that differs in one field).
    explicit PuzzleWorld(const std::string& scene, const std::function<void(nlohmann::json&)>& edit = {}) {
        // Clearing comes before CountWin is attached, or it would remove that handler too. Without
        // it, a second world in one test would count each win twice.
        game::EventManager::Clear();
        game::DevGameManager::GAME_END = false;
        g_wins = 0;
        game::EventManager::SetWin.Attach(&CountWin);
        np::RegisterRenderComponents(registry);
        np::RegisterPhysicsComponents(registry);
        np::RegisterUIComponents(registry);
        game::RegisterPuzzleComponents(registry);
        library = std::make_unique<np::AssetLibrary>(registry, "tests/fixtures/puzzle");
        const std::string file = "scenes/" + scene + ".json";
        if (!edit) {
            library->BuildSceneFile(rt, file);
            return;
        }
        // A file that can't be opened leaves the text empty, and parse throws on that, so a
        // misspelt scene name fails here.
        std::ifstream in("tests/fixtures/puzzle/" + file);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(text.str());
        edit(doc);
        library->BuildScene(rt, doc.dump(), file);
    }

    // Members are built in this order and destroyed in reverse: input and ui need rt to exist, and
    // rt goes away before the library and registry its scene was built from.
    np::ComponentRegistry registry;
    std::unique_ptr<np::AssetLibrary> library;
    np::Runtime rt;
    np::Input& input = rt.AddSystem<np::Input>();
    np::UISystem& ui = rt.AddSystem<np::UISystem>(rt);
    np::Vec3 pointer{0, 0, 0};
    bool held = false;

    // Looked up afresh on each call; at() throws when the scene has fewer routes than i + 1.
    game::DrawManager& Route(size_t i = 0) { return *rt.FindComponents<game::DrawManager>().at(i); }
    game::Mover& MoverOf(size_t i = 0) { return *Route(i).mover.Get(); }
    game::DevGameManager& Dev() { return *rt.FindComponent<game::DevGameManager>(); }

    // By name, inactive objects included; nullptr when there is none.
    np::SceneObject* Named(const std::string& name) const {
        for (np::SceneObject* o : rt.Objects())
            if (o->name == name) return o;
        return nullptr;
    }

    np::Vec2 Screen(const np::Vec3& world) {
        const np::Vec3 s = np::Camera::Main(rt)->WorldToScreen(world);
        return {s.x, s.y};
    }
    void Frame(const np::Vec3& world, bool down) {
        pointer = world;
        held = down;
        input.SetPointerPosition(Screen(world));
        input.SetButton(0, down);
        rt.Step(FRAME);
    }
    // Leaves pointer and held as they were, so a following Wait or Release goes back to the last
    // world point.
    void FrameAtScreen(np::Vec2 screen, bool down) {
        input.SetPointerPosition(screen);
        input.SetButton(0, down);
        rt.Step(FRAME);
    }
    void Press(const np::Vec3& at) { Frame(at, true); }
    void Release() { Frame(pointer, false); }
    // Held frames along a straight stroke, `step` world units apart.
    void DragTo(const np::Vec3& to, float step = 0.4f) {
        const np::Vec3 from = pointer;
        const int n = std::max(1, int(std::ceil(np::Distance(from, to) / step)));
        for (int i = 1; i <= n; ++i) Frame(np::Lerp(from, to, float(i) / float(n)), true);
    }
    // Rounds up to whole frames: 0.02 seconds is 1.2 frames, so two are run.
    void Wait(float seconds) {
        const int n = int(std::ceil(seconds / FRAME));
        for (int i = 0; i < n; ++i) Frame(pointer, held);
    }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame and one met by the final frame still counts.
    bool StepUntil(const std::function<bool()>& done, float maxSeconds = 10) {
        for (int i = 0; i < int(maxSeconds / FRAME); ++i) {
            if (done()) return true;
            Frame(pointer, held);
        }
        return done();
    }
};

inline np::Vec3 Flat(const np::Vec3& v) {
    return {v.x, 0, v.z};
}

} // namespace puzzle_test
