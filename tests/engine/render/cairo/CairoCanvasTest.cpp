#include "engine/render/cairo/CairoCanvas.h"
#include "engine/core/Log.h"
#include "engine/render/Sprites.h"
#include "engine/render/TextMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

using namespace np;

namespace {
bool Near(Color a, Color b, float eps = 0.02f) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
           std::fabs(a.a - b.a) < eps;
}
} // namespace

TEST(CairoCanvas, DrawsWithTheOriginAtTheBottomLeft) {
    CairoCanvas c(100, 50);
    c.Clear(Color::White());
    c.FillRoundedRect({0, 0, 20, 10}, 0, {1, 0, 0, 1}); // bottom-left corner
    c.StrokePolyline({{50, 40}, {90, 40}}, 6, {0, 0, 1, 1});
    EXPECT_TRUE(Near(c.PixelAt(5, 5), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(c.PixelAt(5, 45), Color::White()));
    EXPECT_TRUE(Near(c.PixelAt(70, 40), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(c.PixelAt(91, 40), {0, 0, 1, 1}, 0.1f)) << "round caps reach past the last point";
    EXPECT_TRUE(Near(c.PixelAt(70, 30), Color::White()));
}

// Shapes far larger than any canvas (a UI box of 3e38, a circle of a radius of 1e20) used to take
// the library minutes; they draw at once, and what shows is what the shape covers.
TEST(CairoCanvas, ShapesFarLargerThanTheCanvasDrawWhatShows) {
    const float huge = 3e38f;
    const Color red{1, 0, 0, 1};
    struct Case {
        const char* what;
        std::function<void(CairoCanvas&)> draw;
        bool low, high; // which of two pixels it covers, near the bottom left and the top right
    } cases[] = {
        {"a box from the origin",
         [&](CairoCanvas& c) {
             c.FillRoundedRect({0, 0, huge, huge}, 8, red);
         },
         true, true},
        {"a box round the canvas",
         [&](CairoCanvas& c) {
             c.FillRoundedRect({-huge / 2, -huge / 2, huge, huge}, huge, red);
         },
         true, true},
        {"a box above it",
         [&](CairoCanvas& c) {
             c.FillRoundedRect({-huge / 2, 60, huge, huge}, 8, red);
         },
         false, false},
        {"a box over its lower half",
         [&](CairoCanvas& c) {
             c.FillRoundedRect({-huge / 2, -4e6f, huge, 4e6f + 25}, 8, red);
         },
         true, false},
        {"a box's outline",
         [&](CairoCanvas& c) {
             c.StrokeRoundedRect({-huge / 2, -huge / 2, huge, huge}, 8, 4, red);
         },
         false, false},
        {"a disc round the canvas",
         [&](CairoCanvas& c) {
             c.FillCircle({50, 25}, huge, red);
         },
         true, true},
        {"a disc whose edge crosses the middle",
         [&](CairoCanvas& c) {
             c.FillCircle({50, 25 - 4e6f}, 4e6f, red);
         },
         true, false},
        {"a disc beside it",
         [&](CairoCanvas& c) {
             c.FillCircle({-2e20f, 25}, 1e20f, red);
         },
         false, false},
        {"a ring round it",
         [&](CairoCanvas& c) {
             c.StrokeCircle({50, 25}, 1e20f, 10, red);
         },
         false, false},
        {"a ring whose line crosses the middle",
         [&](CairoCanvas& c) {
             c.StrokeCircle({50, 25 - 4e6f}, 4e6f, 10, red);
         },
         false, false},
    };
    for (const Case& k : cases) {
        CairoCanvas c(100, 50);
        c.Clear(Color::White());
        k.draw(c);
        EXPECT_EQ(Near(c.PixelAt(10, 10), red), k.low) << k.what;
        EXPECT_EQ(Near(c.PixelAt(90, 40), red), k.high) << k.what;
    }
    CairoCanvas c(100, 50);
    c.Clear(Color::White());
    c.StrokeCircle({50, 25 - 4e6f}, 4e6f, 10, red);
    EXPECT_TRUE(Near(c.PixelAt(50, 25), red)) << "the ring's line passes through the middle";
}

// A label seen through a camera that magnifies without bound (an orthographic size of 0) has letters
// of millions of pixels, on which the library leaks: it is not drawn, and still measures in proportion.
TEST(CairoCanvas, TextFarLargerThanTheCanvasIsMeasuredButNotDrawn) {
    CairoCanvas c(100, 50);
    c.Clear(Color::White());
    TextStyle huge;
    huge.size = 2.4e6f;
    huge.color = {1, 0, 0, 1};
    c.DrawText("x5", {50, 25}, huge);
    for (int x = 0; x < 100; x += 10) EXPECT_TRUE(Near(c.PixelAt(x, 25), Color::White())) << x;
    TextStyle large;
    large.size = 16384;
    const float width = c.MeasureText("x5", large).x;
    ASSERT_GT(width, 0);
    EXPECT_NEAR(c.MeasureText("x5", huge).x / width, huge.size / large.size, 0.01f);
}

TEST(CairoCanvas, AlphaStackMultiplies) {
    CairoCanvas c(10, 10);
    c.Clear(Color::White());
    c.PushAlpha(0.5f);
    c.PushAlpha(0.5f);
    c.FillCircle({5, 5}, 5, Color::Black());
    c.PopAlpha();
    c.PopAlpha();
    c.PopAlpha(); // one too many: ignored
    EXPECT_TRUE(Near(c.PixelAt(5, 5), {0.75f, 0.75f, 0.75f, 1}, 0.03f));
}

TEST(CairoCanvas, TextInkLandsAroundTheAnchor) {
    CairoCanvas c(200, 60);
    c.Clear(Color::White());
    TextStyle style;
    style.size = 40;
    style.bold = true;
    c.DrawText("88", {100, 15}, style);
    int dark = 0, darkLeft = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 60; ++y)
            if (c.PixelAt(x, y).r < 0.5f) {
                ++dark;
                darkLeft += x < 60;
            }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(darkLeft, 0) << "centred text stays around x = 100";
    EXPECT_GT(c.MeasureText("88", style).x, 20);
}

// The layout check measures without a canvas: its table must say what the screen draws, to a pixel.
TEST(CairoCanvas, TextIsAsWideAsTheMetricsTableSays) {
    CairoCanvas c(10, 10);
    TextStyle style;
    style.size = 50;
    for (bool bold : {false, true}) {
        style.bold = bold;
        for (const char* text : {"Lvl 999", "Next level", "Pick the gate that gives 6",
                                 "\xc3\xb7"
                                 "2",
                                 "x2 -3 +10"})
            EXPECT_NEAR(c.MeasureText(text, style).x, TextWidth(text, style.size, bold), 1.0f)
                << text << (bold ? " (bold)" : "");
    }
}

TEST(CairoCanvas, PngRoundTripAndUnreadableFiles) {
    std::string path = (std::filesystem::temp_directory_path() / "numpaths-canvas-test.png").string();
    {
        CairoCanvas c(8, 4);
        c.Clear({0, 1, 0, 1});
        ASSERT_TRUE(c.WritePng(path));
    }
    Image img = CairoCanvas::LoadPng(path);
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 4);
    EXPECT_EQ(img.rgba[1], 255);
    EXPECT_EQ(img.rgba[3], 255);
    std::remove(path.c_str());

    Log::Clear();
    EXPECT_TRUE(CairoCanvas::LoadPng("/nonexistent/sprite.png").Empty());
    EXPECT_TRUE(Log::Contains("/nonexistent/sprite.png"));
    CairoCanvas c(4, 4);
    EXPECT_FALSE(c.WritePng("/nonexistent-dir/out.png"));
}

