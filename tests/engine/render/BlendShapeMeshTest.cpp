/*
 * Meshes deformed by weighted shapes, and the gizmos of designer mode, are checked by the polygons
 * they leave on a recording canvas. The fixture looks straight down at a known scale, so a width
 * in pixels gives the deformed width in units. Each Frame clears the canvas and steps the runtime
 * with drawing on, and Polygons then picks out the filled faces. The screen size source is shared
 * by all cameras, so it is set before each test and removed after it.
 */
#include "engine/render/BlendShapeMesh.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/render/Gizmos.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace np;
using Kind = RecordingCanvas::Kind;

namespace {

// A camera 20 units above the board looking straight down, 48 px per unit when orthographic.
struct Solids : ::testing::Test {
    Runtime rt;
    RecordingCanvas canvas{{540, 960}};
    Camera* camera = nullptr;
    void SetUp() override {
        SceneObject& cam = rt.CreateObject("Main Camera");
        cam.tag = Camera::MAIN_TAG;
        cam.GetTransform().SetPosition({0, 20, 0});
        cam.GetTransform().SetEulerAngles({90, 0, 0});
        camera = &cam.AddComponent<Camera>();
        camera->projection = CameraProjection::Orthographic;
        // Half the height of the view in units: 960 px / (2 * 10) gives 48 px per unit.
        camera->orthographicSize = 10;
        Camera::SetScreenSizeSource([](const Runtime&) { return Vec2(540, 960); });
        RenderSystem::Of(rt).SetTarget(&canvas);
    }
    void TearDown() override { Camera::SetScreenSizeSource(nullptr); }
    void Frame() {
        canvas.Reset();
        rt.Step(1 / 60.0f, true);
    }
    // The pointers lead into the canvas's own list, so they are good only until the next Frame;
    // tests that draw again must call this again.
    std::vector<const RecordingCanvas::Op*> Polygons() const {
        std::vector<const RecordingCanvas::Op*> out;
        for (const auto& op : canvas.Ops())
            if (op.kind == Kind::FillPolygon) out.push_back(&op);
        return out;
    }
    // Extent in x only, in pixels. An operation without points would give a large negative number.
    static float Width(const RecordingCanvas::Op& op) {
        float lo = 1e9f, hi = -1e9f;
        for (Vec2 p : op.points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        return hi - lo;
    }
};

// Two shapes on the unit cube: "Wide" pushes the +x corners 2 units out, "Tall" lifts the top.
BlendShapeMesh& MakeMesh(Runtime& rt) {
    BlendShapeMesh& mesh = rt.CreateObject("jelly").AddComponent<BlendShapeMesh>();
    BlendShape wide{"Wide", 0, std::vector<Vec3>(8, Vec3(0))};
    BlendShape tall{"Tall", 0, std::vector<Vec3>(8, Vec3(0))};
    for (size_t i = 0; i < 8; ++i) {
        // Bit 0 of a corner's index tells its x side and bit 1 its y side, so corner 0 is (-0.5,
        // -0.5, -0.5) and corner 7 is (0.5, 0.5, 0.5). The offsets rely on this numbering.
        if (i & 1) wide.offsets[i] = {2, 0, 0};
        if (i & 2) tall.offsets[i] = {0, 3, 0};
    }
    mesh.shapes = {wide, tall};
    return mesh;
}

struct MarkSource : GizmoSource {
    void DrawGizmos(GizmoPainter& p) override {
        p.color = {0, 0, 1, 1};
        p.SolidCube(GetTransform().Position(), Vec3(2));
    }
};

} // namespace

TEST_F(Solids, ShapeWeightsAreHeldBetweenZeroAndAHundred) {
    BlendShapeMesh& mesh = MakeMesh(rt);
    EXPECT_EQ(mesh.ShapeCount(), 2);
    EXPECT_EQ(mesh.ShapeIndex("Tall"), 1);
    // Names are matched with their case, and -1 stands for no such shape.
    EXPECT_EQ(mesh.ShapeIndex("tall"), -1);
    const std::pair<float, float> cases[] = {{40, 40}, {-5, 0}, {250, 100}, {NAN, 0}};
    for (auto [given, held] : cases) {
        mesh.SetShapeWeight(0, given);
        EXPECT_EQ(mesh.ShapeWeight(0), held) << given;
    }
    // The field can hold any number, so the limit must also be applied on reading, not just in
    // SetShapeWeight.
    mesh.shapes[1].weight = 1e9f; // straight from designer data
    EXPECT_EQ(mesh.ShapeWeight(1), 100.0f);
    mesh.SetShapeWeight(7, 50); // no such shape: ignored
    EXPECT_EQ(mesh.ShapeWeight(7), 0.0f);
    EXPECT_EQ(mesh.ShapeWeight(-1), 0.0f);
}

TEST_F(Solids, ShapesAddTheirWeightedOffsetsAndTheMeshDrawsDeformed) {
    BlendShapeMesh& mesh = MakeMesh(rt);
    Frame();
    auto faces = Polygons();
    ASSERT_EQ(faces.size(), 1u) << "straight down, only the top shows";
    EXPECT_NEAR(Width(*faces[0]), 48, 0.5f);

    mesh.SetShapeWeight(0, 50);
    mesh.SetShapeWeight(1, 100);
    std::vector<Vec3> p = mesh.DeformedPoints();
    // Corner 7 belongs to both shapes: x is 0.5 + 2 * 50/100 = 1.5 and y is 0.5 + 3 * 100/100 =
    // 3.5. Corner 0 belongs to neither and stays.
    EXPECT_EQ(p[7], Vec3(1.5f, 3.5f, 0.5f));
    EXPECT_EQ(p[0], Vec3(-0.5f));
    Frame();
    faces = Polygons();
    ASSERT_EQ(faces.size(), 1u);
    // The top now reaches from -0.5 to 1.5, which is 2 units. Its lift of 3 doesn't change the
    // width, because the projection is orthographic.
    EXPECT_NEAR(Width(*faces[0]), 2 * 48, 0.5f);
}

TEST_F(Solids, PerspectiveShowsTheFacesTurnedToTheCameraOnly) {
    camera->projection = CameraProjection::Perspective;
    BlendShapeMesh& mesh = MakeMesh(rt);
    // At x = 3 the cube lies beside the camera's axis, so its -x side comes into view. In z the
    // camera is still between the two remaining sides, which stay hidden.
    mesh.GetTransform().SetPosition({3, 0, 0});
    Frame();
    auto faces = Polygons();
    ASSERT_EQ(faces.size(), 2u) << "the top, and the side towards the camera";
    // The top, with its normal out of the box, takes the full light from above.
    float top = std::max(faces[0]->color.r, faces[1]->color.r);
    // An upward normal dotted with the light direction leaves just the direction's y, about 0.869,
    // so the expected brightness is 0.62 + 0.38 * 0.869, about 0.95.
    EXPECT_NEAR(top, 0.62f + 0.38f * Normalized(Vec3(0.35f, 1.0f, -0.45f)).y, 1e-4f);
}

TEST_F(Solids, BrokenFacesAreSkipped) {
    BlendShapeMesh& mesh = MakeMesh(rt);
    mesh.faces.push_back({0, 1});        // too few points
    mesh.faces.push_back({2, 3, 99, 6}); // past the points
    mesh.faces.push_back({-1, 3, 7});
    mesh.shapes[0].offsets.resize(3); // fewer offsets than points
    mesh.SetShapeWeight(0, 100);
    Frame();
    // The cube's own top must still be drawn: bad data costs the faces it concerns, not the mesh.
    EXPECT_EQ(Polygons().size(), 1u);
}

TEST_F(Solids, GizmosDrawInDesignerModeOnly) {
    SceneObject& o = rt.CreateObject("marked");
    o.GetTransform().SetPosition({2, 0, 0});
    o.AddComponent<MarkSource>();
    rt.CreateObject("also").AddComponent<MarkSource>();
    Frame();
    EXPECT_TRUE(Polygons().empty());
    rt.designerMode = true;
    Frame();
    auto faces = Polygons();
    // A second overlay would draw both cubes again and give four faces, so the count also guards
    // against one overlay per source.
    ASSERT_EQ(faces.size(), 2u) << "one overlay for the runtime, one top face per source";
    EXPECT_NEAR(Width(*faces[0]), 2 * 48, 0.5f);
    EXPECT_GT(faces[0]->color.b, 0.5f);
    EXPECT_EQ(faces[0]->color.r, 0.0f);
    o.SetActive(false);
    Frame();
    EXPECT_EQ(Polygons().size(), 1u);
}

TEST_F(Solids, MeshLoadsFromSceneData) {
    ComponentRegistry registry;
    // Component types have to be in the registry before BuildScene meets their names in the data.
    RegisterRenderComponents(registry);
    RegisterBlendShapeComponents(registry);
    AssetLibrary lib(registry, "assets");
    lib.BuildScene(rt, R"({ "name": "Jelly", "objects": [ { "id": "j", "name": "Jelly", "components": [
        { "type": "BlendShapeMesh", "color": [0, 1, 0, 1],
          "shapes": [ { "name": "Wide", "weight": 50, "offsets": [[0,0,0],[2,0,0],[0,0,0],[2,0,0],
                                                                  [0,0,0],[2,0,0],[0,0,0],[2,0,0]] } ] } ] } ] })",
                   "jelly.json");
    BlendShapeMesh* mesh = rt.FindObject("Jelly")->GetComponent<BlendShapeMesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->ShapeWeight(0), 50.0f);
    EXPECT_EQ(mesh->points.size(), 8u) << "the unit cube unless the data gives points";
    Frame();
    auto faces = Polygons();
    ASSERT_EQ(faces.size(), 1u);
    // A weight of 50 moves the +x corners by 1, so loaded data gives the same 2 units as a mesh
    // built in code.
    EXPECT_NEAR(Width(*faces[0]), 2 * 48, 0.5f);
}
