// The display list's bounds and the frame painter, held against real pixels: what the painter leaves
// on its canvas must be what a whole redraw gives, frame after frame.
#include "engine/render/FramePainter.h"
#include "engine/render/Sprites.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

using namespace np;

namespace {

// The largest difference on any channel between two canvases (0 to 255), how many pixels differ, and
// how many by more than rounding at an antialiased edge explains (8 steps).
struct Difference {
    int most = 0;
    int pixels = 0;
    int beyondRounding = 0;
};
Difference Compare(CairoCanvas& a, CairoCanvas& b) {
    Difference d;
    const unsigned char* pa = a.Pixels();
    const unsigned char* pb = b.Pixels();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const unsigned char* p = pa + size_t(y) * size_t(a.Stride()) + size_t(x) * 4;
            const unsigned char* q = pb + size_t(y) * size_t(b.Stride()) + size_t(x) * 4;
            int most = 0;
            for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(int(p[c]) - int(q[c])));
            d.most = std::max(d.most, most);
            d.pixels += most > 0;
            d.beyondRounding += most > 8;
        }
    return d;
}

TextStyle Outlined(float size) {
    TextStyle s;
    s.size = size;
    s.bold = true;
    s.color = {1, 1, 1, 1};
    s.outline = {0, 0, 0, 0.5f};
    s.outlineWidth = std::max(1.0f, size * 0.07f);
    return s;
}

// A small scene whose items change with the frame number: they move, resize, recolour, change text,
// fade, come and go, and a clip grows, so each kind of change the painter must notice happens.
void Scene(Canvas& c, int frame, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    c.Clear({0.95f, 0.93f, 0.9f, 1});
    c.FillRoundedRect({10, 10, 180, 280}, 30, {0, 0, 0, 0.08f}); // the board: never changes
    std::vector<Vec2> path; // a path being drawn: it grows, and now and then starts again
    for (int k = 0; k <= frame % 13; ++k) path.push_back({30 + 11.3f * float(k), 40 + 17.7f * float(k % 3)});
    c.StrokePolyline(path, 9, {0.9f, 0.7f, 0.1f, 0.8f});
    for (int i = 0; i < 12; ++i) {
        // Each item changes only on some frames; most frames leave most items as they were.
        const int epoch = (frame + i) / (2 + i % 4);
        std::mt19937 item(seed * 131 + uint32_t(i) * 7919 + uint32_t(epoch));
        std::uniform_real_distribution<float> v(0, 1);
        const float x = 20 + 160 * u(rng) + (i % 3 == 0 ? 6 * v(item) : 0);
        const float y = 20 + 260 * u(rng) + (i % 3 == 1 ? 6 * v(item) : 0);
        const float size = 8 + 14 * u(rng) * (i % 4 == 2 ? 0.8f + 0.4f * v(item) : 1);
        const Color color{u(rng), u(rng), u(rng), i % 5 == 0 ? 0.5f + 0.5f * v(item) : 1};
        if (i % 7 == 3 && epoch % 3 == 0) continue; // comes and goes
        switch (i % 6) {
        case 0:
            c.FillCircle({x, y}, size, color);
            c.StrokeCircle({x, y}, size, 2, {0, 0, 0, 0.6f});
            break;
        case 1:
            c.FillRoundedRect({x - size, y - size, 2 * size, 1.5f * size}, size * 0.3f, color);
            c.StrokeRoundedRect({x - size, y - size, 2 * size, 1.5f * size}, size * 0.3f, 2, color);
            break;
        case 2:
            c.DrawText(std::to_string(epoch % 20), {x, y}, Outlined(size * 1.5f));
            break;
        case 3:
            c.FillPolygon({{x - size, y}, {x, y + size}, {x + size, y}, {x, y - size}}, color);
            break;
        case 4:
            c.PushAlpha(0.3f + 0.7f * float(epoch % 4) / 3);
            c.StrokePolyline({{x, y}, {x + size, y + size}, {x + 2 * size, y}}, 4, color);
            c.PopAlpha();
            break;
        case 5:
            c.PushClip({x - size, y - size, size + float(epoch % 3) * 4, 2 * size});
            c.FillCircle({x, y}, size, color);
            c.PopClip();
            break;
        }
    }
    // A hand, drawn as one group, moving by steps off the grid it is placed on and coming back.
    static const SpriteDef hand = [] {
        SpriteDef d;
        d.shape = SpriteShape::Hand;
        d.outline = {0.2f, 0.2f, 0.2f, 1};
        d.outlineWidth = 0.06f;
        d.shadow = {0, 0, 0, 0.25f};
        return d;
    }();
    DrawSprite(c, &hand, {60 + 2.3f * float(frame % 9), 150 + 1.7f * float(frame % 5), 44, 44},
               Color::White());
}

} // namespace

