#include "engine/render/cairo/CairoCanvas.h"
#include "engine/core/Log.h"
#include "engine/render/TextMetrics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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
