/*
 * Draws small scenes through RenderSystem into a recording canvas and checks the calls that come
 * out: their positions in pixels, their order, and the object each is credited to. Board sets up
 * an orthographic camera over the origin and a screen size equal to the canvas; a test adds views,
 * calls Draw, then picks the recorded ops by kind. The perspective box tests build their own
 * runtime and camera instead. One further test loads sprite lists as text and checks how bad ones
 * are refused.
 */
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprites.h"
#include "engine/render/Views.h"

#include <gtest/gtest.h>

using namespace np;
using Kind = RecordingCanvas::Kind;

namespace {

// A camera 20 units above the board looking straight down: board x runs right, board z runs up.
struct Board : ::testing::Test {
    Runtime rt;
    RecordingCanvas canvas{{540, 960}};
    // With this camera a world point lands at x = 270 + 48 * world x and y = 480 + 48 * world z,
    // and its height does not move it. The pixel numbers in the Board tests follow from that.
    void SetUp() override {
        SceneObject& cam = rt.CreateObject("Main Camera");
        cam.tag = Camera::MAIN_TAG;
        cam.GetTransform().SetPosition({0, 20, 0});
        cam.GetTransform().SetEulerAngles({90, 0, 0});
        cam.AddComponent<Camera>().projection = CameraProjection::Orthographic;
        cam.GetComponent<Camera>()->orthographicSize = 10; // 960 px for 20 units: 48 px per unit
        // Must match the canvas size above, or the camera would project for a different screen
        // than the one drawn on.
        Camera::SetScreenSizeSource([](const Runtime&) { return Vec2(540, 960); });
    }
    // The source is static, so it has to be cleared for the tests that follow. GoogleTest runs
    // TearDown even after a failed ASSERT in the body.
    void TearDown() override { Camera::SetScreenSizeSource(nullptr); }
    void Draw() {
        // Without the reset, a test that draws twice would find the ops of both frames.
        canvas.Reset();
        RenderSystem::Of(rt).DrawFrame(canvas);
    }
    // The pointers lead into the canvas's own list, so they hold only until the next Draw; copy a
    // value that has to outlast it.
    std::vector<const RecordingCanvas::Op*> OpsOf(Kind kind) {
        std::vector<const RecordingCanvas::Op*> out;
        for (const auto& op : canvas.Ops())
            if (op.kind == kind) out.push_back(&op);
        return out;
    }
};

} // namespace

TEST_F(Board, PathPointsLandInScreenSpace) {
    auto& line = rt.CreateObject("line").AddComponent<PolylineView>();
    line.color = {1, 0.8f, 0, 1};
    line.width = 0.5f;
    line.SetPositionCount(2);
    line.SetPosition(0, {0, 0.1f, 0});
    line.SetPosition(1, {2, 0.1f, 5});
    Draw();
    auto lines = OpsOf(Kind::StrokePolyline);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->points.size(), 2u);
    EXPECT_NEAR(lines[0]->points[0].x, 270, 0.5f);
    EXPECT_NEAR(lines[0]->points[0].y, 480, 0.5f);
    EXPECT_NEAR(lines[0]->points[1].x, 270 + 2 * 48, 0.5f);
    EXPECT_NEAR(lines[0]->points[1].y, 480 + 5 * 48, 0.5f);
    EXPECT_NEAR(lines[0]->width, 24, 0.5f);
    EXPECT_EQ(OpsOf(Kind::Clear).size(), 1u);
}

TEST_F(Board, LabelsShowTheirTextAndInactiveObjectsDrawNothing) {
    SceneObject& mover = rt.CreateObject("mover");
    mover.GetTransform().SetPosition({1, 0.1f, 0});
    auto& label = mover.AddComponent<TextView>();
    label.text = "12";
    SceneObject& hidden = rt.CreateObject("hidden");
    hidden.AddComponent<TextView>().text = "secret";
    hidden.SetActive(false);
    auto& disabled = rt.CreateObject("off").AddComponent<TextView>();
    disabled.text = "off";
    disabled.SetEnabled(false);
    Draw();
    EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"12"});
    EXPECT_NEAR(OpsOf(Kind::Text)[0]->points[0].x, 270 + 48, 0.5f);
    // Nothing but the field changes between the two frames, so the text has to be read anew at
    // each draw.
    label.text = "13";
    Draw();
    EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"13"});
}