namespace {
// The largest difference on any channel between two canvases, in steps of 1/255.
int MostDifferent(CairoCanvas& a, CairoCanvas& b) {
    int most = 0;
    const unsigned char* pa = a.Pixels();
    const unsigned char* pb = b.Pixels();
    for (int i = 0; i < a.Stride() * a.Height(); ++i)
        most = std::max(most, std::abs(int(pa[i]) - int(pb[i])));
    return most;
}
} // namespace

// Every kind of call that goes through the picture cache: kept at its third drawing, copied from the
// fourth on, and the copy matches a direct drawing to one step of rounding.
TEST(CairoCanvas, PicturesAreKeptFromTheThirdDrawingAndLookTheSame) {
    TextStyle outlined;
    outlined.size = 22.3f;
    outlined.bold = true;
    outlined.color = Color::White();
    outlined.outline = {0, 0, 0, 0.4f};
    outlined.outlineWidth = 1.6f;
    TextStyle plain;
    plain.size = 17.5f;
    const std::vector<std::function<void(Canvas&)>> calls = {
        [](Canvas& c) {
            c.FillPolygon({{10.3f, 12.7f}, {50.5f, 20.1f}, {30.2f, 45.9f}}, {1, 0, 0, 0.8f});
        },
        [](Canvas& c) {
            c.StrokePolyline({{20, 20}, {40, 35}, {20, 45}}, 5.5f, {0, 0.6f, 0, 1}, true);
        },
        [](Canvas& c) {
            c.FillCircle({30.4f, 29.2f}, 13.7f, {0, 0, 1, 1});
        },
        [](Canvas& c) {
            c.StrokeCircle({30, 30}, 15.2f, 3.1f, {0, 0, 0, 0.6f});
        },
        [](Canvas& c) {
            c.FillRoundedRect({12.5f, 20.2f, 30.1f, 17.3f}, 5, {1, 0.8f, 0, 1});
        },
        [](Canvas& c) {
            c.StrokeRoundedRect({12.5f, 20.2f, 30.1f, 17.3f}, 5, 2.5f, {0.2f, 0.2f, 0.2f, 1});
        },
        [&](Canvas& c) {
            c.DrawText("15", {30.3f, 25.6f}, outlined);
        },
        [&](Canvas& c) {
            c.DrawText("Lvl 3", {30, 25}, plain);
        },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        CairoCanvas cached(60, 60), direct(60, 60);
        direct.KeepPictures(false);
        direct.Clear({0.9f, 0.85f, 0.8f, 1});
        calls[i](direct);
        for (int round = 0; round < 4; ++round) {
            cached.Clear({0.9f, 0.85f, 0.8f, 1});
            calls[i](cached);
            EXPECT_EQ(cached.Pictures().Count(), round < 2 ? 0u : 1u)
                << "call " << i << ", drawing " << round;
            EXPECT_LE(MostDifferent(cached, direct), 1) << "call " << i << ", drawing " << round;
        }
        EXPECT_EQ(cached.Pictures().Hits(), 1u) << "call " << i;
    }
}

