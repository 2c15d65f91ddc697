#include "engine/render/Canvas.h"

#include <gtest/gtest.h>

using namespace np;

TEST(RecordingCanvas, KeepsWhatWasAskedWithTheAlphaApplied) {
    RecordingCanvas c({100, 100});
    c.PushAlpha(0.5f);
    c.DrawText("x2", {10, 10}, TextStyle{});
    c.PopAlpha();
    c.StrokePolyline({{0, 0}, {10, 0}}, 4, {1, 0, 0, 1}, true);
    ASSERT_EQ(c.Ops().size(), 2u);
    EXPECT_EQ(c.Texts(), std::vector<std::string>{"x2"});
    EXPECT_FLOAT_EQ(c.Ops()[0].color.a, 0.5f);
    EXPECT_EQ(c.Ops()[1].points.size(), 3u) << "a closed line returns to its start";
    EXPECT_FLOAT_EQ(c.Ops()[1].color.a, 1.0f);
}
