#include "engine/render/DisplayList.h"
#include "engine/render/FramePainter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace np;

namespace {

Image g_picture{2, 2, std::vector<uint8_t>(16, 200)};
// Stands for the scene object that draws (only its address is kept).
const SceneObject* const g_drawer = reinterpret_cast<const SceneObject*>(&g_picture);

// One of every call, scopes nested, a closed line among them.
void EveryCall(Canvas& c) {
    c.Clear({0.9f, 0.9f, 0.9f, 1});
    c.FillPolygon({{10, 10}, {40, 10}, {25, 40}}, {1, 0, 0, 1});
    c.PushAlpha(0.5f);
    c.StrokePolyline({{50, 50}, {80, 50}, {80, 90}}, 6, {0, 1, 0, 1}, true);
    c.PushClip({0, 0, 40, 60});
    c.FillCircle({30, 30}, 12, {0, 0, 1, 1});
    c.StrokeCircle({30, 30}, 15, 3, {0, 0, 0, 1});
    c.PopClip();
    c.PopAlpha();
    c.SetSource(g_drawer);
    c.FillRoundedRect({5, 60, 40, 20}, 5, {1, 1, 0, 1});
    c.StrokeRoundedRect({5, 60, 40, 20}, 5, 2, {0, 0, 0, 1});
    c.SetSource(nullptr);
    TextStyle style;
    style.size = 20;
    style.outline = {0, 0, 0, 0.4f};
    style.outlineWidth = 2;
    c.DrawText("x3", {50, 20}, style);
    c.DrawImage(g_picture, {70, 5, 20, 20});
}

std::vector<RecordingCanvas::Op> Recorded(const std::function<void(Canvas&)>& draw) {
    RecordingCanvas r({100, 100});
    draw(r);
    return r.Ops();
}

bool SameOps(const std::vector<RecordingCanvas::Op>& a, const std::vector<RecordingCanvas::Op>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto &x = a[i], &y = b[i];
        if (x.kind != y.kind || x.points != y.points || x.radius != y.radius || x.width != y.width ||
            x.color.r != y.color.r || x.color.a != y.color.a || x.alpha != y.alpha || x.text != y.text ||
            x.rect.x != y.rect.x || x.rect.width != y.rect.width || x.source != y.source)
            return false;
    }
    return true;
}

// A list recorded from `draw` on a 100 x 100 canvas that measures text as the recording canvas does.
struct Frame {
    RecordingCanvas measure{{100, 100}};
    DisplayList list;
    explicit Frame(const std::function<void(Canvas&)>& draw) {
        list.Begin(measure);
        draw(list);
    }
};

bool Covers(const std::vector<PixelRect>& areas, const PixelRect& r) {
    for (const PixelRect& a : areas)
        if (a.x0 <= r.x0 && a.y0 <= r.y0 && a.x1 >= r.x1 && a.y1 >= r.y1) return true;
    return false;
}

} // namespace

TEST(DisplayList, ReplayMakesTheCallsTheFrameMade) {
    Frame f(EveryCall);
    EXPECT_TRUE(SameOps(Recorded([&](Canvas& c) { f.list.Replay(c); }), Recorded(EveryCall)));
    // Clipped to an area that nothing but the clear and the scopes reach, only those are made.
    auto clipped = Recorded([&](Canvas& c) { f.list.Replay(c, {{95, 95, 100, 100}}); });
    std::vector<RecordingCanvas::Kind> kinds;
    for (const auto& op : clipped) kinds.push_back(op.kind);
    using K = RecordingCanvas::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::PushClip, K::Clear, K::PushClip, K::PopClip, K::PopClip}));
}

TEST(DisplayList, BoundsHoldWhatEachCallReachesAndScopesHoldTheirInsides) {
    Frame f(EveryCall);
    const DisplayList& l = f.list;
    ASSERT_EQ(l.OpCount(), 13u);
    EXPECT_EQ(l.Bounds(0), (PixelRect{0, 0, 100, 100})) << "a clear reaches everything";
    EXPECT_TRUE(Covers({l.Bounds(1)}, {10, 10, 40, 40}));
    EXPECT_TRUE(Covers({l.Bounds(3)}, {47, 47, 83, 93})) << "a stroke reaches half its width past its points";
    // The circles are cut to the clip they are drawn in; the clip and the alpha hold them.
    EXPECT_EQ(l.Bounds(5).x1, 40);
    EXPECT_TRUE(Covers({l.Bounds(4)}, l.Bounds(5)));
    EXPECT_TRUE(Covers({l.Bounds(2)}, l.Bounds(3)));
    EXPECT_TRUE(Covers({l.Bounds(2)}, l.Bounds(6)));
    // Centred on its anchor, as wide as the measure says (0.55 of the size a letter here).
    EXPECT_TRUE(Covers({l.Bounds(11)}, {50 - 11, 20, 50 + 11, 40}));
    EXPECT_TRUE(Covers({l.Bounds(12)}, {70, 5, 90, 25}));

    // Points that are not finite reach anywhere.
    Frame bad([](Canvas& c) { c.FillPolygon({{0, 0}, {NAN, 4}, {4, 4}}, {1, 0, 0, 1}); });
    EXPECT_EQ(bad.list.Bounds(0), (PixelRect{0, 0, 100, 100}));
}