// The shapes of a group make one picture, kept as a shape's is and found again a whole pixel away, that
// looks as the shapes drawn one by one; a text or a clip within a group is drawn in its turn.
TEST(CairoCanvas, AGroupIsKeptAsOnePictureThatLooksAsItsShapes) {
    SpriteDef hand;
    hand.shape = SpriteShape::Hand;
    hand.outline = {0.2f, 0.2f, 0.2f, 1};
    hand.outlineWidth = 0.06f;
    hand.shadow = {0, 0, 0, 0.25f};
    TextStyle style;
    style.size = 14;
    const Color blue{0.1f, 0.3f, 0.9f, 0.8f}, red{0.9f, 0.2f, 0.1f, 1};
    struct Case {
        const char* name;
        std::function<void(Canvas&, float dx)> draw;
        size_t pictures; // once drawn four times
    };
    const std::vector<Case> cases = {
        {"a hand",
         [&](Canvas& c, float dx) {
             DrawSprite(c, &hand, {70.3f + dx, 12.6f, 40, 40}, Color::White());
         },
         1},
        {"groups within a group",
         [&](Canvas& c, float dx) {
             c.BeginGroup();
             c.FillCircle({90.4f + dx, 29.2f}, 13.7f, blue);
             c.BeginGroup();
             c.FillRoundedRect({72.5f + dx, 20.2f, 30.1f, 17.3f}, 5, red);
             c.EndGroup();
             c.StrokeCircle({90 + dx, 30}, 15.2f, 3.1f, {0, 0, 0, 0.6f});
             c.EndGroup();
         },
         1},
        {"a text within",
         [&](Canvas& c, float dx) {
             c.BeginGroup();
             c.FillCircle({90.4f + dx, 29.2f}, 13.7f, blue);
             c.DrawText("7", {90 + dx, 25}, style);
             c.FillCircle({96.2f + dx, 36.6f}, 6, red);
             c.EndGroup();
         },
         3},
        {"a clip within",
         [&](Canvas& c, float dx) {
             c.BeginGroup();
             c.FillCircle({90.4f + dx, 29.2f}, 13.7f, blue);
             c.PushClip({0, 0, 90 + dx, 60});
             c.FillCircle({96.2f + dx, 36.6f}, 9, red);
             c.PopClip();
             c.FillRoundedRect({72.5f + dx, 20.2f, 30.1f, 17.3f}, 5, red);
             c.EndGroup();
         },
         3},
        {"an end with no beginning",
         [&](Canvas& c, float dx) {
             c.EndGroup();
             c.FillCircle({90.4f + dx, 29.2f}, 13.7f, blue);
         },
         1},
    };
    for (const Case& k : cases)
        for (float dx : {0.0f, 7.0f}) {
            CairoCanvas cached(130, 60), direct(130, 60);
            direct.KeepPictures(false);
            direct.Clear({0.9f, 0.85f, 0.8f, 1});
            k.draw(direct, dx);
            for (int round = 0; round < 4; ++round) {
                cached.Clear({0.9f, 0.85f, 0.8f, 1});
                // Kept where it first stood, copied from then on to where it stands.
                k.draw(cached, round < 3 ? 0.0f : dx);
                if (round < 3 && dx != 0) continue;
                EXPECT_LE(MostDifferent(cached, direct), 2)
                    << k.name << ", drawing " << round << ", moved " << dx;
            }
            EXPECT_EQ(cached.Pictures().Count(), k.pictures) << k.name;
            EXPECT_EQ(cached.Pictures().Hits(), k.pictures) << k.name;
        }
}

