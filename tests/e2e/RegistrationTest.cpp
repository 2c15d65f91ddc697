/*
 * Builds one scene from inline JSON through the game's registry and reads the components back from
 * the running objects. The scene is the single entry of a build list, so its JSON is parsed when
 * that entry is loaded, and one frame passes before the checks. A button bound to another object
 * by id is clicked at the end, which tests the links between objects as well as plain values.
 */
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Views.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

using namespace np;

// A scene that uses every engine component a designer may place, with non-default values, loads
// through the game's registry with each value where it belongs.
TEST(Registration, EngineComponentsLoadFromSceneFiles) {
    // Declared first so that it is destroyed last: the library is built on its registry, and the
    // scene's objects come from there.
    app::Game game;
    Runtime rt;
    AssetLibrary lib(game.registry, "tests/fixtures/assets");
    // The builder captures the library by reference and runs at LoadScene, so the library must
    // still be alive then.
    rt.SetBuildList({{"All", [&](Runtime& r) {
                          lib.BuildScene(r, R"({"name": "All", "objects": [
        {"id": "cam", "tag": "MainCamera", "components": [
            {"type": "Camera", "projection": "Orthographic", "orthographicSize": 12, "farClip": 50}]},
        {"id": "pad", "components": [
            {"type": "SphereCollider", "radius": 0.8, "isTrigger": true, "center": [0, 1, 0]},
            {"type": "SpriteView", "sprite": {"sprite": "coin"}, "size": [2, 3], "facing": "Camera",
             "color": "#FF0000", "sortingOrder": 4}]},
        {"id": "wall", "components": [
            {"type": "BoxCollider", "size": [4, 1, 1]}, {"type": "BoxView", "size": [4, 1, 1]},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 2, "axis": "Z"},
            {"type": "RigidBody", "isKinematic": true}]},
        {"id": "fx", "components": [{"type": "ParticleBurst", "count": 3, "playOnEnable": false}]},
        {"id": "label", "components": [{"type": "TextView", "text": "x2", "anchor": "Left"},
                                       {"type": "PolylineView", "width": 0.4}]},
        {"id": "btn", "components": [
            {"type": "ScreenRect", "anchorMin": [0, 0], "anchorMax": [1, 0], "size": [0, 200]},
            {"type": "UIImage", "fillAmount": 0.5}, {"type": "TextLabel", "text": "Next", "align": "Left"},
            {"type": "Button", "onClick": [{"ref": "fx", "component": "ParticleBurst", "call": "Play"}]},
            {"type": "FadingGroup", "alpha": 0.25}]}]})",
                                         "all.json");
                      }}});
    rt.LoadScene(0);
    rt.Step(1 / 60.f);
    // The six are cam, pad, wall, fx, label and btn. If the count is off, the newest log entry is
    // shown as the likely reason; the check for an empty log keeps back() from being called on
    // nothing.
    ASSERT_EQ(rt.Objects().size(), 6u) << (Log::Entries().empty() ? "" : Log::Entries().back().message);

    Camera* cam = Camera::Main(rt);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->projection, CameraProjection::Orthographic);
    EXPECT_EQ(cam->orthographicSize, 12);
    auto* sphere = rt.FindObject("pad")->GetComponent<SphereCollider>();
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_EQ(sphere->center, Vec3(0, 1, 0));
    auto* sprite = rt.FindObject("pad")->GetComponent<SpriteView>();
    EXPECT_EQ(sprite->sprite.name, "coin");
    EXPECT_EQ(sprite->facing, SpriteFacing::Camera);
    EXPECT_EQ(sprite->sortingOrder, 4);
    // The scene gives six hex digits and no alpha, which must load as fully opaque.
    EXPECT_EQ(sprite->color, Color(1, 0, 0, 1));
    EXPECT_EQ(rt.FindObject("wall")->GetComponent<CapsuleCollider>()->axis, CapsuleAxis::Z);
    EXPECT_TRUE(rt.FindObject("wall")->GetComponent<RigidBody>()->isKinematic);
    EXPECT_EQ(rt.FindObject("label")->GetComponent<TextView>()->anchor, TextAnchor::Left);
    EXPECT_EQ(rt.FindObject("btn")->GetComponent<TextLabel>()->align, TextAlign::Left);
    // 0.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(rt.FindObject("btn")->GetComponent<FadingGroup>()->alpha, 0.25f);

    auto* burst = rt.FindObject("fx")->GetComponent<ParticleBurst>();
    // playOnEnable is false in the scene, so the burst must still be idle after the first frame.
    // Only then does the check after the click prove that the click started it.
    EXPECT_FALSE(burst->IsPlaying());
    rt.FindObject("btn")->GetComponent<Button>()->Click();
    EXPECT_TRUE(burst->IsPlaying()) << "the designer-bound click reached its operation";
}