TEST(DisplayList, ChangesMarkOnlyWhatDrawsDifferently) {
    auto circleAt = [](float x, float alpha, bool extra) {
        return [=](Canvas& c) {
            c.Clear(Color::White());
            c.FillRoundedRect({0, 0, 20, 20}, 2, {1, 0, 0, 1});
            c.PushAlpha(alpha);
            c.FillCircle({x, 50}, 5, {0, 0, 1, 1});
            c.PopAlpha();
            if (extra) c.FillCircle({80, 80}, 3, {0, 1, 0, 1});
            c.FillRoundedRect({80, 0, 20, 20}, 2, {1, 0, 0, 1});
        };
    };
    Frame a(circleAt(30, 1, false));
    EXPECT_TRUE(DisplayList::Changes(a.list, Frame(circleAt(30, 1, false)).list).empty());

    // Moved: where it was and where it is, nothing else.
    auto moved = DisplayList::Changes(a.list, Frame(circleAt(60, 1, false)).list);
    EXPECT_TRUE(Covers(moved, {25, 45, 35, 55}));
    EXPECT_TRUE(Covers(moved, {55, 45, 65, 55}));
    for (const PixelRect& r : moved) EXPECT_FALSE(r.Intersects({0, 0, 20, 20}));

    // A fading scope marks what it holds.
    auto faded = DisplayList::Changes(a.list, Frame(circleAt(30, 0.5f, false)).list);
    EXPECT_TRUE(Covers(faded, {25, 45, 35, 55}));

    // A call drawn in addition marks itself only.
    auto added = DisplayList::Changes(a.list, Frame(circleAt(30, 1, true)).list);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(Covers(added, {77, 77, 83, 83}));
    EXPECT_FALSE(added[0].Intersects({25, 45, 35, 55}));

    // A line that grew marks its new part, from its old end on.
    auto line = [](int points) {
        return [=](Canvas& c) {
            std::vector<Vec2> p;
            for (int k = 0; k < points; ++k) p.push_back({10 + 10 * float(k), 50});
            c.StrokePolyline(p, 4, {0, 0, 0, 1});
        };
    };
    auto grown = DisplayList::Changes(Frame(line(3)).list, Frame(line(5)).list);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_TRUE(Covers(grown, {28, 48, 52, 52}));
    EXPECT_GT(grown[0].x0, 20) << "the part drawn before is not marked";
    // One that shrank (a path started again) marks all it was.
    EXPECT_TRUE(Covers(DisplayList::Changes(Frame(line(5)).list, Frame(line(3)).list), {8, 48, 52, 52}));

    // A scope that comes or goes changes what everything after it draws: all of it.
    Frame scoped([](Canvas& c) {
        c.Clear(Color::White());
        c.PushAlpha(0.5f);
        c.FillCircle({30, 50}, 5, {0, 0, 1, 1});
        c.FillCircle({60, 50}, 5, {0, 0, 1, 1});
        c.PopAlpha();
    });
    Frame unscoped([](Canvas& c) {
        c.Clear(Color::White());
        c.FillCircle({30, 50}, 5, {0, 0, 1, 1});
        c.FillCircle({60, 50}, 5, {0, 0, 1, 1});
    });
    EXPECT_EQ(DisplayList::Changes(scoped.list, unscoped.list), (std::vector<PixelRect>{{0, 0, 100, 100}}));

    // Another canvas size: everything.
    RecordingCanvas wide({200, 100});
    DisplayList other;
    other.Begin(wide);
    circleAt(30, 1, false)(other);
    EXPECT_EQ(DisplayList::Changes(a.list, other), (std::vector<PixelRect>{{0, 0, 200, 100}}));
}