// A call that pulses or drifts by less than an eighth of a pixel is the same call: it comes back to the
// picture kept of it (and an outlined text to its measure), however the frames fall; an eighth further
// it does not.
TEST(CairoCanvas, CallsOnTheSameEighthOfAPixelAreTheSameCall) {
    TextStyle outlined;
    outlined.bold = true;
    outlined.outline = {0, 0, 0, 0.5f};
    auto text = [&](float size, float outline, Vec2 at) {
        return [=](Canvas& c) {
            TextStyle s = outlined;
            s.size = size;
            s.outlineWidth = outline;
            c.DrawText("2", at, s);
        };
    };
    const Color blue{0.1f, 0.3f, 0.9f, 1};
    struct Case {
        const char* name;
        std::function<void(Canvas&)> kept, near, next;
    };
    const std::vector<Case> cases = {
        {"disc",
         [&](Canvas& c) {
             c.FillCircle({20.25f, 20.5f}, 8, blue);
         },
         [&](Canvas& c) {
             c.FillCircle({20.27f, 20.45f}, 8.04f, blue);
         },
         [&](Canvas& c) {
             c.FillCircle({20.25f, 20.5f}, 8.125f, blue);
         }},
        {"ring",
         [&](Canvas& c) {
             c.StrokeCircle({20.25f, 20.5f}, 8, 3, blue);
         },
         [&](Canvas& c) {
             c.StrokeCircle({20.25f, 20.5f}, 7.97f, 3.05f, blue);
         },
         [&](Canvas& c) {
             c.StrokeCircle({20.25f, 20.625f}, 8, 3, blue);
         }},
        {"gradient",
         [&](Canvas& c) {
             c.FillGradient({10.5f, 10, 20, 20}, 10, blue, Color::White());
         },
         [&](Canvas& c) {
             c.FillGradient({10.48f, 10.02f, 20.03f, 19.99f}, 10.01f, blue, Color::White());
         },
         [&](Canvas& c) {
             c.FillGradient({10.5f, 10, 20.125f, 20}, 10, blue, Color::White());
         }},
        {"box",
         [&](Canvas& c) {
             c.StrokeRoundedRect({10.5f, 10, 20, 12}, 4, 2, blue);
         },
         [&](Canvas& c) {
             c.StrokeRoundedRect({10.5f, 10.04f, 20, 12}, 4.02f, 1.98f, blue);
         },
         [&](Canvas& c) {
             c.StrokeRoundedRect({10.5f, 10, 20, 12}, 4, 2.125f, blue);
         }},
        {"outlined text", text(22.3f, 1.6f, {20.3f, 15.6f}), text(22.28f, 1.62f, {20.29f, 15.61f}),
         text(22.3f, 1.6f, {20.425f, 15.6f})},
    };
    for (const Case& k : cases) {
        CairoCanvas c(40, 40);
        for (int i = 0; i < RasterCache::ASKS_TO_KEEP; ++i) k.kept(c);
        ASSERT_EQ(c.Pictures().Count(), 1u) << k.name;
        k.near(c);
        EXPECT_EQ(c.Pictures().Hits(), 1u) << k.name;
        k.next(c);
        EXPECT_EQ(c.Pictures().Hits(), 1u) << k.name << ": an eighth of a pixel away is another call";
    }
    outlined.size = 24;
    outlined.outlineWidth = 2;
    const Vec2 measured = CairoCanvas(10, 10).MeasureText("Level 12", outlined);
    outlined.size = 24.03f;
    EXPECT_EQ(CairoCanvas(10, 10).MeasureText("Level 12", outlined), measured);
}

