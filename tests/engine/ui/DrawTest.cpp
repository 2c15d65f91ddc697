/*
 * Draws small element trees into a canvas that records its operations, then compares the recorded
 * kinds, rectangles, colours and text sizes with values worked out by hand. Elements are laid out
 * in reference pixels, while the recorded values are canvas pixels, usually half as large.
 * `ui.Draw` can be called directly, so most tests change a property and draw again without
 * stepping a frame. Tests that need a held button or the render step go through `rt.Step`.
 */
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace np;
using Kind = RecordingCanvas::Kind;

namespace {

struct UIDraw : ::testing::Test {
    Runtime rt;
    Input& input = rt.AddSystem<Input>();
    UISystem& ui = rt.AddSystem<UISystem>(rt);
    RecordingCanvas canvas{{540, 960}}; // half the reference screen: scale 0.5

    // A box in reference pixels, bottom-left corner at (x, y), inside `parent` (or the screen).
    SceneObject& Box(const std::string& name, float x, float y, float w, float h,
                     SceneObject* parent = nullptr) {
        SceneObject& o = rt.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        ScreenRect& r = o.AddComponent<ScreenRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {x, y};
        r.size = {w, h};
        return o;
    }
    // Starts a fresh recording and draws once, so results never mix with an earlier draw. The full
    // list stays in `canvas` afterwards and can still be read through `Ops()`. The result may be
    // empty, which is why many tests assert the size before indexing.
    std::vector<RecordingCanvas::Op> Drawn(Kind kind) {
        canvas.Reset();
        ui.Draw(canvas);
        std::vector<RecordingCanvas::Op> out;
        for (const auto& op : canvas.Ops())
            if (op.kind == kind) out.push_back(op);
        return out;
    }
};

} // namespace

// Parents draw before their children, and a whole root before the next one. The badge therefore
// comes after the label, and the hidden object leaves no operation at all.
TEST_F(UIDraw, ImagesAndLabelsDrawInHierarchyOrderAtTheLayoutScale) {
    SceneObject& panel = Box("panel", 0, 0, 1080, 1920);
    panel.AddComponent<UIImage>().color = Color(0, 0, 1);
    SceneObject& label = Box("label", 100, 200, 400, 100, &panel);
    TextLabel& text = label.AddComponent<TextLabel>();
    text.text = "Lvl 12";
    text.fontSize = 60;
    SceneObject& badge = Box("badge", 0, 0, 100, 100);
    badge.AddComponent<UIImage>().color = Color(1, 0, 0);
    Box("hidden", 0, 0, 100, 100).AddComponent<TextLabel>().text = "never";
    rt.FindObject("hidden")->SetActive(false);

    canvas.Reset();
    ui.Draw(canvas);
    std::vector<Kind> kinds;
    for (const auto& op : canvas.Ops()) kinds.push_back(op.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::FillRoundedRect, Kind::Text, Kind::FillRoundedRect}));
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"Lvl 12"}));

    const auto texts = Drawn(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // 60 reference pixels at the scale of 0.5.
    EXPECT_FLOAT_EQ(texts[0].style.size, 30);
    EXPECT_FLOAT_EQ(texts[0].points[0].x, 150);       // centre of 50..250
    EXPECT_EQ(canvas.Ops()[2].color, Color(1, 0, 0)); // the later root on top
}

// The bar is 800 x 0.5 = 400 canvas pixels wide, so a fill of 0.25 gives 100. Values written
// straight to the field may be out of range: 1.5 draws as full, and 0 or less draws nothing rather
// than an empty box.
TEST_F(UIDraw, FillAmountShowsTheImageFromItsLeftEdge) {
    UIImage& bar = Box("bar", 0, 0, 800, 40).AddComponent<UIImage>();
    struct Case {
        float fill;
        size_t drawn;
        float width;
    } cases[] = {{1, 1, 400}, {0.25f, 1, 100}, {0, 0, 0}, {1.5f, 1, 400}, {-1, 0, 0}};
    for (const Case& c : cases) {
        bar.fillAmount = c.fill;
        const auto ops = Drawn(Kind::FillRoundedRect);
        ASSERT_EQ(ops.size(), c.drawn) << c.fill;
        if (c.drawn) {
            EXPECT_FLOAT_EQ(ops[0].rect.x, 0) << c.fill;
            EXPECT_FLOAT_EQ(ops[0].rect.width, c.width) << c.fill;
        }
    }
    // The setter limits the stored value itself, unlike a direct write. 0.995 must survive as it
    // is and not be rounded up to full.
    bar.SetFillAmount(0.995f);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.995f);
    bar.SetFillAmount(2);
    EXPECT_FLOAT_EQ(bar.fillAmount, 1);
    // NaN compares false with everything, so it can slip through a plain range check; the setter
    // has to turn it into 0.
    bar.SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(bar.fillAmount, 0);
}

