#pragma once
// Where a UI element sits on the screen, relative to its parent element (or to the whole screen for an
// element with no UI parent). Anchors are fractions of the parent's rect; positions and sizes are in
// reference pixels, the pixels of the 1080 x 1920 screen that layouts are made for, and are turned
// into screen pixels by the layout scale (see UISystem.h).
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Canvas.h"

namespace np {

class RecordLayout;

// One way of placing an element: its anchors, pivot, position and size (see ScreenRect).
struct ScreenPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 size{100, 100};

    static const RecordLayout& Layout();
};

class ScreenRect : public Component {
  public:
    // The anchors mark a region of the parent: both at one point pin the element to it, apart they
    // stretch it with the parent.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point of the element (fractions of its own size) that anchoredPosition places.
    Vec2 pivot{0.5f, 0.5f};
    // From the pivot's point in the anchor region to the element's pivot, in reference pixels.
    Vec2 anchoredPosition{0, 0};
    // Added to the span of the anchor region, in reference pixels: the whole size when the anchors
    // meet, a margin (negative to inset) when they stretch.
    Vec2 size{100, 100};

    // Where the element goes instead when the screen is wider than tall, if `hasWide` is set: a caption
    // under the board on an upright phone may sit beside it on one turned on its side.
    bool hasWide = false;
    ScreenPlacement wide;

    // The element's rect in screen pixels inside `parent`, at `scale` screen pixels per reference pixel,
    // on a screen wider than tall or not. A size that would come out negative is taken as 0.
    Rect Place(const Rect& parent, float scale, bool wideScreen = false) const;
    // Anchors on the parent's corners and no margin: the element covers its parent.
    void Stretch();
    // Whether it is so (a full-screen panel): it then covers whatever its parent covers, the strips
    // outside the safe area included, while its children are still laid out inside it.
    bool CoversParent() const;
};

} // namespace np