// A label scaled (a number that hops, a gate that swells) is drawn at its scaled size, on its way back
// to its size at scale 1, also when it is narrowed to fit its width; unscaled, its size is its own.
TEST_F(Board, AScaledLabelIsOnItsWayBackToItsSizeAtScaleOne) {
    SceneObject& mover = rt.CreateObject("mover");
    auto& label = mover.AddComponent<TextView>();
    label.text = "12";
    label.fontSize = 0.5f; // 24 px at 48 px per unit
    struct Case {
        // A maxWidth of 0 sets no limit, and a rest of 0 means the label is not scaled. At scale
        // 1.5 the 24 px label is drawn at 36 with a rest size of 24; at 0.8 it is drawn at 19.2
        // with the same rest size.
        float scale, maxWidth, size, rest;
    };
    for (const Case& c : {Case{1, 0, 24, 0}, Case{1.5f, 0, 36, 24}, Case{0.8f, 0, 19.2f, 24}}) {
        mover.GetTransform().SetLocalScale(Vec3(c.scale));
        label.maxWidth = c.maxWidth;
        Draw();
        ASSERT_EQ(OpsOf(Kind::Text).size(), 1u);
        EXPECT_NEAR(OpsOf(Kind::Text)[0]->style.size, c.size, 1e-3f) << c.scale;
        EXPECT_NEAR(OpsOf(Kind::Text)[0]->style.restSize, c.rest, 1e-3f) << c.scale;
    }
    label.maxWidth = 0.1f; // far narrower than "12": both sizes shrink alike
    mover.GetTransform().SetLocalScale(Vec3(1.5f));
    Draw();
    const TextStyle& fitted = OpsOf(Kind::Text)[0]->style;
    EXPECT_LT(fitted.size, 36);
    // Fitting must keep the ratio between the two sizes at the scale of 1.5, or the label would
    // settle at a size that does not fit.
    EXPECT_NEAR(fitted.restSize * 1.5f, fitted.size, 1e-3f);
}

TEST_F(Board, SortingOrderThenFarToNear) {
    auto make = [&](const char* name, float height, int order) {
        SceneObject& o = rt.CreateObject(name);
        o.GetTransform().SetPosition({0, height, 0});
        auto& t = o.AddComponent<TextView>();
        t.text = name;
        t.sortingOrder = order;
    };
    // The camera is at height 20, so "near" is 15 units away and "far" 20. "near" is made first,
    // so creation order alone would give the wrong result, and "ui-ish" comes last by its order
    // although it is as distant as "far".
    make("near", 5, 0);
    make("far", 0, 0);
    make("ui-ish", 0, 20);
    Draw();
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"far", "near", "ui-ish"}));
}

// Renderers of one sorting order and depth draw in the order they were enabled: one switched off and on
// again goes last, and the others keep their order however many leave.
TEST_F(Board, RenderersLeavingAndComingBackKeepEnableOrder) {
    // All five stay at the origin with the same sorting order, which leaves the enable order as
    // the only thing that can decide.
    std::vector<TextView*> views;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        auto& t = rt.CreateObject(name).AddComponent<TextView>();
        t.text = name;
        views.push_back(&t);
    }
    views[1]->SetEnabled(false);
    views[3]->Object().SetActive(false);
    views[0]->SetEnabled(false);
    Draw();
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"c", "e"}));
    // Coming back as b, a, d puts them behind e in that order, not in their old alphabetical
    // places. Enabling the component and activating its object count alike.
    views[1]->SetEnabled(true);
    views[0]->SetEnabled(true);
    views[3]->Object().SetActive(true);
    views[2]->SetEnabled(false);
    Draw();
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"e", "b", "a", "d"}));
    rt.Destroy(views[4]->Object());
    // The step completes the destruction; views[4] must not be used after it.
    rt.Step(1 / 60.f);
    Draw();
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"b", "a", "d"}));
}