TEST(DisplayList, MergeAreasJoinsThoseThatMeet) {
    struct Case {
        std::vector<PixelRect> in;
        std::vector<PixelRect> out;
    } cases[] = {
        {{}, {}},
        {{{0, 0, 10, 10}, {20, 20, 30, 30}}, {{0, 0, 10, 10}, {20, 20, 30, 30}}},
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},                  // touching
        {{{0, 0, 10, 10}, {5, 5, 15, 15}, {14, 14, 30, 30}}, {{0, 0, 30, 30}}}, // a chain
    };
    for (const Case& c : cases) EXPECT_EQ(MergeAreas(c.in), c.out);
}

TEST(DisplayList, AGradientIsReplayedWithBothItsColoursAndComparedByThem) {
    auto shaded = [](Color top) {
        return [top](Canvas& c) {
            c.Clear(Color::White());
            c.FillGradient({10, 10, 30, 30}, 6, {0, 0, 0, 1}, top);
        };
    };
    Frame f(shaded({1, 0, 0, 1}));
    const auto replayed = Recorded([&](Canvas& c) { f.list.Replay(c); });
    ASSERT_EQ(replayed.size(), 2u);
    EXPECT_EQ(replayed[1].kind, RecordingCanvas::Kind::FillGradient);
    EXPECT_EQ(replayed[1].color, Color(0, 0, 0, 1));
    EXPECT_EQ(replayed[1].top, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(replayed[1].radius, 6);
    EXPECT_TRUE(Covers({f.list.Bounds(1)}, {10, 10, 40, 40}));

    Frame same(shaded({1, 0, 0, 1})), other(shaded({0, 1, 0, 1}));
    EXPECT_TRUE(DisplayList::Changes(f.list, same.list).empty());
    const std::vector<PixelRect> changed = DisplayList::Changes(f.list, other.list);
    ASSERT_FALSE(changed.empty()) << "only the top colour differs";
    EXPECT_TRUE(Covers(changed, {10, 10, 40, 40}));
}

TEST(DisplayList, AGroupIsAScopeAroundWhatItHoldsAndIsReplayedWithIt) {
    auto group = [](float x) {
        return [=](Canvas& c) {
            c.Clear(Color::White());
            c.BeginGroup();
            c.FillCircle({x, 50}, 5, {0, 0, 1, 1});
            c.FillRoundedRect({x - 5, 30, 10, 10}, 2, {1, 0, 0, 1});
            c.EndGroup();
            c.FillCircle({80, 80}, 3, {0, 1, 0, 1});
        };
    };
    Frame f(group(30));
    ASSERT_EQ(f.list.OpCount(), 6u);
    EXPECT_EQ(f.list.At(1).kind, DisplayList::Kind::BeginGroup);
    EXPECT_EQ(f.list.At(4).kind, DisplayList::Kind::EndGroup);
    EXPECT_TRUE(Covers({f.list.Bounds(1)}, f.list.Bounds(2)));
    EXPECT_TRUE(Covers({f.list.Bounds(1)}, f.list.Bounds(3)));
    EXPECT_FALSE(f.list.Bounds(1).Intersects(f.list.Bounds(5))) << "closed before the last circle";

    // Replayed whole, or into an area away from it (where a group holds nothing, as a scope it stays).
    auto kindsOf = [&](const std::vector<PixelRect>* areas) {
        RecordingCanvas measure({100, 100});
        DisplayList replayed;
        replayed.Begin(measure);
        areas ? f.list.Replay(replayed, *areas) : f.list.Replay(replayed);
        std::vector<DisplayList::Kind> kinds;
        for (size_t i = 0; i < replayed.OpCount(); ++i) kinds.push_back(replayed.At(i).kind);
        return kinds;
    };
    using K = DisplayList::Kind;
    EXPECT_EQ(kindsOf(nullptr), (std::vector<K>{K::Clear, K::BeginGroup, K::FillCircle, K::FillRoundedRect,
                                                K::EndGroup, K::FillCircle}));
    const std::vector<PixelRect> away{{90, 0, 100, 10}};
    EXPECT_EQ(kindsOf(&away),
              (std::vector<K>{K::PushClip, K::Clear, K::BeginGroup, K::EndGroup, K::PopClip}));

    // Moved: where its shapes were and are.
    auto moved = DisplayList::Changes(f.list, Frame(group(60)).list);
    EXPECT_TRUE(Covers(moved, {25, 45, 35, 55}));
    EXPECT_TRUE(Covers(moved, {55, 45, 65, 55}));
    for (const PixelRect& r : moved) EXPECT_FALSE(r.Intersects({77, 77, 83, 83}));
}
