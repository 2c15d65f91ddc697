/*
 * Builds scenes from JSON text through the component registry and the asset library, then checks
 * the result as a running level. A touch on the pad has to travel through the input system and the
 * joystick controller to the player's position and animation. The other tests cover the registered
 * field names and the refusal of a bad enum value. Settings are not named in the scene, so the
 * walking test assigns them after the build and before the first frame.
 */
#include "PlayerFixture.h"

#include "engine/assets/AssetLibrary.h"
#include "engine/physics/Physics.h"
#include "engine/render/AnimationController.h"
#include "engine/render/OnScreenJoystickView.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/flow/Registration.h"
#include "game/flow/ScriptableManager.h"
#include "game/player/CameraFollowTween.h"
#include "game/player/InputSystem.h"
#include "game/player/PlayerAnimation.h"
#include "game/player/PlayerJoystickController.h"
#include "game/player/Registration.h"

using namespace np;
using namespace game;
using namespace player_test;

namespace {

// A joystick level as a designer writes it: the pad at the bottom of the screen, a walking character
// whose visual bobs, and a camera that eases after it.
const char* SCENE = R"({
  "name": "Walk",
  "objects": [
    { "id": "input", "name": "Input", "components": [ { "type": "InputSystem", "inputType": "Joystick" } ] },
    { "id": "joyParent", "name": "Joystick parent", "children": [
        { "id": "joy", "name": "Joystick", "components": [
            { "type": "ScreenRect", "anchorMin": [0.5, 0.2], "anchorMax": [0.5, 0.2], "size": [400, 400] },
            { "type": "OnScreenJoystick", "deadZone": 0.1 },
            { "type": "OnScreenJoystickView" } ] } ] },
    { "id": "player", "name": "Player", "tag": "Player",
      "components": [
        { "type": "PlayerJoystickController", "defaultMoveAnimationType": "Run", "isRotatable": true,
          "rotateTarget": { "ref": "visual" } },
        { "type": "AnimationController", "parameters": ["walk", "run", "carry"], "visual": { "ref": "visual" },
          "states": [ { "name": "Run", "whenTrue": ["run"], "bobHeight": 0.2, "bobRate": 3 },
                      { "name": "Idle" },
                      { "name": "Win", "playedOnly": true, "length": 1 } ] },
        { "type": "PlayerAnimation", "animator": { "ref": "player", "component": "AnimationController" } } ],
      "children": [ { "id": "visual", "name": "Visual" } ] },
    { "id": "cam", "name": "Camera", "transform": { "position": [0, 10, -10] },
      "components": [ { "type": "CameraFollowTween", "target": { "ref": "player" }, "ease": "InOutSine" } ] }
  ]
})";

struct PlayerSceneTest : PlayerTest {
    // Declared before library, which is built from it, so library is destroyed first.
    ComponentRegistry registry;
    std::unique_ptr<AssetLibrary> library;
    void SetUp() override {
        PlayerTest::SetUp();
        RegisterRenderComponents(registry);
        RegisterPhysicsComponents(registry);
        RegisterUIComponents(registry);
        RegisterAnimationComponents(registry);
        RegisterJoystickComponents(registry);
        RegisterFlowComponents(registry);
        RegisterPlayerComponents(registry);
        library = std::make_unique<AssetLibrary>(registry, "tests/fixtures/assets");
    }
};

TEST_F(PlayerSceneTest, AJoystickLevelLoadsAndWalks) {
    library->BuildScene(rt, SCENE, "Walk.json");
    in.SetTouchPlatform(true);
    auto* controller = rt.FindComponent<PlayerJoystickController>();
    ASSERT_NE(controller, nullptr);
    settings->forwardSpeed = 4;
    settings->swaySpeed = 1;
    // Set before the first Step, since PlayerAnimation takes the speed over in its first frame;
    // later it would be too late and the run would play at another speed.
    settings->animationSpeed = 1.5f;
    controller->playerSettings = settings;
    rt.FindComponent<PlayerAnimation>()->playerSettings = settings;
    // The scene gives the ease as text, so this shows that the name was turned into the enum
    // value.
    EXPECT_EQ(rt.FindComponent<CameraFollowTween>()->ease, Ease::InOutSine);
    Step();
    // The scene's InputSystem does not name a joystick, so the link must have been found by the
    // end of the first frame.
    ASSERT_NE(rt.FindComponent<InputSystem>()->joystick.Get(), nullptr);

    // The pad's centre is (540, 384) on the 1080 x 1920 screen; pull it fully up.
    in.TouchEvent(0, TouchPhase::Began, {540, 384});
    // A frame between the press and the pull lets the pad see the press at its centre before the
    // finger moves.
    Step();
    in.TouchEvent(0, TouchPhase::Moved, {540, 384 + 300});
    // At speed 4, 61 frames of 1/60 s give about 4.07, and one frame without movement gives 4.0;
    // the tolerance of 0.1 accepts both.
    Step(61);
    SceneObject* player = rt.FindWithTag("Player");
    EXPECT_NEAR(player->GetTransform().Position().z, 4, 0.1f);
    auto* animator = rt.FindComponent<AnimationController>();
    // The controller's default move animation is Run, which sets the "run" parameter that the Run
    // state waits for.
    EXPECT_EQ(animator->CurrentState(0), "Run");
    EXPECT_FLOAT_EQ(animator->Speed(), 1.5f);

    in.TouchEvent(0, TouchPhase::Ended, {540, 384 + 300});
    // With the finger lifted the run parameter has to drop, which leaves Idle, the state without a
    // condition, and its speed of 1 in place of 1.5.
    Step(2);
    EXPECT_EQ(animator->CurrentState(0), "Idle");
    EXPECT_FLOAT_EQ(animator->Speed(), 1);
}

// Looks only at the registry and builds no scene: the component has to offer both fields by these
// exact names, and the settings have to be registered as a data asset too.
TEST_F(PlayerSceneTest, ScriptableManagerTakesThePlayerSettings) {
    const ComponentType* t = registry.Find("ScriptableManager");
    // Fatal, because the next checks dereference t.
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->fields.Find("PlayerMovementSettings"), nullptr);
    EXPECT_NE(t->fields.Find("gameData"), nullptr);
    ASSERT_NE(registry.FindDataAsset("PlayerMovementSettings"), nullptr);
}

TEST_F(PlayerSceneTest, AMisspelledInputTypeIsRefusedByName) {
    const char* bad = R"({"name": "Bad", "objects": [
        { "id": "input", "name": "Input", "components": [ { "type": "InputSystem", "inputType": "Joystik" } ] } ]})";
    try {
        library->BuildScene(rt, bad, "Bad.json");
        // FAIL records the failure and returns from the test, so the handler below sees only what
        // BuildScene throws.
        FAIL() << "the scene was accepted";
    } catch (const AssetError& e) {
        const std::string m = e.what();
        // The message has to name both the file and the field, so that a level's writer can find
        // the misspelling.
        EXPECT_NE(m.find("Bad.json"), std::string::npos) << m;
        EXPECT_NE(m.find("inputType"), std::string::npos) << m;
    }
    // The error must come before anything is added to the runtime, or a half-built scene would be
    // left behind.
    EXPECT_EQ(rt.FindComponent<InputSystem>(), nullptr) << "nothing of it was built";
}

} // namespace
