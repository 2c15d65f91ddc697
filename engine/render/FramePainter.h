#pragma once
// Keeps a canvas showing the latest frame while drawing as little as it can. Each frame is recorded
// into a display list (DisplayList.h) and compared with the last one; only the areas where the two
// differ are drawn again (clipped to them, with everything that reaches them, in order), and nothing
// at all when nothing differs. The result is the same picture a whole redraw would give.
//
// What an area holds besides the change is mostly the same shapes every frame (the background, the
// board, the pads), and drawing a big one again costs in proportion to its whole size, not the
// area's. So once frames have changed for a while with the same calls in the same places, the
// calls that stayed the same and lie under nothing that changed are kept as a still picture by the
// target (Canvas.h); an area is then drawn again by copying the picture into it and drawing over it
// only the other calls that reach it. A frame that changes one of the kept calls, or moves a changing
// call under a kept one, drops the picture, and the next one leaves them out; a frame whose calls
// are laid out differently starts the weighing again. (A scope, with all it holds, is kept or not as
// one.)
//
// The target must keep its pixels between frames (the window's cairo image, the page's canvas) and
// be drawn on by nothing else. The first frame, a frame of another size, a change of the designer data
// and Invalidate() draw everything.
//
//   Paint(target, draw)    records a frame with `draw` and brings `target` up to it; returns the areas
//                          drawn again (empty: the target already showed this frame)
//   Invalidate()           the next frame is drawn whole (the target lost its pixels)
//   StillCalls()           how many calls of a frame the still picture holds (0: none is kept)
#include "engine/render/DisplayList.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace np {

class FramePainter {
  public:
    // Past this many separate areas, or this share of the canvas, one whole redraw is cheaper.
    static constexpr size_t MOST_AREAS = 8;
    static constexpr double MOST_SHARE = 0.6;
    // Frames that changed, their calls laid out alike, before what stayed the same is kept as a
    // picture (making it costs about one whole redraw).
    static constexpr int STILL_AFTER = 20;

    const std::vector<PixelRect>& Paint(Canvas& target, const std::function<void(Canvas&)>& draw);
    void Invalidate() { valid_ = false; }
    size_t StillCalls() const { return stillId_ ? stillCalls_ : 0; }

  private:
    // Drops, keeps or makes the still picture for a frame that changed.
    void WeighStill(Canvas& target, const DisplayList& before, const DisplayList& now);
    bool StillHolds(const DisplayList& now) const;
    // The kept calls as they fall in `now`; false when one is not there, the same, outside every
    // scope and in the same order.
    bool MoveStill(const DisplayList& before, const DisplayList& now);
    void DropStill(Canvas& target);
    // A call is known from frame to frame by who made it and how many calls they made before it in
    // the frame, which holds when other calls come and go.
    struct CallKey {
        const void* source;
        size_t nth;
        friend bool operator==(const CallKey&, const CallKey&) = default;
    };
    struct CallHash {
        size_t operator()(const CallKey& k) const {
            return std::hash<const void*>()(k.source) ^ (k.nth * 0x9e3779b97f4a7c15ull);
        }
    };
    void KeysOf(const DisplayList& list, std::vector<CallKey>& keys);
    static constexpr size_t NONE = ~size_t(0);

    DisplayList lists_[2];
    int current_ = 0;
    bool valid_ = false;
    uint64_t designerData_ = 0;
    std::vector<PixelRect> drawn_;
    uint64_t stillId_ = 0;       // the target's still picture (0: none)
    std::vector<uint8_t> still_; // the calls it holds
    size_t stillCalls_ = 0;
    // Frames that changed since the picture was last weighed; and of each call, whether it ever
    // changed and everywhere it drew, over the frames seen.
    int weighed_ = 0;
    struct Seen {
        bool changed = false;
        PixelRect reach;
    };
    std::unordered_map<CallKey, Seen, CallHash> seen_;
    std::vector<Seen*> history_; // of each call of the frame
    // Matching a frame's calls with the last one's (kept to spare their memory from frame to frame).
    std::unordered_map<const void*, size_t> made_;
    std::vector<CallKey> keysBefore_, keysNow_;
    std::unordered_map<CallKey, size_t, CallHash> index_;
    std::vector<size_t> match_; // for each call, the same call in the last frame, or NONE
};

// Merges areas that overlap or touch into their bounding boxes until none do.
std::vector<PixelRect> MergeAreas(std::vector<PixelRect> areas);

} // namespace np
