/*
 * Checks utility components at work on scene objects, some added in code and some built from scene
 * text through the registry. RandomTransformation acts on being enabled, so its tests switch the
 * object off and on without running frames. The trigger and the logging component need time, which
 * Frames supplies. The gizmo test draws straight onto a recording canvas and reads back the
 * polygons.
 */
#include "engine/assets/Registry.h"
#include "engine/render/Gizmos.h"
#include "game/util/GizmoController.h"
#include "game/util/InteractiveTrigger.h"
#include "game/util/RandomTransformation.h"
#include "game/util/Test.h"
#include "tests/game/util/UtilFixture.h"

using namespace util_test;
using game::RandomTransformation;

namespace {

using SceneComponents = UtilFixture;

// For world positions worked out through a turned parent, where rounding rules out an exact
// comparison.
bool Near(const np::Vec3& a, const np::Vec3& b) {
    return glm::length(a - b) < 1e-4f;
}

// q and -q are the same rotation, so the sign of w is dropped. For a unit quaternion, w within
// 1e-5 of 1 means a turn of at most about half a degree.
bool IsIdentity(const np::Quat& q) {
    return std::fabs(std::fabs(q.w) - 1) < 1e-5f;
}

// Hears the trigger's three events.
class Listener : public np::Component {
  public:
    std::vector<std::string> heard;
    void Entered(np::SceneObject* o) { heard.push_back("enter " + (o ? o->name : "null")); }
    void Stayed(np::SceneObject* o) { heard.push_back("stay " + (o ? o->name : "null")); }
    void Exited(np::SceneObject* o) { heard.push_back("exit " + (o ? o->name : "null")); }
};

} // namespace

TEST_F(SceneComponents, RandomTransformationWithNoFlagChangesNothing) {
    np::SceneObject& o = rt.CreateObject("o");
    o.GetTransform().SetPosition({1, 2, 3});
    o.GetTransform().SetEulerAngles({0, 30, 0});
    o.GetTransform().SetLocalScale({2, 2, 2});
    const np::Quat before = o.GetTransform().Rotation();
    o.AddComponent<RandomTransformation>();
    // Compared exactly: with no flag set, the values must come through untouched and not merely
    // close.
    EXPECT_EQ(o.GetTransform().Position(), np::Vec3(1, 2, 3));
    EXPECT_EQ(o.GetTransform().Rotation(), before);
    EXPECT_EQ(o.GetTransform().LocalScale(), np::Vec3(2));
}

TEST_F(SceneComponents, RandomTransformationFlags) {
    np::SceneObject& parent = rt.CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, -4});
    parent.GetTransform().SetEulerAngles({0, 45, 0});
    np::SceneObject& o = rt.CreateObject("o", &parent.GetTransform());
    // Inactive while the component is added, so that the flags can be set before its first enable.
    o.SetActive(false);
    RandomTransformation& r = o.AddComponent<RandomTransformation>();
    np::Transform& t = o.GetTransform();
    t.SetLocalEulerAngles({10, 20, 30});
    t.SetLocalScale({3, 3, 3});

    // Default scale ranges replace the scale with exactly one.
    r.randomScale = true;
    o.SetActive(true);
    EXPECT_EQ(t.LocalScale(), np::Vec3(1));
    // Additive: one more on every enable.
    r.isAdditionalScale = true;
    // The object is already active, so it has to go off before it can be enabled again. Two off
    // and on pairs take the scale from 1 to 2 to 3.
    o.SetActive(false);
    o.SetActive(true);
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(t.LocalScale(), np::Vec3(3));

    // Each local flag says only for its own part. A local move of (2, 2, 2), whatever the parent's
    // position, with a world rotation reset to identity...
    r.randomScale = false;
    r.randomMove = r.isLocalMove = true;
    // Both ends are equal, so the draw can only be 2 and the result can be checked without knowing
    // the random numbers.
    r.xRange = r.yRange = r.zRange = {2, 2};
    r.randomRotate = true;
    r.isLocalRotate = false;
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(t.LocalPosition(), np::Vec3(2));
    EXPECT_TRUE(IsIdentity(t.Rotation()));
    // The parent is turned 45 degrees about y, so a world rotation of identity needs a local one
    // of -45 degrees.
    EXPECT_FALSE(IsIdentity(t.LocalRotation())) << "it undoes the parent's turn";

    // ... and a world move with a local rotation reset to identity.
    r.isLocalMove = false;
    r.isLocalRotate = true;
    // Starts from a turn that is not identity, so that the reset has something to undo.
    t.SetLocalEulerAngles({5, 5, 5});
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_TRUE(Near(t.Position(), np::Vec3(2)));
    // The parent stands at (10, 0, -4), so world (2, 2, 2) is (-8, 2, 6) away from it, before its
    // turn is taken into account.
    EXPECT_FALSE(Near(t.LocalPosition(), np::Vec3(2))) << "it undoes the parent's offset";
    EXPECT_TRUE(IsIdentity(t.LocalRotation()));
    EXPECT_FALSE(IsIdentity(t.Rotation())) << "the parent still turns it";

    // Additive move accumulates over enables.
    r.randomRotate = false;
    r.isAdditionalMove = true;
    o.SetActive(false);
    o.SetActive(true);
    // The last enable left the object at world (2, 2, 2), and the fixed draw of 2 is added on each
    // axis.
    EXPECT_TRUE(Near(t.Position(), np::Vec3(4)));
}

