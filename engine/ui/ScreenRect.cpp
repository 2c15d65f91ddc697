/*
 * Turns anchors, pivot, position and size into a screen rect. Place picks the normal or the wide
 * placement, and PlaceIn does the arithmetic for both.
 */
#include "engine/ui/ScreenRect.h"

#include "engine/assets/Fields.h"

#include <algorithm>

namespace np {

// Built on the first call and shared by later ones, since the static local is initialised once.
const RecordLayout& ScreenPlacement::Layout() {
    static const RecordLayout layout = LayoutOf<ScreenPlacement>()
                                           .Field("anchorMin", &ScreenPlacement::anchorMin)
                                           .Field("anchorMax", &ScreenPlacement::anchorMax)
                                           .Field("pivot", &ScreenPlacement::pivot)
                                           .Field("anchoredPosition", &ScreenPlacement::anchoredPosition)
                                           .Field("size", &ScreenPlacement::size);
    return layout;
}

namespace {
// With a parent 1000 wide at x 0, scale 2, anchors 0 and 1, pivot 0.5, position 0 and size -100,
// the span is 1000, the width 800 and the left edge 500 - 400 = 100.
Rect PlaceIn(const Rect& parent, float scale, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
             Vec2 size) {
    const Vec2 origin{parent.x, parent.y};
    const Vec2 extent{parent.width, parent.height};
    const Vec2 lo = origin + anchorMin * extent;
    const Vec2 hi = origin + anchorMax * extent;
    const Vec2 span = hi - lo;
    const Vec2 dims{std::max(0.0f, span.x + size.x * scale), std::max(0.0f, span.y + size.y * scale)};
    const Vec2 pivotAt = lo + span * pivot + position * scale;
    // Uses the clamped size, so an element inset past nothing collapses onto its pivot point.
    const Vec2 corner = pivotAt - pivot * dims;
    return {corner.x, corner.y, dims.x, dims.y};
}
} // namespace

Rect ScreenRect::Place(const Rect& parent, float scale, bool wideScreen) const {
    if (wideScreen && hasWide)
        return PlaceIn(parent, scale, wide.anchorMin, wide.anchorMax, wide.pivot, wide.anchoredPosition,
                       wide.size);
    return PlaceIn(parent, scale, anchorMin, anchorMax, pivot, anchoredPosition, size);
}

// The pivot can stay as it is: with no margin the element's size equals the span, and the pivot
// terms cancel.
void ScreenRect::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    size = {0, 0};
}

bool ScreenRect::CoversParent() const {
    return anchorMin == Vec2{0, 0} && anchorMax == Vec2{1, 1} && anchoredPosition == Vec2{0, 0} &&
           size == Vec2{0, 0};
}

} // namespace np