TEST_F(Board, BoxesShowOnlyTheirFacesTowardTheCamera) {
    rt.CreateObject("wall").AddComponent<BoxView>().size = {4, 1, 1};
    Draw();
    auto faces = OpsOf(Kind::FillPolygon);
    ASSERT_EQ(faces.size(), 1u) << "straight down, only the top shows";
    float minX = 1e9f, maxX = -1e9f;
    for (Vec2 p : faces[0]->points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_NEAR(maxX - minX, 4 * 48, 0.5f);
}

TEST_F(Board, SpritesUseTheLibraryAndFallBackWhenUnknown) {
    // The library is shared beyond this test and "disc" is not removed again, so other tests
    // should not rely on that name being unknown.
    SpriteLibrary::Shared().Add("disc", SpriteDef{SpriteShape::Circle, {0, 0, 1, 1}, Color::Clear(), 0, {}});
    auto& s = rt.CreateObject("pad").AddComponent<SpriteView>();
    s.sprite = {"disc"};
    s.size = {2, 2};
    auto& unknown = rt.CreateObject("mystery").AddComponent<SpriteView>();
    unknown.sprite = {"no-such-sprite"};
    Draw();
    auto circles = OpsOf(Kind::FillCircle);
    ASSERT_EQ(circles.size(), 1u);
    // Two units across are 96 px, so the radius is 48.
    EXPECT_NEAR(circles[0]->radius, 48, 0.5f);
    EXPECT_EQ(OpsOf(Kind::FillRoundedRect).size(), 1u);
}

TEST_F(Board, BurstsFadeAndEnd) {
    auto& burst = rt.CreateObject("burst").AddComponent<ParticleBurst>();
    burst.count = 5;
    burst.lifetime = 0.5f;
    burst.Play();
    EXPECT_TRUE(burst.IsPlaying());
    // Half of the lifetime has passed, so the dots must have lost a good part of their alpha. The
    // 20 steps further down add a whole second, well past the end.
    rt.Step(0.25f);
    Draw();
    auto dots = OpsOf(Kind::FillCircle);
    ASSERT_EQ(dots.size(), 5u);
    EXPECT_LT(dots[0]->color.a, 0.6f);
    for (int i = 0; i < 20; ++i) rt.Step(0.05f);
    EXPECT_FALSE(burst.IsPlaying());
}

TEST(Sprites, RefusesBadListsNamingTheSprite) {
    struct Case {
        // Only a fragment of the error is compared, enough to show that the message names the
        // sprite, field or cause.
        const char* text;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"sprites": {"a": {"shape": "circle", "fill": [1e999, 0, 0]}}})", "not valid JSON"},
        {R"({"sprites": {"a": {"shape": "blob"}}})", "sprite \"a\": unknown shape \"blob\""},
        {R"({"sprites": {"a": {"shape": "circle", "fill": [2, 0, 0]}}})", "\"fill\""},
        {R"({"sprites": {"a": {"shape": "circle", "fill": "#12"}}})", "\"fill\""},
        {R"({"sprites": {"a": {"png": "../../etc/passwd"}}})", "inside the assets folder"},
        {R"({"sprites": {"a": {"png": "hand.png"}}})", "could not be read"},
        {R"({"sprites": {"a": {"shape": "circle", "glow": 1}}})", "unknown field \"glow\""},
    };
    for (const Case& c : cases) {
        SpriteLibrary lib;
        try {
            // The image reader returns an empty image for every path. "hand.png" therefore passes
            // the folder check and fails on reading, while the path with ".." is already refused
            // for leaving the folder.
            lib.Load(c.text, "sprites.json", "assets", [](const std::string&) { return Image{}; });
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(lib.Count(), 0u) << "a refused list adds nothing";
    }
    SpriteLibrary lib;
    lib.Load(R"({"sprites": {"coin": {"shape": "coin", "fill": "#f5c542"}, "p": {"shape": "ring"}}})",
             "s.json", ".", {});
    ASSERT_TRUE(lib.Has("coin"));
    EXPECT_NEAR(lib.Find("coin")->fill.r, 0xf5 / 255.0f, 1e-4f);
}

TEST(BoxViewPerspective, ShowsTheFacesTurnedTowardTheCamera) {
    Runtime rt;
    Camera::SetScreenSizeSource([](const Runtime&) { return Vec2(540, 960); });
    SceneObject& cam = rt.CreateObject("Main Camera");
    cam.tag = Camera::MAIN_TAG;
    cam.GetTransform().SetPosition({0, 10, -10}); // above and in front: sees the top and the near side
    cam.GetTransform().SetEulerAngles({45, 0, 0});
    cam.AddComponent<Camera>();
    rt.CreateObject("wall").AddComponent<BoxView>().color = {0.5f, 0.5f, 0.5f, 1};
    RecordingCanvas canvas{{540, 960}};
    RenderSystem::Of(rt).DrawFrame(canvas);
    std::vector<float> faceY;
    for (const auto& op : canvas.Ops())
        if (op.kind == RecordingCanvas::Kind::FillPolygon) {
            float y = 0;
            for (Vec2 p : op.points) y += p.y / float(op.points.size());
            faceY.push_back(y);
        }
    // The camera is at x = 0, between the planes of the left and right sides, so those two face
    // away from it as well.
    ASSERT_EQ(faceY.size(), 2u) << "the top and the front, never the back or the bottom";
    Camera::SetScreenSizeSource(nullptr);
}

TEST_F(Board, EachCallNamesTheObjectThatDrewIt) {
    SceneObject& pad = rt.CreateObject("pad");
    pad.AddComponent<SpriteView>();
    SceneObject& label = rt.CreateObject("label");
    label.AddComponent<TextView>().text = "7";
    // Overlays are drawn within the same DrawFrame but belong to no object, so the source left by
    // the last renderer must not stick to them.
    RenderSystem::Of(rt).AddOverlay([](Canvas& c) { c.FillCircle({10, 10}, 5, Color::White()); });
    Draw();
    ASSERT_EQ(OpsOf(Kind::Text).size(), 1u);
    EXPECT_EQ(OpsOf(Kind::Text)[0]->source, &label);
    ASSERT_FALSE(OpsOf(Kind::FillRoundedRect).empty());
    for (const auto* op : OpsOf(Kind::FillRoundedRect)) EXPECT_EQ(op->source, &pad);
    ASSERT_EQ(OpsOf(Kind::FillCircle).size(), 1u);
    EXPECT_EQ(OpsOf(Kind::FillCircle)[0]->source, nullptr) << "an overlay draws as no object";
    EXPECT_EQ(OpsOf(Kind::Clear)[0]->source, nullptr);
}

// A road box that runs from behind the camera to far ahead: its top is cut at the near plane, so it
// lies below the horizon and reaches the bottom of the view; projected whole, its corners behind the
// camera would flip above the horizon and the face would cover the view.
TEST(BoxViewPerspective, AFacePartlyBehindTheCameraIsClippedAtTheNearPlane) {
    Runtime rt;
    Camera::SetScreenSizeSource([](const Runtime&) { return Vec2(540, 960); });
    SceneObject& cam = rt.CreateObject("Main Camera");
    cam.tag = Camera::MAIN_TAG;
    cam.GetTransform().SetPosition({0, 1, 0}); // looking along +z: the horizon is the middle row
    cam.AddComponent<Camera>();
    BoxView& road = rt.CreateObject("road").AddComponent<BoxView>();
    road.size = {4, 1, 20};
    road.center = {0, -0.5f, 6}; // z from -4 to 16; its top at y = 0
    RecordingCanvas canvas{{540, 960}};
    RenderSystem::Of(rt).DrawFrame(canvas);
    int faces = 0;
    for (const auto& op : canvas.Ops())
        if (op.kind == RecordingCanvas::Kind::FillPolygon) {
            ++faces;
            float lowest = 960;
            for (Vec2 p : op.points) {
                // Canvas y grows upward, so below the horizon means less than 480. The far edge,
                // 16 units ahead and 1 below the eye, comes to about 480 - 831 / 16 = 428.
                EXPECT_LT(p.y, 480) << "above the horizon";
                lowest = std::min(lowest, p.y);
            }
            EXPECT_LT(lowest, 0) << "the cut edge lies below the view";
        }
    // The eye is above the box's bottom and between its sides, the far end faces away, and the
    // near end lies behind the camera.
    EXPECT_EQ(faces, 1) << "only the top faces the camera";
    Camera::SetScreenSizeSource(nullptr);
}

TEST_F(Board, TheBackdropFillsTheScreenBehindEverything) {
    rt.CreateObject("pad").AddComponent<SpriteView>();
    BackdropView& back = rt.CreateObject("backdrop").AddComponent<BackdropView>();
    Draw();
    std::vector<const RecordingCanvas::Op*> drawn;
    // The clear comes before any view, so it is left out to find the first call made by an object.
    for (const auto& op : canvas.Ops())
        if (op.kind != Kind::Clear) drawn.push_back(&op);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0]->kind, Kind::FillGradient);
    EXPECT_EQ(drawn[0]->source, &back.Object()) << "drawn first although made last";
    EXPECT_FLOAT_EQ(drawn[0]->rect.width, 540);
    EXPECT_FLOAT_EQ(drawn[0]->rect.height, 960);
    EXPECT_EQ(drawn[0]->color, back.bottom);
    EXPECT_EQ(drawn[0]->top, back.top);
}

