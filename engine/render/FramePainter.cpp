/*
 * Two display lists take turns: each frame is recorded into the one that does not hold the last
 * frame, and their differences, cut to the canvas and merged, decide what is replayed. The roles
 * swap once both references are taken, so every return path leaves the newest frame as the next
 * comparison's base.
 */
#include "engine/render/FramePainter.h"

#include "engine/render/Sprites.h"

namespace np {

std::vector<PixelRect> MergeAreas(std::vector<PixelRect> areas) {
    // Few areas a frame (a pulse, a moving token, a label): the quadratic pass costs nothing.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i)
            for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
                const PixelRect& a = areas[i];
                const PixelRect& b = areas[j];
                // The comparison is inclusive, so areas sharing only an edge merge too: x 0 to 4
                // and 4 to 8 become 0 to 8. The search then restarts, since the grown box may
                // reach areas already passed.
                if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
                    areas[i] = a.Union(b);
                    areas.erase(areas.begin() + long(j));
                    merged = true;
                }
            }
    }
    return areas;
}

const std::vector<PixelRect>& FramePainter::Paint(Canvas& target, const std::function<void(Canvas&)>& draw) {
    DisplayList& before = lists_[current_];
    DisplayList& now = lists_[1 - current_];
    now.Begin(target);
    if (draw) draw(now);

    const uint64_t designerData = SpriteLibrary::Generation();
    const bool whole = !valid_ || designerData != designerData_ || now.Size() != before.Size();
    designerData_ = designerData;
    valid_ = true;
    current_ = 1 - current_;

    drawn_.clear();
    const PixelRect all = now.Whole();
    if (!whole) {
        std::vector<PixelRect> changed;
        for (const PixelRect& r : DisplayList::Changes(before, now))
            if (PixelRect c = r.Intersection(all); !c.Empty()) changed.push_back(c);
        drawn_ = MergeAreas(std::move(changed));
        if (drawn_.empty()) return drawn_;
        int64_t area = 0;
        // Merged areas never overlap, so this sum counts no pixel twice.
        for (const PixelRect& r : drawn_) area += r.Area();
        if (drawn_.size() <= MOST_AREAS && double(area) <= MOST_SHARE * double(all.Area())) {
            now.Replay(target, drawn_);
            return drawn_;
        }
    }
    now.Replay(target);
    drawn_.assign(1, all);
    return drawn_;
}

} // namespace np