TEST(CairoCanvas, PicturesKeyOnWhatIsDrawnAndWhereWithinAPixel) {
    CairoCanvas c(100, 100);
    auto disc = [&](Vec2 at, float r, Color color) {
        for (int i = 0; i < RasterCache::ASKS_TO_KEEP; ++i) c.FillCircle(at, r, color); // kept at the last
    };
    disc({20.25f, 20.5f}, 8, {1, 0, 0, 1});
    ASSERT_EQ(c.Pictures().Count(), 1u);
    disc({60.25f, 70.5f}, 8, {1, 0, 0, 1}); // whole pixels away: the same picture
    EXPECT_EQ(c.Pictures().Count(), 1u);
    EXPECT_EQ(c.Pictures().Hits(), unsigned(RasterCache::ASKS_TO_KEEP));
    disc({60.5f, 70.5f}, 8, {1, 0, 0, 1});  // another place within the pixel
    disc({20.25f, 20.5f}, 9, {1, 0, 0, 1}); // another size
    EXPECT_EQ(c.Pictures().Count(), 3u);
    // A shape of one colour is kept as its cover: another colour or strength copies the same one,
    // in its own colour.
    disc({20.25f, 20.5f}, 8, {0, 1, 0, 1});
    EXPECT_LT(c.PixelAt(20, 20).r, 0.01f);
    EXPECT_GT(c.PixelAt(20, 20).g, 0.99f);
    c.PushAlpha(0.5f);
    disc({20.25f, 20.5f}, 8, {1, 0, 0, 1});
    c.PopAlpha();
    const float green = std::pow(0.5f, float(RasterCache::ASKS_TO_KEEP)); // what each drawing leaves of it
    EXPECT_NEAR(c.PixelAt(20, 20).r, 1 - green, 0.02f)
        << "red at half strength, at each drawing, over the green";
    EXPECT_NEAR(c.PixelAt(20, 20).g, green, 0.02f);
    EXPECT_EQ(c.Pictures().Count(), 3u);

    // A clip that cuts through pixels draws directly; one on whole pixels still copies.
    c.PushClip({10.5f, 10, 30, 30});
    disc({20.25f, 20.5f}, 7, {1, 0, 0, 1});
    c.PopClip();
    EXPECT_EQ(c.Pictures().Count(), 3u);
    c.PushClip({10, 10, 30, 30});
    disc({20.25f, 20.5f}, 7, {1, 0, 0, 1});
    c.PopClip();
    EXPECT_EQ(c.Pictures().Count(), 4u);
    c.PopClip(); // one too many: ignored, drawing goes on
    c.Clear(Color::White());
    c.FillCircle({50, 50}, 10, Color::Black());
    EXPECT_LT(c.PixelAt(50, 50).r, 0.1f);

    // The designer data changed: the old pictures go.
    SpriteLibrary::Shared().Add("canvas-test", SpriteDef{});
    disc({20.25f, 20.5f}, 8, {1, 0, 0, 1});
    EXPECT_EQ(c.Pictures().Count(), 1u) << "only the picture drawn since is kept";
}

