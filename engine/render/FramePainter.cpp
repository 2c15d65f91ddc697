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
                if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
                    areas[i] = a.Union(b);
                    areas.erase(areas.begin() + long(j));
                    merged = true;
                }
            }
    }
    return areas;
}

void FramePainter::DropStill(Canvas& target) {
    if (stillId_) target.DropStillPicture(stillId_);
    stillId_ = 0;
    still_.clear();
    stillCalls_ = 0;
    weighed_ = 0;
}

namespace {
bool Touches(const std::vector<PixelRect>& areas, const PixelRect& r) {
    for (const PixelRect& a : areas)
        if (a.Intersects(r)) return true;
    return false;
}

// The calls two frames begin and end with in common.
void CommonEnds(const DisplayList& before, const DisplayList& now, size_t& head, size_t& tail) {
    const size_t n = before.OpCount(), m = now.OpCount();
    head = 0;
    while (head < n && head < m && DisplayList::SameCall(before, now, head, head)) ++head;
    tail = 0;
    while (tail < n - head && tail < m - head &&
           DisplayList::SameCall(before, now, n - 1 - tail, m - 1 - tail))
        ++tail;
}

// Past this many calls remembered for each call of a frame, the memory of calls starts again (the
// objects that made most of them are gone).
constexpr size_t SEEN_PER_CALL = 4;
} // namespace

// The picture shows a kept call beneath whatever comes before it: right only while nothing drawn
// again (every call not kept) that comes before a kept call reaches it.
bool FramePainter::StillHolds(const DisplayList& now) const {
    std::vector<PixelRect> redrawn;
    for (size_t i = 0; i < now.OpCount(); i = now.GroupEnd(i)) {
        if (!still_[i])
            redrawn.push_back(now.Bounds(i));
        else if (Touches(redrawn, now.Bounds(i)))
            return false;
    }
    return true;
}

bool FramePainter::MoveStill(const DisplayList& before, const DisplayList& now) {
    const size_t n = before.OpCount(), m = now.OpCount();
    size_t head = 0, tail = 0;
    CommonEnds(before, now, head, tail);
    // A scope that opens or closes in between would change what the calls after it are inside.
    for (size_t i = head; i < n - tail; ++i)
        if (still_[i] || before.IsScopeCall(i)) return false;
    for (size_t j = head; j < m - tail; ++j)
        if (now.IsScopeCall(j)) return false;
    std::vector<uint8_t> moved(m, 0);
    std::copy(still_.begin(), still_.begin() + long(head), moved.begin());
    std::copy(still_.end() - long(tail), still_.end(), moved.end() - long(tail));
    still_ = std::move(moved);
    return true;
}

void FramePainter::WeighStill(Canvas& target, const DisplayList& before, const DisplayList& now) {
    const size_t n = now.OpCount();
    const bool sameLayout = DisplayList::SameLayout(before, now);
    if (stillId_ && !sameLayout && !MoveStill(before, now)) DropStill(target);
    size_t head = n, tail = 0;
    if (!sameLayout) CommonEnds(before, now, head, tail);

    // Most calls new (another scene), or too many remembered: what was seen no longer tells.
    if ((head + tail) * 2 < n || seen_.size() > SEEN_PER_CALL * n + 1024) seen_.clear();
    made_.clear();
    history_.resize(n);
    bool keptChanged = false;
    for (size_t i = 0; i < n; ++i) {
        const void* source = now.At(i).source;
        Seen& seen = seen_[CallKey{source, made_[source]++}];
        history_[i] = &seen;
        seen.reach = seen.reach.Union(now.Bounds(i));
        const bool same = sameLayout ? DisplayList::SameCall(before, now, i, i) : i < head || i >= n - tail;
        if (same) continue;
        seen.changed = true;
        keptChanged = keptChanged || (stillId_ && still_[i]);
    }
    if (stillId_ && (keptChanged || !StillHolds(now))) DropStill(target);
    if (++weighed_ < STILL_AFTER) return;
    weighed_ = 0;

    // Kept: each group that stayed the same and lies under nothing before it that changed (wherever
    // that was, in any frame seen).
    std::vector<uint8_t> keep(n, 0);
    std::vector<PixelRect> moving;
    size_t kept = 0;
    for (size_t i = 0; i < n;) {
        const size_t end = now.GroupEnd(i);
        bool same = true;
        PixelRect reach;
        for (size_t j = i; j < end; ++j) {
            same = same && !history_[j]->changed;
            reach = reach.Union(history_[j]->reach);
        }
        if (same && !Touches(moving, reach)) {
            std::fill(keep.begin() + long(i), keep.begin() + long(end), uint8_t(1));
            kept += end - i;
        } else {
            moving.push_back(reach);
        }
        i = end;
    }
    if (kept <= StillCalls()) return; // the picture there is (if any) serves as well
    DropStill(target);
    if (const uint64_t id = target.StartStillPicture()) {
        now.ReplayOnly(target, keep);
        target.EndStillPicture();
        stillId_ = id;
        still_ = std::move(keep);
        stillCalls_ = kept;
    }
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
    bool everything = whole;
    if (whole) {
        DropStill(target);
        seen_.clear(); // what calls look like may have changed
    } else {
        std::vector<PixelRect> changed;
        for (const PixelRect& r : DisplayList::Changes(before, now))
            if (PixelRect c = r.Intersection(all); !c.Empty()) changed.push_back(c);
        drawn_ = MergeAreas(std::move(changed));
        if (drawn_.empty()) return drawn_;
        WeighStill(target, before, now);
        int64_t area = 0;
        for (const PixelRect& r : drawn_) area += r.Area();
        everything = drawn_.size() > MOST_AREAS || double(area) > MOST_SHARE * double(all.Area());
    }
    if (everything) drawn_.assign(1, all);
    if (!stillId_) {
        if (everything)
            now.Replay(target);
        else
            now.Replay(target, drawn_);
        return drawn_;
    }
    for (const PixelRect& area : drawn_) {
        target.PushClip(area.ToRect());
        if (!stillId_ || !target.ShowStillPicture(stillId_, area.ToRect()))
            DropStill(target); // another target, or one that lost it
        now.ReplayWithin(target, area, still_);
        target.PopClip();
    }
    return drawn_;
}

} // namespace np