TEST_F(SceneComponents, RandomDrawsStayInsideTheirRanges) {
    np::SceneObject& o = rt.CreateObject("o");
    o.SetActive(false);
    RandomTransformation& r = o.AddComponent<RandomTransformation>();
    r.randomMove = true;
    r.xRange = {-1, 1};
    r.yRange = {5, 6};
    r.zRange = {0, 0};
    for (int i = 0; i < 50; ++i) {
        o.SetActive(true);
        np::Vec3 p = o.GetTransform().Position();
        // This also shows that a move replaces the position by default: if draws added up, y would
        // be at least 10 after the second enable. The z range has no width, so z must be exactly
        // 0.
        EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= 5 && p.y <= 6 && p.z == 0) << p.x << " " << p.y;
        o.SetActive(false);
    }
}

TEST_F(SceneComponents, TriggerPassesOnObjectsOfItsTagOnlyCaseIncluded) {
    // Has to come before Build, since the scene text names the Listener type and its calls.
    registry.Component<Listener>("Listener")
        .Call<&Listener::Entered>("Entered")
        .Call<&Listener::Stayed>("Stayed")
        .Call<&Listener::Exited>("Exited");
    // Everything starts at the origin, so both boxes are inside the sphere from the first step.
    // The two bodies have the same components and differ in tag only by the case of one letter.
    // They are kinematic, so gravity does not carry them out of the trigger.
    Build(R"({ "name": "Trigger", "objects": [
      { "id": "gate", "name": "Gate", "components": [
        { "type": "SphereCollider", "radius": 1, "isTrigger": true },
        { "type": "InteractiveTrigger", "targetTag": "Player",
          "triggerEnter": [ { "ref": "ear", "component": "Listener", "call": "Entered" } ],
          "triggerStay": [ { "ref": "ear", "component": "Listener", "call": "Stayed" } ],
          "triggerExit": [ { "ref": "ear", "component": "Listener", "call": "Exited" } ] } ] },
      { "id": "player", "name": "Hero", "tag": "Player", "components": [
        { "type": "BoxCollider" }, { "type": "RigidBody", "isKinematic": true } ] },
      { "id": "other", "name": "Impostor", "tag": "player", "components": [
        { "type": "BoxCollider" }, { "type": "RigidBody", "isKinematic": true } ] },
      { "id": "ear", "name": "Ear", "components": [ { "type": "Listener" } ] } ] })");
    Listener* ear = Find<Listener>("Ear");
    ASSERT_NE(ear, nullptr);
    // Two steps inside the sphere give one enter and one stay; the single step after the move
    // gives the exit.
    Frames(2);
    // Far outside the radius of 1, and on opposite sides so that the two bodies do not meet.
    rt.FindObject("Hero")->GetTransform().SetPosition({0, 0, 50});
    rt.FindObject("Impostor")->GetTransform().SetPosition({0, 0, -50});
    Frames(1);
    EXPECT_EQ(ear->heard, (std::vector<std::string>{"enter Hero", "stay Hero", "exit Hero"}));
}

TEST_F(SceneComponents, ASceneObjectArgumentCannotBeFixedInTheData) {
    registry.Component<Listener>("Listener").Call<&Listener::Entered>("Entered");
    // The error has to come while the scene is being built: no frame runs here, so the trigger
    // never gets to fire.
    EXPECT_THROW(Build(R"({ "name": "Fixed", "objects": [
      { "id": "gate", "name": "Gate", "components": [
        { "type": "InteractiveTrigger", "triggerEnter": [
          { "ref": "ear", "component": "Listener", "call": "Entered", "argument": 3 } ] } ] },
      { "id": "ear", "name": "Ear", "components": [ { "type": "Listener" } ] } ] })"),
                 np::AssetError);
}

