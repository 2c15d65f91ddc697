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

TEST(UILayout, ScaleIsTheSmallerFactorOfTheReferenceScreen) {
    struct Case {
        Vec2 screen;
        float scale;
    } cases[] = {
        {{1080, 1920}, 1},
        {{540, 960}, 0.5f}, // the reference shape
        {{1080, 2400}, 1},
        {{720, 1600}, 2.0f / 3}, // taller phones: width decides
        {{1920, 1080}, 0.5625f}, // a landscape window: height decides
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