TEST_F(UIDraw, ASpriteIsCutToTheFillAndUnknownSpritesDrawAsBoxes) {
    UIImage& img = Box("img", 0, 0, 800, 40).AddComponent<UIImage>();
    img.sprite = {"bar"};
    img.fillAmount = 0.5f;
    std::vector<std::string> asked;
    // The drawer's return value says whether it drew the sprite. On false the image falls back to
    // its plain box.
    ui.SetSpriteDrawer([&](Canvas& c, std::string_view name, const Rect& r, Color tint, float) {
        asked.push_back(std::string(name));
        if (name != "bar") return false;
        c.FillCircle(r.Center(), 1, tint);
        return true;
    });
    canvas.Reset();
    ui.Draw(canvas);
    // The clip is half of the 400 pixel width, and the sprite is drawn between push and pop. The
    // circle is only a mark that shows when the drawer ran.
    ASSERT_EQ(canvas.Ops().size(), 3u);
    EXPECT_EQ(canvas.Ops()[0].kind, Kind::PushClip);
    EXPECT_FLOAT_EQ(canvas.Ops()[0].rect.width, 200);
    EXPECT_EQ(canvas.Ops()[1].kind, Kind::FillCircle);
    EXPECT_EQ(canvas.Ops()[2].kind, Kind::PopClip);

    img.sprite = {"missing"};
    img.fillAmount = 1;
    EXPECT_EQ(Drawn(Kind::FillRoundedRect).size(), 1u);
    // Two draws, two questions: the drawer is asked once per image and draw, also for a name it
    // does not know.
    EXPECT_EQ(asked, (std::vector<std::string>{"bar", "missing"}));
}

