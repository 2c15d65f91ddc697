/*
 * Gives the player tests a common base: a runtime, an input system and a settings asset made anew
 * for each test, with the hub emptied before and after. Journal's static functions have the shape
 * of hub handlers and providers, so tests can attach them and read back what arrived. A derived
 * fixture calls PlayerTest::SetUp before its own wiring, since that call empties the hub.
 */
#pragma once
// A runtime with scripted input and an empty hub, and a fresh movement settings asset.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "game/flow/EventManager.h"
#include "game/player/PlayerMovementSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace player_test {

constexpr float FRAME = 1 / 60.f;

// What the hub delivered, in order: free functions, since the hub is process-wide.
struct Journal {
    static inline int inputStarted = 0;
    static inline int inputEnded = 0;
    static inline std::vector<std::pair<game::AnimationType, float>> animations;
    static inline bool gameCompleted = false;
    static inline np::Vec2 input{0};

    // Static members outlive a test, so counts from an earlier one would leak into the next
    // without this.
    static void Reset() {
        inputStarted = inputEnded = 0;
        animations.clear();
        gameCompleted = false;
        input = np::Vec2(0);
    }
    static void OnInputStarted() { ++inputStarted; }
    static void OnInputEnded() { ++inputEnded; }
    static void OnAnimation(game::AnimationType t, float s) { animations.emplace_back(t, s); }
    static bool IsGameCompleted() { return gameCompleted; }
    static np::Vec2 Input() { return input; }
};

struct PlayerTest : ::testing::Test {
    np::Runtime rt;
    // Declared after rt, because members are initialised in order and this one calls into rt.
    np::Input& in = rt.AddSystem<np::Input>(); // 1080 x 1920
    std::shared_ptr<game::PlayerMovementSettings> settings = std::make_shared<game::PlayerMovementSettings>();

    void SetUp() override {
        game::EventManager::Clear();
        Journal::Reset();
    }
    void TearDown() override {
        rt.Shutdown();
        game::EventManager::Clear();
    }
    void Step(int frames = 1, float dt = FRAME) {
        for (int i = 0; i < frames; ++i) rt.Step(dt);
    }
};

} // namespace player_test
