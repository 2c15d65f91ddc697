// Sprite shading (a shadow under the shape, a shade from top to bottom, a gloss over the top), the
// hand and the rays, and what the sprite list refuses.
#include "engine/render/Sprites.h"
#include "engine/render/Canvas.h"
#include "engine/render/DisplayList.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace np;
using Kind = RecordingCanvas::Kind;

namespace {

// Text that is refused throws out of here, so only the refusal test expects an exception. The name
// given as "sprites.json" is the one that test looks for in the message.
SpriteLibrary Load(const std::string& text) {
    SpriteLibrary library;
    library.Load(text, "sprites.json", ".", nullptr);
    return library;
}

// Grows one box over the whole recording: a filled circle's centre by its radius, other points by
// half the line width, and filled boxes by their two opposite corners. The box starts inside out,
// so with nothing recorded the width and height come out as about -2e9. Check that something was
// drawn before relying on it.
Rect Bounds(const RecordingCanvas& c) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    auto take = [&](Vec2 p, float grow) {
        x0 = std::min(x0, p.x - grow), y0 = std::min(y0, p.y - grow);
        x1 = std::max(x1, p.x + grow), y1 = std::max(y1, p.y + grow);
    };
    for (const auto& op : c.Ops()) {
        for (const Vec2& p : op.points) take(p, op.kind == Kind::FillCircle ? op.radius : op.width / 2);
        if (op.kind == Kind::FillRoundedRect || op.kind == Kind::FillGradient) {
            take({op.rect.x, op.rect.y}, 0);
            take({op.rect.x + op.rect.width, op.rect.y + op.rect.height}, 0);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

TEST(Sprites, AShadedGlossyShapeCastsItsShadowFirstThenShinesOnTop) {
    SpriteLibrary lib = Load(R"({"sprites": {"gem": {"shape": "circle", "fill": "#ffffff", "shade": "#000000",
                                 "gloss": 0.4, "shadow": "#00000080"}}})");
    RecordingCanvas c({200, 200});
    // The rect spans 50 to 150 both ways, so its centre is at y = 100. As y grows upwards, the
    // shadow must lie under 100 and the gloss over it.
    DrawSprite(c, lib.Find("gem"), {50, 50, 100, 100}, Color::White());
    ASSERT_EQ(c.Ops().size(), 3u);
    EXPECT_EQ(c.Ops()[0].kind, Kind::FillCircle) << "the shadow, flat";
    EXPECT_LT(c.Ops()[0].points[0].y, 100) << "cast below the shape";
    // The alpha byte 80 is 128 of 255, or 0.502, hence the tolerance.
    EXPECT_NEAR(c.Ops()[0].color.a, 0.5f, 0.01f);
    EXPECT_EQ(c.Ops()[1].kind, Kind::FillGradient) << "the shaded fill";
    EXPECT_EQ(c.Ops()[1].color, Color(0, 0, 0, 1)) << "the shade at the bottom";
    EXPECT_EQ(c.Ops()[1].top, Color(1, 1, 1, 1)) << "the fill at the top";
    EXPECT_EQ(c.Ops()[2].kind, Kind::FillGradient) << "the gloss";
    EXPECT_FLOAT_EQ(c.Ops()[2].top.a, 0.4f);
    // The gloss fades out downwards: full strength at its top edge, nothing at its bottom edge.
    EXPECT_FLOAT_EQ(c.Ops()[2].color.a, 0);
    EXPECT_GT(c.Ops()[2].rect.Center().y, 100) << "light from above";
}

TEST(Sprites, TheHandPointsFromItsCentreAndStaysInsideItsRect) {
    SpriteLibrary lib =
        Load(R"({"sprites": {"hand": {"shape": "hand", "outline": "#333333", "outlineWidth": 0.04},
                                             "rays": {"shape": "rays", "fill": "#ffffff80"}}})");
    for (const char* name : {"hand", "rays"}) {
        RecordingCanvas c({400, 400});
        DrawSprite(c, lib.Find(name), {100, 100, 200, 200}, Color::White());
        ASSERT_FALSE(c.Ops().empty()) << name;
        const Rect b = Bounds(c);
        // The rect runs from 100 to 300. One pixel of slack is left on each side.
        EXPECT_GE(b.x, 99) << name;
        EXPECT_GE(b.y, 99) << name;
        EXPECT_LE(b.x + b.width, 301) << name;
        EXPECT_LE(b.y + b.height, 301) << name;
    }
    RecordingCanvas c({400, 400});
    DrawSprite(c, lib.Find("hand"), {100, 100, 200, 200}, Color::White());
    const Rect b = Bounds(c);
    // The box's upper edge is y plus height, and the rect's centre is at 100 + 200 / 2 = 200.
    EXPECT_NEAR(b.y + b.height, 200, 1) << "the fingertip is the centre: the hand hangs below it";
}