// The inner image gets 0.5 x 0.5 = 0.25. Its own group sits on the same object, so a group also
// reaches the graphics beside it, while the separate root keeps 1.
TEST_F(UIDraw, FadingGroupsMultiplyDownTheTree) {
    SceneObject& outer = Box("outer", 0, 0, 1080, 1920);
    FadingGroup& outerGroup = outer.AddComponent<FadingGroup>();
    outerGroup.alpha = 0.5f;
    SceneObject& inner = Box("inner", 0, 0, 500, 500, &outer);
    inner.AddComponent<FadingGroup>().alpha = 0.5f;
    inner.AddComponent<UIImage>();
    Box("beside", 0, 0, 10, 10).AddComponent<UIImage>();

    auto ops = Drawn(Kind::FillRoundedRect);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_FLOAT_EQ(ops[0].alpha, 0.25f);
    EXPECT_FLOAT_EQ(ops[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(ops[1].alpha, 1) << "a group reaches only what is beneath it";

    outerGroup.alpha = 0;
    // At alpha 0 the inner image is left out rather than drawn invisibly, so just the box beside
    // it remains.
    EXPECT_EQ(Drawn(Kind::FillRoundedRect).size(), 1u);
    outerGroup.SetEnabled(false); // a disabled group applies nothing
    ops = Drawn(Kind::FillRoundedRect);
    ASSERT_EQ(ops.size(), 2u);
    // With the outer group disabled, the inner group's 0.5 is all that is left.
    EXPECT_FLOAT_EQ(ops[0].alpha, 0.5f);
}

TEST_F(UIDraw, ButtonStateTintsTheGraphicsOnItsObject) {
    SceneObject& o = Box("button", 0, 0, 400, 200);
    // White, so that the recorded colours equal the tints themselves.
    o.AddComponent<UIImage>().color = Color(1, 1, 1, 1);
    Button& b = o.AddComponent<Button>();
    b.pressedTint = Color(0.5f, 0.5f, 0.5f, 1);
    b.disabledTint = Color(1, 1, 1, 0.5f);

    EXPECT_EQ(Drawn(Kind::FillRoundedRect)[0].color, Color(1, 1, 1, 1));
    input.SetPointerPosition({100, 100});
    input.SetButton(0, true);
    rt.Step(1 / 60.f);
    EXPECT_TRUE(ui.IsPressed(b));
    EXPECT_EQ(Drawn(Kind::FillRoundedRect)[0].color, Color(0.5f, 0.5f, 0.5f, 1));
    // The pointer is still down here, so this also shows that the disabled tint wins over the
    // pressed one.
    b.interactable = false;
    EXPECT_EQ(Drawn(Kind::FillRoundedRect)[0].color, Color(1, 1, 1, 0.5f));
}

// The second argument of `Step` asks for rendering. The first step must get through it without a
// canvas, and the second must draw the box exactly once.
TEST_F(UIDraw, TheRenderStepDrawsIntoTheCanvasItWasGiven) {
    Box("box", 0, 0, 10, 10).AddComponent<UIImage>();
    rt.Step(1 / 60.f, true);
    EXPECT_TRUE(canvas.Ops().empty()) << "no canvas set: nothing drawn";
    ui.SetCanvas(&canvas);
    rt.Step(1 / 60.f, true);
    EXPECT_EQ(canvas.Ops().size(), 1u);
}

// Image and label share one object and one stretched rectangle, yet use different areas. The image
// fills all 960 pixels, while the label is laid out in the 960 - 60 - 40 = 860 that remain. The
// insets count as canvas pixels and are not scaled.
TEST_F(UIDraw, AFullScreenBackdropReachesEveryEdgeWhileItsTextKeepsToTheSafeArea) {
    input.SetSafeArea({0, 0, 60, 40}); // a notch strip at the top, a home bar at the bottom
    SceneObject& panel = rt.CreateObject("pause panel");
    panel.AddComponent<ScreenRect>().Stretch();
    panel.AddComponent<UIImage>().color = Color(0, 0, 0, 0.5f);
    TextLabel& title = panel.AddComponent<TextLabel>();
    title.text = "Paused";
    title.fontSize = 60;

    const auto fills = Drawn(Kind::FillRoundedRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_FLOAT_EQ(fills[0].rect.y, 0);
    EXPECT_FLOAT_EQ(fills[0].rect.height, 960) << "the backdrop runs under both strips";
    const auto texts = Drawn(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The safe area runs from 40 to 900, its middle at 470; the baseline sits 0.35 of the size below it.
    const float size = 60 * 860.0f / 1920;
    // 60 x 860 / 1920 = 26.875, less than the 30 that the whole canvas would give.
    EXPECT_FLOAT_EQ(texts[0].style.size, size) << "the safe area's height decides the scale";
    EXPECT_FLOAT_EQ(texts[0].points[0].y, 470 - 0.35f * size);
}

TEST_F(UIDraw, AnElementsScaleGrowsItAndWhatIsBeneathAboutItsPivot) {
    // A 400 x 200 card centred at (540, 960), with a label filling it: at scale 0.5, 200 x 100 pixels.
    input.SetScreenSize({540, 960});
    SceneObject& card = Box("card", 340, 860, 400, 200);
    ScreenRect& r = *card.GetComponent<ScreenRect>();
    // With the pivot in the middle, `anchoredPosition` names the centre, so it has to be set
    // again: 340 + 200 = 540 and 860 + 100 = 960 leave the card where it was.
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {540, 960};
    card.AddComponent<UIImage>();
    SceneObject& text = rt.CreateObject("text", &card.GetTransform());
    text.AddComponent<ScreenRect>().Stretch();
    text.AddComponent<TextLabel>().text = "7";
    text.GetComponent<TextLabel>()->fontSize = 40;

    // 200 x 100 canvas pixels grow to 300 x 150 around the centre at (270, 480).
    card.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    auto boxes = Drawn(Kind::FillRoundedRect);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].rect.width, 300);
    EXPECT_FLOAT_EQ(boxes[0].rect.height, 150);
    EXPECT_FLOAT_EQ(boxes[0].rect.Center().x, 270) << "grown about its pivot, which stays put";
    EXPECT_FLOAT_EQ(boxes[0].rect.Center().y, 480);
    auto texts = Drawn(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0].style.size, 30) << "40 reference pixels at 0.5, grown by 1.5";
    EXPECT_FLOAT_EQ(texts[0].style.restSize, 20) << "the size it has at rest, where its layout puts it";
    card.GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_FLOAT_EQ(Drawn(Kind::Text)[0].style.restSize, 0) << "at rest: its size is its own";
    card.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    // x = 410 is past the resting edge at 370 but inside the grown one at 420, so the hit proves
    // that the scale was applied.
    EXPECT_TRUE(ui.IsOverUI({270 + 140, 480})) << "the hit area grows with it";

    // For a negative or NaN scale several outcomes are accepted: nothing drawn, no width, or the
    // resting width of 200. A negative or NaN width must not reach the canvas.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        card.GetTransform().SetLocalScale({bad, bad, 1});
        boxes = Drawn(Kind::FillRoundedRect);
        EXPECT_TRUE(boxes.empty() || boxes[0].rect.width == 0 || boxes[0].rect.width == 200) << bad;
    }
}

