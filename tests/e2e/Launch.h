#pragma once
// One launch of the game in process, for the end-to-end tests that play real levels through the same
// frame loop as the executable: the game and its runtime on a store, a level loaded by build index,
// input scripts played by frame, and real taps on UI buttons.
#include "app/Game.h"
#include "engine/audio/Audio.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/flow/Scriptable.h"
#include "game/puzzle/DevGameManager.h"
#include "game/services/Services.h"
#include "game/services/SocialSdkInit.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

constexpr float FRAME = 1 / 60.0f;

inline void ResetProcessState() {
    game::EventManager::Clear();
    game::Scriptable::Clear();
    game::Services::Reset();
    game::SocialSdkInit::isSocialSdkInited = false;
    game::DevGameManager::GAME_END = false;
}

// One launch of the game on a store: the game, its runtime and the level it was started at.
struct Launch {
    app::Game game; // before the runtime: the scenes go before the designer data
    np::Runtime rt;
    explicit Launch(np::PreferenceStore& store) {
        np::PreferenceStore::SetActive(&store);
        app::Game::AddSystems(rt);
        game.LoadAssets(rt, "assets");
        rt.GetSystem<np::Input>()->SetScreenSize({540, 960});
    }
    ~Launch() {
        rt.GetSystem<np::Input>()->SetFeeder({});
        rt.Shutdown();
    }
    // Loads the level; with `step`, runs its first frame too (otherwise a script played next starts on
    // it, as in the headless runner, which lines the frames up with a run of the executable).
    void Start(int buildIndex, bool step = true) {
        game::DevGameManager::GAME_END = false;
        rt.LoadScene(buildIndex);
        if (step) rt.Step(FRAME);
    }
    // Board points to screen pixels through the main camera, as the headless runner's scripts use them.
    np::WorldToScreen Projection() {
        np::Runtime* r = &rt;
        return [r](np::Vec3 w) -> std::optional<np::Vec2> {
            np::Camera* c = np::Camera::Main(*r);
            if (!c) return std::nullopt;
            return np::Vec2(c->WorldToScreen(w));
        };
    }
    // Plays an input script from the next frame on for `frames` frames, calling `watch` after each.
    void Play(const std::string& script, int frames, const std::function<void(int)>& watch = {}) {
        rt.GetSystem<np::Input>()->SetFeeder(np::ScriptPlayer(np::InputScript::Load(script), Projection()));
        for (int f = 1; f <= frames; ++f) {
            rt.Step(FRAME);
            if (watch) watch(f);
        }
        rt.GetSystem<np::Input>()->SetFeeder({});
    }
    std::vector<std::string> Cues() const {
        std::vector<std::string> out;
        for (const auto& p : np::Audio::Of(const_cast<np::Runtime&>(rt)).History()) out.push_back(p.sound);
        return out;
    }
    // By name, or by the end of its path ("Sound setting/Label").
    np::SceneObject* Named(const std::string& name) const {
        const std::string tail = "/" + name;
        for (np::SceneObject* o : rt.Objects()) {
            if (o->name == name) return o;
            const std::string path = o->Path();
            if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
                return o;
        }
        return nullptr;
    }
    // A real tap on a UI button, once it is the one under the finger.
    void Tap(const std::string& name) {
        np::SceneObject* o = Named(name);
        ASSERT_NE(o, nullptr) << name;
        np::UISystem& ui = *rt.GetSystem<np::UISystem>();
        np::Input& input = *rt.GetSystem<np::Input>();
        const np::Vec2 at = np::UISystem::LayoutOf(*o, input.ScreenSize()).Center();
        for (int i = 0; i < 120 && ui.ButtonAt(at) != o->GetComponent<np::Button>(); ++i) rt.Step(FRAME);
        ASSERT_EQ(ui.ButtonAt(at), o->GetComponent<np::Button>()) << name << " never became tappable";
        input.SetPointerPosition(at);
        input.SetButton(0, true);
        rt.Step(FRAME);
        input.SetButton(0, false);
        rt.Step(FRAME);
    }
    std::string Text(const std::string& name) const {
        const np::SceneObject* o = Named(name);
        const np::TextLabel* t = o ? o->GetComponent<np::TextLabel>() : nullptr;
        return t ? t->text : "(none)";
    }
};

} // namespace e2e