TEST_F(SceneComponents, GizmoCubesDrawOnlyInDesignerMode) {
    Build(R"({ "name": "Gizmos", "objects": [
      { "id": "a", "name": "Marked", "transform": { "position": [2, 0, 0], "rotation": [0, 45, 0],
        "scale": [3, 3, 3] }, "components": [ { "type": "GizmoController", "_color": [255, 0, 0, 255] } ] },
      { "id": "b", "name": "Unset", "components": [ { "type": "GizmoController" } ] } ] })");
    // Without perspective, a size in pixels does not depend on the distance to the camera, so the
    // cube's width can be checked as a plain number.
    camera->projection = np::CameraProjection::Orthographic;
    camera->orthographicSize = 10; // 960 px for 20 units: 48 px per unit
    np::RecordingCanvas canvas;
    auto polygons = [&] {
        // These pointers refer to the canvas's recorded operations, so collect them anew after
        // each frame and do not use them past a Reset.
        std::vector<const np::RecordingCanvas::Op*> out;
        for (const auto& op : canvas.Ops())
            if (op.kind == np::RecordingCanvas::Kind::FillPolygon) out.push_back(&op);
        return out;
    };
    np::RenderSystem::Of(rt).DrawFrame(canvas);
    EXPECT_TRUE(polygons().empty()) << "normal play draws no gizmos";

    rt.designerMode = true;
    // Drops what the first frame recorded, so that the count below is of the second frame alone.
    canvas.Reset();
    np::RenderSystem::Of(rt).DrawFrame(canvas);
    auto faces = polygons();
    ASSERT_EQ(faces.size(), 2u) << "seen from straight above, each cube shows its top face only";
    // The marked cube: red, 1 unit wide whatever the object's scale and rotation, centred on x = 2.
    const np::RecordingCanvas::Op& red = *faces[0];
    EXPECT_GT(red.color.r, 0.5f);
    EXPECT_EQ(red.color.g, 0.0f);
    EXPECT_EQ(red.color.a, 1.0f);
    float minX = 1e9f, maxX = -1e9f;
    for (np::Vec2 p : red.points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    const float pixelsPerUnit = 48;
    // One unit is 48 pixels. If the object's scale of 3 were applied the width would be 144, and
    // with its 45 degree turn alone about 68.
    EXPECT_NEAR(maxX - minX, pixelsPerUnit, 0.5f);
    // The camera is at x = 0, which falls on column 270, so x = 2 belongs at 270 + 96 = 366.
    EXPECT_NEAR((maxX + minX) / 2, 270 + 2 * pixelsPerUnit, 0.5f);
    EXPECT_EQ(faces[1]->color.a, 0.0f) << "the unset colour is fully transparent";
}

TEST_F(SceneComponents, GizmoColourRefusesChannelsOutOfRange) {
    // 256 is one above the largest channel value accepted, and it is refused at load instead of
    // being clamped or wrapped.
    EXPECT_THROW(Build(R"({ "name": "Bad", "objects": [ { "id": "a", "name": "A",
      "components": [ { "type": "GizmoController", "_color": [256, 0, 0, 255] } ] } ] })"),
                 np::AssetError);
}

TEST_F(SceneComponents, TestLogsItsSequenceOverTwoSeconds) {
    // Logged compares whole messages byte for byte, so these escaped bytes must stay exactly what
    // the component writes.
    const std::string started = "i\xEF\xBF\xBDlem ba\xEF\xBF\xBDlad\xEF\xBF\xBD";
    const std::string one = "i\xEF\xBF\xBDlem bitti1", five = "i\xEF\xBF\xBDlem bitti5";
    rt.CreateObject("diagnostics").AddComponent<game::Test>();
    Frames(1);
    EXPECT_EQ(Logged(started), 1u);
    // 61 frames so far, or 1.22 s: inside the sequence, after its first "one" and before "five".
    // The 45 frames that follow bring it to 2.12 s.
    Frames(60); // 1.2 s
    EXPECT_GT(Logged(one), 0u);
    EXPECT_EQ(Logged(five), 0u);
    Frames(45); // past 2 s
    EXPECT_EQ(Logged(started), 1u);
    EXPECT_EQ(Logged(five), 1u);
    // How many times this message comes is left open; what matters is that the number stops
    // growing.
    const size_t ones = Logged(one);
    Frames(30);
    EXPECT_EQ(Logged(one), ones) << "the sequence has ended";
    EXPECT_EQ(Logged(five), 1u);
    for (const np::LogEntry& e : np::Log::Entries()) {
        EXPECT_EQ(e.level, np::LogLevel::Info);
        EXPECT_TRUE(e.message == started || e.message == one || e.message == five) << e.message;
    }
}
