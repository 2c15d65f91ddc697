#include "engine/core/Runtime.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <limits>

using namespace np;

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

} // namespace

TEST(UILayout, ScaleIsTheSmallerFactorOfTheReferenceScreenUprightOrTurned) {
    struct Case {
        Vec2 screen;
        float scale;
    } cases[] = {
        {{1080, 1920}, 1},
        {{540, 960}, 0.5f}, // the reference shape
        {{1080, 2400}, 1},
        {{720, 1600}, 2.0f / 3}, // taller phones: width decides
        {{1920, 1080}, 1},       // turned on its side: the same size as upright
        {{844, 390}, 390 / 1080.0f},
        {{2400, 1080}, 1},
        {{0, 0}, 0},
        {{-10, 100}, 0},
        {{std::numeric_limits<float>::quiet_NaN(), 1920}, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(UISystem::LayoutScale(c.screen), c.scale) << c.screen.x << "x" << c.screen.y;
}

TEST(UILayout, AnchorsPivotPositionAndSizePlaceTheElement) {
    Runtime rt;
    ScreenRect& r = rt.CreateObject("e").AddComponent<ScreenRect>();
    const Rect parent{100, 200, 400, 800};

    // Pinned to the middle, centred: a 100 x 50 box around the parent's centre, at half scale.
    r.size = {200, 100};
    ExpectRect(r.Place(parent, 0.5f), 250, 575, 100, 50);

    // Pinned to the top-left corner with the pivot there too, then moved right and down.
    r.anchorMin = r.anchorMax = {0, 1};
    r.pivot = {0, 1};
    r.anchoredPosition = {20, -40};
    ExpectRect(r.Place(parent, 1), 120, 860, 200, 100);

    // Stretched across the parent with a 10-pixel inset on each side.
    r.Stretch();
    r.size = {-20, -20};
    r.pivot = {0.5f, 0.5f};
    ExpectRect(r.Place(parent, 1), 110, 210, 380, 780);
    // With the pivot at the top-left the inset is taken from the right and bottom only.
    r.pivot = {0, 1};
    ExpectRect(r.Place(parent, 1), 100, 220, 380, 780);

    // An inset larger than the parent leaves nothing rather than a negative size.
    r.size = {-1000, -1000};
    const Rect none = r.Place(parent, 1);
    EXPECT_FLOAT_EQ(none.width, 0);
    EXPECT_FLOAT_EQ(none.height, 0);
}

TEST(UILayout, ChildrenAreLaidOutInTheirParentAndPlainObjectsPassTheRectOn) {
    Runtime rt;
    SceneObject& panel = rt.CreateObject("panel");
    ScreenRect& pr = panel.AddComponent<ScreenRect>();
    pr.anchorMin = pr.anchorMax = pr.pivot = {0, 0};
    pr.size = {400, 200};
    SceneObject& group = rt.CreateObject("group", &panel.GetTransform()); // no rect of its own
    SceneObject& child = rt.CreateObject("child", &group.GetTransform());
    ScreenRect& cr = child.AddComponent<ScreenRect>();
    cr.anchorMin = cr.anchorMax = cr.pivot = {1, 1};
    cr.size = {100, 50};

    ExpectRect(UISystem::LayoutOf(group, {540, 960}), 0, 0, 200, 100);
    ExpectRect(UISystem::LayoutOf(child, {540, 960}), 150, 75, 50, 25);
    ExpectRect(UISystem::LayoutOf(child, {1080, 1920}), 300, 150, 100, 50);
}

TEST(UILayout, TheSafeAreaIsTheScreenLessItsInsetsAndBadInsetsCountAsNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        SafeAreaInsets insets;
        Rect safe;
    } cases[] = {
        {"none", {}, {0, 0, 540, 960}},
        {"a notch and a home bar", {0, 0, 44, 34}, {0, 34, 540, 882}},
        {"turned: the notch at the left", {44, 20, 0, 21}, {44, 21, 476, 939}},
        {"negative and NaN", {-10, nan, -5, nan}, {0, 0, 540, 960}},
        {"wider than the screen", {400, 400, 0, 0}, {400, 0, 0, 960}},
        {"taller than the screen", {0, 0, 2000, 2000}, {0, 960, 540, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = UISystem::SafeRect({540, 960}, c.insets);
        ExpectRect(r, c.safe.x, c.safe.y, c.safe.width, c.safe.height);
    }
}

TEST(UILayout, RootsKeepToTheSafeAreaWhileAFullScreenPanelCoversTheWholeScreen) {
    // A 1170 x 2532 phone with a notch strip of 141 and a home-bar strip of 102 pixels: the safe area
    // is 1170 x 2289, so the width decides the scale (1170 / 1080).
    const Vec2 screen{1170, 2532};
    const SafeAreaInsets insets{0, 0, 141, 102};
    const float scale = 1170.0f / 1080;
    Runtime rt;
    SceneObject& panel = rt.CreateObject("panel");
    panel.AddComponent<ScreenRect>().Stretch();
    SceneObject& corner = rt.CreateObject("corner", &panel.GetTransform());
    ScreenRect& cr = corner.AddComponent<ScreenRect>();
    cr.anchorMin = cr.anchorMax = cr.pivot = {0, 1};
    cr.anchoredPosition = {30, -30};
    cr.size = {120, 120};
    SceneObject& label = rt.CreateObject("label", &corner.GetTransform());
    label.AddComponent<ScreenRect>().Stretch();
    SceneObject& footer = rt.CreateObject("footer");
    ScreenRect& fr = footer.AddComponent<ScreenRect>();
    fr.anchorMin = {0, 0};
    fr.anchorMax = {1, 0};
    fr.pivot = {0.5f, 0};
    fr.size = {0, 100};

    ExpectRect(UISystem::CoverOf(panel, screen, insets), 0, 0, 1170, 2532);
    ExpectRect(UISystem::LayoutOf(panel, screen, insets), 0, 102, 1170, 2289);
    const float top = 2532 - 141 - 30 * scale;
    ExpectRect(UISystem::LayoutOf(corner, screen, insets), 30 * scale, top - 120 * scale, 120 * scale,
               120 * scale);
    // Covering a parent that is not full-screen covers just that parent.
    ExpectRect(UISystem::CoverOf(label, screen, insets), 30 * scale, top - 120 * scale, 120 * scale,
               120 * scale);
    // A bar stretched along the bottom sits on the home bar's strip, not under it, and covers no more.
    ExpectRect(UISystem::LayoutOf(footer, screen, insets), 0, 102, 1170, 100 * scale);
    ExpectRect(UISystem::CoverOf(footer, screen, insets), 0, 102, 1170, 100 * scale);
    // No insets: the layout of before, the whole screen.
    ExpectRect(UISystem::LayoutOf(panel, screen), 0, 0, 1170, 2532);
}

TEST(UILayout, AScreenWiderThanTallUsesTheWidePlacementWhereThereIsOne) {
    Runtime rt;
    SceneObject& caption = rt.CreateObject("caption");
    ScreenRect& r = caption.AddComponent<ScreenRect>();
    r.anchorMin = r.anchorMax = {0.5f, 0};
    r.pivot = {0.5f, 0};
    r.anchoredPosition = {0, 40};
    r.size = {800, 100};
    r.hasWide = true;
    r.wide.anchorMin = r.wide.anchorMax = r.wide.pivot = {0, 0.5f};
    r.wide.anchoredPosition = {30, 0};
    r.wide.size = {600, 100};
    ExpectRect(UISystem::LayoutOf(caption, {1080, 1920}), 140, 40, 800, 100); // upright: under the middle
    ExpectRect(UISystem::LayoutOf(caption, {1920, 1080}), 30, 490, 600, 100); // turned: at the left edge
    r.hasWide = false;
    ExpectRect(UISystem::LayoutOf(caption, {1920, 1080}), 560, 40, 800, 100); // one placement for both
}
