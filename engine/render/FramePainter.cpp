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

void FramePainter::KeysOf(const DisplayList& list, std::vector<CallKey>& keys) {
    made_.clear();
    keys.resize(list.OpCount());
    for (size_t i = 0; i < list.OpCount(); ++i) {
        const void* source = list.At(i).source;
        keys[i] = {source, made_[source]++};
    }
}

bool FramePainter::MoveStill(const DisplayList& before, const DisplayList& now) {
    const size_t m = now.OpCount();
    if (still_.size() != before.OpCount()) return false; // a frame went by unweighed, its calls moved
    std::vector<uint8_t> moved(m, 0);
    size_t found = 0, next = 0; // kept calls found, and where in `before` the next may be
    for (size_t j = 0; j < m;) {
        const size_t end = now.GroupEnd(j);
        const size_t i = match_[j];
        if (i != NONE && still_[i]) {
            // A kept group: here whole, the same, outside every scope, after the one before it.
            if (i < next || before.GroupEnd(i) - i != end - j) return false;
            for (size_t k = 0; k < end - j; ++k)
                if (match_[j + k] != i + k) return false;
            std::fill(moved.begin() + long(j), moved.begin() + long(end), uint8_t(1));
            found += end - j;
            next = i + (end - j);
        } else {
            for (size_t k = j; k < end; ++k)
                if (match_[k] != NONE && still_[match_[k]]) return false; // now inside a scope
        }
        j = end;
    }
    if (found != stillCalls_) return false; // one is gone or changed
    still_ = std::move(moved);
    return true;
}

void FramePainter::WeighStill(Canvas& target, const DisplayList& before, const DisplayList& now) {
    const size_t n = now.OpCount();
    // Each call of this frame that the last one made too, the same (see CallKey).
    KeysOf(before, keysBefore_);
    KeysOf(now, keysNow_);
    index_.clear();
    for (size_t i = 0; i < keysBefore_.size(); ++i) index_.emplace(keysBefore_[i], i);
    match_.assign(n, NONE);
    for (size_t j = 0; j < n; ++j)
        if (auto it = index_.find(keysNow_[j]);
            it != index_.end() && DisplayList::SameCall(before, now, it->second, j))
            match_[j] = it->second;
    if (stillId_ && (!MoveStill(before, now) || !StillHolds(now))) DropStill(target);

    if (seen_.size() > SEEN_PER_CALL * n + 1024) seen_.clear();
    history_.resize(n);
    for (size_t j = 0; j < n; ++j) {
        Seen& seen = seen_[keysNow_[j]];
        history_[j] = &seen;
        seen.reach = seen.reach.Union(now.Bounds(j));
        seen.changed = seen.changed || match_[j] == NONE;
    }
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
