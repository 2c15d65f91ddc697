/*
 * SetUp fills the registry, builds the asset library on it, places the camera and clears the log
 * last, so each test counts only its own messages. The event manager and the screen size source
 * are shared by the whole program and not held by the fixture, so TearDown resets them for the
 * next test.
 */
#pragma once
// A runtime with the utility components registered and a camera 20 units above the board looking
// straight down, on a 540 x 960 screen.
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/BlendShapeMesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/util/Registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace util_test {

struct UtilFixture : ::testing::Test {
    // Declared before lib, which is built on it, so that it is destroyed after lib.
    np::ComponentRegistry registry;
    np::Runtime rt;
    std::unique_ptr<np::AssetLibrary> lib;
    // Not owned: it points at a component of an object in rt, and is set in SetUp.
    np::Camera* camera = nullptr;

    void SetUp() override {
        game::EventManager::Clear();
        np::RegisterRenderComponents(registry);
        np::RegisterPhysicsComponents(registry);
        np::RegisterUIComponents(registry);
        np::RegisterBlendShapeComponents(registry);
        game::RegisterUtilComponents(registry);
        lib = std::make_unique<np::AssetLibrary>(registry, "assets");
        np::Camera::SetScreenSizeSource([](const np::Runtime&) { return np::Vec2(540, 960); });
        np::SceneObject& cam = rt.CreateObject("Main Camera");
        cam.tag = np::Camera::MAIN_TAG;
        cam.GetTransform().SetPosition({0, 20, 0});
        cam.GetTransform().SetEulerAngles({90, 0, 0});
        camera = &cam.AddComponent<np::Camera>();
        np::Log::Clear();
    }
    void TearDown() override {
        np::Camera::SetScreenSizeSource(nullptr);
        game::EventManager::Clear();
    }
    void Build(const std::string& text) { lib->BuildScene(rt, text, "util.json"); }
    // Frames of 1/50 s: one physics step each.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(0.02f);
    }
    template <class T>
    T* Find(const std::string& name) {
        np::SceneObject* o = rt.FindObject(name);
        return o ? o->template GetComponent<T>() : nullptr;
    }
    // Counts messages equal to the whole text; one that merely contains it does not count.
    size_t Logged(const std::string& message) const {
        size_t n = 0;
        for (const np::LogEntry& e : np::Log::Entries())
            if (e.message == message) ++n;
        return n;
    }
};

} // namespace util_test