namespace {
// The box of the pixels darker than half grey: x0, y0, x1, y1 (y up), all -1 when there are none.
std::array<int, 4> InkBox(CairoCanvas& c) {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            if (c.PixelAt(x, y).r > 0.5f) continue;
            if (box[0] < 0) box = {x, y, x, y};
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    return box;
}
} // namespace

// Text on its way to its resting size (a pop-in) comes from pictures made at a few sizes near its
// own, shrunk to it: it stands where and as large as the text drawn at that size, looks the same
// with the pictures kept or not, and many passing sizes make only a handful of pictures.
TEST(CairoCanvas, TextOnItsWayToItsRestingSizeIsDrawnFromAFewShrunkPictures) {
    TextStyle plain;
    plain.color = Color::Black();
    plain.bold = true;
    const Color paper = Color::White();
    CairoCanvas kept(200, 80), fresh(200, 80), exact(200, 80);
    fresh.KeepPictures(false);
    for (int frame = 0; frame <= 40; ++frame) {
        TextStyle passing = plain;
        passing.size = 12 + 0.4f * float(frame); // 12 to 28 on the way to 24 and back
        passing.restSize = 24;
        plain.size = passing.size;
        for (CairoCanvas* c : {&kept, &fresh}) {
            c->Clear(paper);
            c->DrawText("Level 12", {100, 30}, passing);
        }
        exact.Clear(paper);
        exact.DrawText("Level 12", {100, 30}, plain);
        EXPECT_EQ(MostDifferent(kept, fresh), 0) << passing.size;
        const std::array<int, 4> made = InkBox(kept), drawn = InkBox(exact);
        // Letters drawn at their own size advance by whole pixels each (hinting), so the two differ
        // by up to half a pixel a letter (a wrong scale would be off by a tenth of the width and more).
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(made[i], drawn[i], 2) << passing.size << ", edge " << i;
        EXPECT_NEAR(kept.MeasureText("Level 12", passing).x, exact.MeasureText("Level 12", plain).x, 4)
            << passing.size;
    }
    // 12 to 28 against 24: sizes 24 * 2^(k/4) for k from -4 to 1.
    EXPECT_LE(kept.Pictures().Count(), 6u);
    EXPECT_GE(kept.Pictures().Count(), 1u);

    // At its resting size, or with a resting size that means nothing, it is plain text.
    for (float rest : {18.0f, 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
        TextStyle style = plain;
        style.size = 18;
        style.restSize = rest;
        plain.size = 18;
        kept.Clear(paper);
        kept.DrawText("Level 12", {100, 30}, style);
        exact.Clear(paper);
        exact.DrawText("Level 12", {100, 30}, plain);
        EXPECT_EQ(MostDifferent(kept, exact), 0) << rest;
    }
}

TEST(CairoCanvas, AGradientRunsFromItsBottomColourToItsTopOne) {
    for (bool keep : {false, true}) {
        CairoCanvas c(40, 100);
        c.KeepPictures(keep);
        c.Clear(Color::White());
        c.FillGradient({0, 0, 40, 100}, 0, {0, 0, 1, 1}, {1, 0, 0, 1});
        EXPECT_TRUE(Near(c.PixelAt(20, 2), {0, 0, 1, 1}, 0.05f)) << "blue at the bottom";
        EXPECT_TRUE(Near(c.PixelAt(20, 97), {1, 0, 0, 1}, 0.05f)) << "red at the top";
        EXPECT_TRUE(Near(c.PixelAt(20, 50), {0.5f, 0, 0.5f, 1}, 0.05f)) << "half way, half each";
    }
}

// A gradient in a curved outline is shaded through a picture of the pixels in sight: it must shade
// each pixel as the same gradient in a straight box does, and a clip must only cut it.
TEST(CairoCanvas, ACurvedGradientShadesAsAStraightOneAndAClipOnlyCutsIt) {
    struct Case {
        const char* what;
        Rect box;
        float radius;
        float alpha;
        Rect clip; // empty: none
    };
    const Case cases[] = {
        {"a disc", {10.3f, 20.7f, 41.6f, 41.6f}, 20.8f, 1, {}},
        {"a rounded box", {5, 5, 70, 50}, 9, 1, {}},
        {"faded", {10.3f, 20.7f, 41.6f, 41.6f}, 20.8f, 0.4f, {}},
        {"cut by a clip", {10.3f, 20.7f, 41.6f, 41.6f}, 20.8f, 1, {20, 30, 15, 40}},
        {"a clip off the box", {10.3f, 20.7f, 41.6f, 41.6f}, 20.8f, 1, {60, 0, 20, 20}},
    };
    const Color bottom{0.1f, 0.8f, 0.3f, 1}, top{0.9f, 0.2f, 0.6f, 0.7f};
    for (const Case& k : cases) {
        CairoCanvas curved(80, 80), straight(80, 80), whole(80, 80);
        for (CairoCanvas* c : {&curved, &straight, &whole}) {
            c->KeepPictures(false);
            c->Clear(Color::White());
            c->PushAlpha(k.alpha);
        }
        const bool clipped = k.clip.width > 0;
        if (clipped) curved.PushClip(k.clip);
        curved.FillGradient(k.box, k.radius, bottom, top);
        if (clipped) curved.PopClip();
        straight.FillGradient(k.box, 0, bottom, top);
        whole.FillGradient(k.box, k.radius, bottom, top);
        int compared = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool inClip = !clipped || k.clip.Contains({x + 0.5f, y + 0.5f});
                const Color got = curved.PixelAt(x, y);
                if (!inClip) {
                    ASSERT_TRUE(Near(got, Color::White(), 0.001f))
                        << k.what << ": drawn outside the clip at " << x << ", " << y;
                    continue;
                }
                ASSERT_TRUE(Near(got, whole.PixelAt(x, y), 0.005f))
                    << k.what << ": the clip changed " << x << ", " << y;
                // Well inside the outline (clear of its antialiased edge) it is the straight box's shade.
                const Vec2 c = k.box.Center();
                const float dx = std::max(std::fabs(x + 0.5f - c.x) - (k.box.width / 2 - k.radius), 0.0f);
                const float dy = std::max(std::fabs(y + 0.5f - c.y) - (k.box.height / 2 - k.radius), 0.0f);
                if (std::hypot(dx, dy) > k.radius - 1.5f) continue;
                ++compared;
                ASSERT_TRUE(Near(got, straight.PixelAt(x, y), 0.005f))
                    << k.what << ": shaded differently at " << x << ", " << y;
            }
        if (std::string(k.what) != "a clip off the box") {
            EXPECT_GT(compared, 50) << k.what;
        }
    }
}
