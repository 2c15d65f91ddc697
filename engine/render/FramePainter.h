#pragma once
// Keeps a canvas showing the latest frame while drawing as little as it can. Each frame is recorded
// into a display list (DisplayList.h) and compared with the last one; only the areas where the two
// differ are drawn again (clipped to them, with everything that reaches them, in order), and nothing
// at all when nothing differs. The result is the same picture a whole redraw would give.
//
// The target must keep its pixels between frames (the window's cairo image, the page's canvas) and
// be drawn on by nothing else. The first frame, a frame of another size, a change of the designer data
// and Invalidate() draw everything.
//
//   Paint(target, draw)    records a frame with `draw` and brings `target` up to it; returns the areas
//                          drawn again (empty: the target already showed this frame)
//   Invalidate()           the next frame is drawn whole (the target lost its pixels)
#include "engine/render/DisplayList.h"

#include <functional>
#include <vector>

namespace np {

class FramePainter {
  public:
    // Past this many separate areas, or this share of the canvas, one whole redraw is cheaper.
    static constexpr size_t MOST_AREAS = 8;
    static constexpr double MOST_SHARE = 0.6;

    const std::vector<PixelRect>& Paint(Canvas& target, const std::function<void(Canvas&)>& draw);
    void Invalidate() { valid_ = false; }

  private:
    DisplayList lists_[2];
    int current_ = 0;
    bool valid_ = false;
    uint64_t designerData_ = 0;
    std::vector<PixelRect> drawn_;
};

// Merges areas that overlap or touch into their bounding boxes until none do.
std::vector<PixelRect> MergeAreas(std::vector<PixelRect> areas);

} // namespace np
