/*
 * Checks that the recording canvas stores calls with the alpha in force already applied, and
 * measures text by summing rounded glyph advances.
 */
#include "engine/render/Canvas.h"

#include <gtest/gtest.h>

using namespace np;

TEST(RecordingCanvas, KeepsWhatWasAskedWithTheAlphaApplied) {
    RecordingCanvas c({100, 100});
    c.PushAlpha(0.5f);
    c.DrawText("x2", {10, 10}, TextStyle{});
    c.PopAlpha();
    c.StrokePolyline({{0, 0}, {10, 0}}, 4, {1, 0, 0, 1}, true);
    // Four calls leave two ops: pushing and popping alpha only changes the colours recorded in
    // between.
    ASSERT_EQ(c.Ops().size(), 2u);
    EXPECT_EQ(c.Texts(), std::vector<std::string>{"x2"});
    EXPECT_FLOAT_EQ(c.Ops()[0].color.a, 0.5f);
    EXPECT_EQ(c.Ops()[1].points.size(), 3u) << "a closed line returns to its start";
    EXPECT_FLOAT_EQ(c.Ops()[1].color.a, 1.0f);
}

TEST(RecordingCanvas, MeasuresWithTheGameFontsAdvances) {
    RecordingCanvas c({100, 100});
    TextStyle style;
    style.size = 100;
    // DejaVu Sans: digits 0.636 of the size, bold digits 0.696, each advance a whole pixel.
    EXPECT_FLOAT_EQ(c.MeasureText("12", style).x, 128);
    style.bold = true;
    EXPECT_FLOAT_EQ(c.MeasureText("12", style).x, 140);
    EXPECT_GT(c.MeasureText("W", style).x, 3 * c.MeasureText("i", style).x);
    // The sign is two bytes in UTF-8 but counts once. The literal is split because a hex escape
    // would take the 2 as another of its digits.
    EXPECT_FLOAT_EQ(c.MeasureText("\xc3\xb7"
                                  "2",
                                  style)
                        .x,
                    84 + 70)
        << "the division sign is one character";
    EXPECT_FLOAT_EQ(c.MeasureText("", style).x, 0);
}