// The hand is one group, placed on an eighth of a pixel: moved by less, it draws exactly the same.
TEST(Sprites, TheHandIsOneGroupPlacedOnAnEighthOfAPixel) {
    SpriteLibrary lib =
        Load(R"({"sprites": {"hand": {"shape": "hand", "outline": "#333333", "outlineWidth": 0.04,
                                                      "shadow": "#00000040"}}})");
    RecordingCanvas measure({400, 400});
    // Records one drawing into a list of its own, so that two placements can be compared call by
    // call. The sprite and the size stay fixed, which leaves the position as the only difference.
    auto at = [&](float x, float y) {
        auto list = std::make_unique<DisplayList>();
        list->Begin(measure);
        DrawSprite(*list, lib.Find("hand"), {x, y, 50, 50}, Color::White());
        return list;
    };
    const auto placed = at(100.25f, 100.5f);
    ASSERT_GT(placed->OpCount(), 2u);
    EXPECT_EQ(placed->At(0).kind, DisplayList::Kind::BeginGroup);
    EXPECT_EQ(placed->At(placed->OpCount() - 1).kind, DisplayList::Kind::EndGroup);
    // In eighths, 100.25 and 100.5 are 802 and 804. Here 100.3 and 100.55 are 802.4 and 804.4, and
    // below 100.2 and 100.45 are 801.6 and 803.6, so all round to the same place. Rounding down
    // would fail the second check. 100.4 is 803.2, which rounds to 803 and so counts as a change.
    EXPECT_TRUE(DisplayList::Changes(*placed, *at(100.3f, 100.55f)).empty());
    EXPECT_TRUE(DisplayList::Changes(*placed, *at(100.2f, 100.45f)).empty());
    EXPECT_FALSE(DisplayList::Changes(*placed, *at(100.4f, 100.5f)).empty()) << "the next place on the grid";
}

TEST(Sprites, ShadingValuesOutOfRangeAreRefusedWithTheSpriteAndField) {
    struct Case {
        const char* sprite;
        // Text that the message must contain. Each sprite has just one bad field, so the refusal
        // can only be about that one; the last is an unknown name rather than a bad value.
        const char* field;
    } cases[] = {
        {R"({"shape": "circle", "gloss": 1.5})", "gloss"},
        {R"({"shape": "roundedSquare", "corner": 0.8})", "corner"},
        {R"({"shape": "circle", "shadow": "dark"})", "shadow"},
        {R"({"shape": "circle", "shade": [2, 0, 0]})", "shade"},
        {R"({"shape": "circle", "sheen": 1})", "sheen"},
    };
    for (const Case& k : cases) {
        try {
            Load(std::string(R"({"sprites": {"gem": )") + k.sprite + "}}");
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << k.sprite << " was taken";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("sprites.json"), std::string::npos) << what;
            EXPECT_NE(what.find("\"gem\""), std::string::npos) << what;
            EXPECT_NE(what.find(k.field), std::string::npos) << what;
        }
    }
}

TEST(Sprites, ARoundedCardCastsOnlyTheStripOfShadowThatShowsBelowIt) {
    SpriteLibrary lib =
        Load(R"({"sprites": {"card": {"shape": "roundedSquare", "fill": "#ffffff80", "corner": 0.1,
                                  "shadow": "#00000040", "drop": 0.05}}})");
    RecordingCanvas c({400, 400});
    DrawSprite(c, lib.Find("card"), {0, 100, 200, 300},
               Color::White()); // smaller side 200: corner 20, drop 10
    ASSERT_EQ(c.Ops().size(), 2u);
    const Rect& shadow = c.Ops()[0].rect;
    EXPECT_FLOAT_EQ(shadow.y, 90) << "lowered by the drop";
    // The strip spans y = 90 to 140. Its own top corners begin to curve at 140 - 20 = 120, just
    // where the card's bottom corners end, so it is at full width wherever the card's corners
    // leave it showing. A shorter strip would leave gaps there, and a taller one would show
    // further up through the half transparent fill.
    EXPECT_FLOAT_EQ(shadow.height, 2 * 20 + 10) << "no higher than its rounded bottom shows";
    EXPECT_FLOAT_EQ(shadow.width, 200);
    EXPECT_FLOAT_EQ(c.Ops()[0].radius, 20);
    EXPECT_EQ(c.Ops()[1].rect.y, 100) << "then the card itself";
}