TEST_F(Board, LabelsCanShowRealArithmeticSignsAndShrinkToTheirWidth) {
    TextView& label = rt.CreateObject("label").AddComponent<TextView>();
    struct Case {
        // In these cases a sign is replaced only in the run that opens the text and leads to a
        // digit: "x-2" changes both signs, while "box2", "Lvl-2" and a lone "x" stay as they are.
        // The expected strings are split so that the digit is not read as part of the hex escape.
        const char* text;
        const char* shown;
    } cases[] = {
        {"x2", "\xc3\x97"
               "2"},
        {"-3", "\xe2\x88\x92"
               "3"},
        {"+-3", "+\xe2\x88\x92"
                "3"},
        {"x-2", "\xc3\x97\xe2\x88\x92"
                "2"},
        {"\xc3\xb7"
         "2",
         "\xc3\xb7"
         "2"},
        {"box2", "box2"},
        {"Lvl-2", "Lvl-2"},
        {"x", "x"},
        {"TAKE 3 - 4", "TAKE 3 - 4"},
        {"", ""},
    };
    label.mathSigns = true;
    for (const Case& c : cases) {
        label.text = c.text;
        EXPECT_EQ(label.ShownText(), c.shown) << c.text;
    }
    label.mathSigns = false;
    label.text = "x2";
    EXPECT_EQ(label.ShownText(), "x2") << "off unless asked for";

    label.text = "-12345";
    label.fontSize = 1;
    Draw();
    // Copied as a number because the next Draw replaces the recorded ops.
    const float wide = OpsOf(Kind::Text).at(0)->style.size;
    label.maxWidth = 1; // 48 pixels
    Draw();
    const auto* text = OpsOf(Kind::Text).at(0);
    EXPECT_LT(text->style.size, wide);
    // Each advance is rounded to a whole pixel, so the six characters are allowed one pixel each
    // beyond the 48.
    EXPECT_LE(canvas.MeasureText(text->text, text->style).x, 48 + 6);
}