TEST_F(UIDraw, AHeldButtonIsDrawnSmallerWhileItsHitAreaStays) {
    SceneObject& o = Box("button", 100, 100, 400, 200); // 200 x 100 pixels at (50, 50)
    o.AddComponent<UIImage>();
    Button& b = o.AddComponent<Button>();
    // Makes screen and canvas pixels the same, so the pointer can be given in the coordinates of
    // the recorded boxes. (150, 100) is the button's centre.
    input.SetScreenSize({540, 960});
    input.SetPointerPosition({150, 100});
    input.SetButton(0, true);
    rt.Step(1 / 60.0f);
    ASSERT_TRUE(ui.IsPressed(b));
    auto boxes = Drawn(Kind::FillRoundedRect);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].rect.width, 200 * b.pressedScale);
    EXPECT_FLOAT_EQ(boxes[0].rect.Center().x, 150);
    // One pixel in from the resting corner at (50, 50): the hit test uses the resting rectangle,
    // not the one drawn while held.
    EXPECT_EQ(ui.ButtonAt({51, 51}), &b) << "a press near the edge does not slip off";
    // The pointer is still down, so the return to 200 comes from this flag and not from a release.
    b.interactable = false;
    EXPECT_FLOAT_EQ(Drawn(Kind::FillRoundedRect)[0].rect.width, 200)
        << "a button that cannot be pressed does not sink";
}

TEST_F(UIDraw, AnImageTurnsItsSprite) {
    UIImage& img = Box("rays", 0, 0, 200, 200).AddComponent<UIImage>();
    img.sprite = {"rays"};
    img.rotation = 30;
    // Starts at a value the image does not use, so the check also fails if the drawer is never
    // called.
    float asked = -1;
    ui.SetSpriteDrawer([&](Canvas&, std::string_view, const Rect&, Color, float angle) {
        asked = angle;
        return true;
    });
    canvas.Reset();
    ui.Draw(canvas);
    EXPECT_FLOAT_EQ(asked, 30);
}

// At about 17 pixels a letter, the 15 characters of "Add first, then" take some 255 of the 300
// pixels. All 24 would need about 408, so "multiply" moves to a second line.
TEST_F(UIDraw, AWrappingLabelBreaksAtSpacesIntoACentredBlock) {
    SceneObject& o = Box("caption", 0, 0, 600, 400); // 300 x 200 pixels
    TextLabel& label = o.AddComponent<TextLabel>();
    label.fontSize = 60; // 30 pixels: about 17 pixels a letter
    label.text = "Add first, then multiply";
    label.wrap = true;
    auto lines = Drawn(Kind::Text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Add first, then");
    EXPECT_EQ(lines[1].text, "multiply");
    EXPECT_GT(lines[0].points[0].y, lines[1].points[0].y) << "the first line on top";
    for (const auto& l : lines) EXPECT_LE(canvas.MeasureText(l.text, l.style).x, 300);
    // The two baselines average to the one a single centred line would have: 100 - 10.5 = 89.5.
    EXPECT_NEAR((lines[0].points[0].y + lines[1].points[0].y) / 2, 100 - 0.35f * 30, 0.01f) << "centred";

    // 31 letters need far more than 300 pixels, but with no space to break at, the word stays on
    // one line and runs over the width.
    label.text = "Unbreakablewordthatisfartoolong";
    lines = Drawn(Kind::Text);
    ASSERT_EQ(lines.size(), 1u) << "a word is never cut";
    // When wrapping, spaces at the ends are dropped and runs of them become one, so they add no
    // blank words or lines.
    label.text = "  two  spaces  ";
    lines = Drawn(Kind::Text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "two spaces");
    label.wrap = false;
    label.text = "Add first, then multiply";
    EXPECT_EQ(Drawn(Kind::Text).size(), 1u) << "without wrapping one line, whatever its width";
}