TEST(DisplayListBounds, HoldEveryPixelACallInks) {
    const std::vector<std::function<void(Canvas&)>> calls = {
        [](Canvas& c) {
            c.FillPolygon({{10.3f, 12.7f}, {80.5f, 20.1f}, {40.2f, 90.9f}}, {1, 0, 0, 1});
        },
        [](Canvas& c) {
            c.StrokePolyline({{20, 20}, {70, 60}, {20, 80}}, 17, {0, 1, 0, 1});
        },
        [](Canvas& c) {
            c.StrokePolyline({{50.5f, 50.5f}}, 9, {0, 1, 0, 1});
        }, // a dot
        [](Canvas& c) {
            c.StrokePolyline({{20, 20}, {70, 60}, {20, 80}}, 6, {0, 1, 0, 1}, true);
        },
        [](Canvas& c) {
            c.FillCircle({50.5f, 49.2f}, 23.7f, {0, 0, 1, 1});
        },
        [](Canvas& c) {
            c.StrokeCircle({50, 50}, 30, 11, {0, 0, 1, 1});
        },
        [](Canvas& c) {
            c.FillRoundedRect({12.5f, 20.2f, 60.1f, 33.3f}, 9, {1, 1, 0, 1});
        },
        [](Canvas& c) {
            c.StrokeRoundedRect({12.5f, 20.2f, 60.1f, 33.3f}, 9, 7, {1, 1, 0, 1});
        },
        [](Canvas& c) {
            c.DrawText("Well done!", {50, 40}, Outlined(18));
        },
        [](Canvas& c) {
            c.DrawText("gjpqy", {5, 50}, [] {
                TextStyle s;
                s.size = 30;
                s.align = TextAlign::Left;
                return s;
            }());
        },
        [](Canvas& c) {
            c.DrawText("Wq", {95, 10}, [] {
                auto s = Outlined(40);
                s.align = TextAlign::Right;
                return s;
            }());
        },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        CairoCanvas canvas(100, 100);
        canvas.KeepPictures(false);
        DisplayList list;
        list.Begin(canvas);
        calls[i](list);
        list.Replay(canvas);
        const PixelRect b = list.Bounds(0);
        int inked = 0, outside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (canvas.PixelAt(x, y).a <= 0) continue;
                ++inked;
                outside += x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1;
            }
        EXPECT_GT(inked, 0) << "call " << i;
        EXPECT_EQ(outside, 0) << "call " << i << " inks outside its bounds";
    }
}

// The painter's canvas against a whole redraw of the same frame, frame after frame, for several
// scenes, with and without kept pictures. Cairo rasterises a polygon or a stroke that an area's edge
// cuts a little differently from one it draws whole, and a line with points added shades its old part
// a step or two differently, so a few pixels may differ by a few steps (a copied picture by one step
// of rounding); an item left stale, drawn twice or missed differs by its whole body.
TEST(FramePainter, PaintsWhatAWholeRedrawWouldDrawingOnlyWhatChanged) {
    for (bool pictures : {false, true}) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            CairoCanvas painted(200, 300), whole(200, 300);
            painted.KeepPictures(pictures);
            whole.KeepPictures(false);
            FramePainter painter;
            int64_t drawnPixels = 0;
            const int frames = 40;
            for (int frame = 0; frame < frames; ++frame) {
                auto draw = [&](Canvas& c) { Scene(c, frame, seed); };
                for (const PixelRect& a : painter.Paint(painted, draw)) drawnPixels += a.Area();
                whole.Clear(Color::Clear());
                draw(whole);
                Difference d = Compare(painted, whole);
                EXPECT_LE(d.beyondRounding, 12)
                    << "seed " << seed << ", frame " << frame << ", pictures " << pictures;
                EXPECT_LE(d.most, 48) << "seed " << seed << ", frame " << frame << ", pictures " << pictures;
                if (d.beyondRounding > 12 || d.most > 48) break;
            }
            // Most of each frame is left as it was (the first frame is drawn whole).
            EXPECT_LT(double(drawnPixels), 0.5 * frames * 200 * 300) << "seed " << seed;
        }
    }
}

TEST(FramePainter, AFrameLikeTheLastDrawsNothingAndANewSizeDrawsAll) {
    auto draw = [](Canvas& c) { Scene(c, 5, 9); };
    CairoCanvas canvas(200, 300);
    FramePainter painter;
    ASSERT_EQ(painter.Paint(canvas, draw), (std::vector<PixelRect>{{0, 0, 200, 300}}));
    EXPECT_TRUE(painter.Paint(canvas, draw).empty());
    EXPECT_TRUE(painter.Paint(canvas, draw).empty());

    CairoCanvas other(100, 100);
    EXPECT_EQ(painter.Paint(other, draw), (std::vector<PixelRect>{{0, 0, 100, 100}}));
    painter.Invalidate();
    EXPECT_EQ(painter.Paint(other, draw), (std::vector<PixelRect>{{0, 0, 100, 100}}));
    // The designer data changed: what a sprite looks like may have, too.
    SpriteLibrary::Shared().Add("painter-test", SpriteDef{});
    EXPECT_EQ(painter.Paint(other, draw), (std::vector<PixelRect>{{0, 0, 100, 100}}));
}
