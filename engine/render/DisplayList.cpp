// The display list: recording, bounds, replay and the comparison of two frames.
//
// Comparison. Two lists draw the same pixel p when every call that can reach p is the same call, made
// in the same clip and alpha state. So:
//   - lists of equal length with the same scopes at the same places are compared call by call; a call
//     that differs marks its bounds in both lists (a scope's bounds hold everything drawn inside it, so
//     a changed alpha or clip marks all it covers)
//   - a line that only grew (the same line with points added at its end: a path being drawn) marks the
//     new part alone, from its old last point, where a cap becomes a join
//   - otherwise the common head and tail are skipped and what lies between marks its bounds in both
//     lists, provided no scope opens or closes in between (then the scopes around the tail are the
//     same in both); when one does, the whole canvas is marked
#include "engine/render/DisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace np {

namespace {

// Antialiasing reaches into the next pixel; one more keeps rounding on the safe side.
constexpr float PAD = 2;

bool IsScope(DisplayList::Kind k) {
    return k == DisplayList::Kind::PushClip || k == DisplayList::Kind::PopClip ||
           k == DisplayList::Kind::PushAlpha || k == DisplayList::Kind::PopAlpha ||
           k == DisplayList::Kind::BeginGroup || k == DisplayList::Kind::EndGroup;
}

bool SameColor(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.bold == b.bold && a.align == b.align && SameColor(a.color, b.color) &&
           SameColor(a.outline, b.outline) && a.outlineWidth == b.outlineWidth && a.restSize == b.restSize;
}

} // namespace

PixelRect PixelRect::Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Intersection(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.Empty() ? PixelRect{} : r;
}

PixelRect PixelRect::Around(float xMin, float yMin, float xMax, float yMax, float pad,
                            const PixelRect& fallback) {
    if (!std::isfinite(xMin) || !std::isfinite(yMin) || !std::isfinite(xMax) || !std::isfinite(yMax))
        return fallback;
    // Far outside any canvas: clamped first, so the conversion to int stays defined.
    auto lo = [&](float v) { return int(std::floor(std::clamp(v - pad, -1e8f, 1e8f))); };
    auto hi = [&](float v) { return int(std::ceil(std::clamp(v + pad, -1e8f, 1e8f))); };
    return {lo(xMin), lo(yMin), hi(xMax), hi(yMax)};
}

// ---- recording ------------------------------------------------------------------------------------

void DisplayList::Begin(Canvas& measure) {
    measure_ = &measure;
    size_ = measure.Size();
    ops_.clear();
    points_.clear();
    text_.clear();
    scopes_.clear();
    clips_.assign(1, Whole());
    source_ = nullptr;
}

DisplayList::Op& DisplayList::Add(Kind kind, PixelRect bounds) {
    bounds = bounds.Intersection(clips_.back());
    for (uint32_t s : scopes_) ops_[s].bounds = ops_[s].bounds.Union(bounds);
    Op& op = ops_.emplace_back();
    op.kind = kind;
    op.bounds = bounds;
    op.source = source_;
    return op;
}

void DisplayList::PointsOf(const std::vector<Vec2>& points, Op& op) {
    op.first = uint32_t(points_.size());
    op.count = uint32_t(points.size());
    points_.insert(points_.end(), points.begin(), points.end());
}

namespace {
PixelRect PointBounds(const std::vector<Vec2>& points, float reach, const PixelRect& whole) {
    if (points.empty()) return {};
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // A NaN point compares false everywhere above: check the points themselves.
    for (const Vec2& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return whole;
    return PixelRect::Around(x0, y0, x1, y1, reach + PAD, whole);
}
} // namespace

void DisplayList::Clear(Color color) {
    Add(Kind::Clear, Whole()).color = color;
}

void DisplayList::FillPolygon(const std::vector<Vec2>& points, Color color) {
    Op& op = Add(Kind::FillPolygon, PointBounds(points, 0, Whole()));
    op.color = color;
    PointsOf(points, op);
}

void DisplayList::StrokePolyline(const std::vector<Vec2>& points, float width, Color color, bool closed) {
    // Round joins and caps reach half the width from every point.
    float reach = std::isfinite(width) ? std::fabs(width) / 2 : 0;
    Op& op = Add(Kind::StrokePolyline, std::isfinite(width) ? PointBounds(points, reach, Whole()) : Whole());
    op.color = color;
    op.width = width;
    op.closed = closed;
    PointsOf(points, op);
}

void DisplayList::FillCircle(Vec2 c, float radius, Color color) {
    float r = std::fabs(radius);
    Op& op = Add(Kind::FillCircle, PixelRect::Around(c.x - r, c.y - r, c.x + r, c.y + r, PAD, Whole()));
    op.color = color;
    op.at = c;
    op.radius = radius;
}

void DisplayList::StrokeCircle(Vec2 c, float radius, float width, Color color) {
    float r = std::fabs(radius) + std::fabs(width) / 2;
    Op& op = Add(Kind::StrokeCircle, PixelRect::Around(c.x - r, c.y - r, c.x + r, c.y + r, PAD, Whole()));
    op.color = color;
    op.at = c;
    op.radius = radius;
    op.width = width;
}

void DisplayList::FillRoundedRect(const Rect& r, float radius, Color color) {
    Op& op =
        Add(Kind::FillRoundedRect, PixelRect::Around(r.x, r.y, r.x + r.width, r.y + r.height, PAD, Whole()));
    op.color = color;
    op.rect = r;
    op.radius = radius;
}

void DisplayList::StrokeRoundedRect(const Rect& r, float radius, float width, Color color) {
    float w = std::fabs(width) / 2;
    Op& op = Add(Kind::StrokeRoundedRect,
                 PixelRect::Around(r.x - w, r.y - w, r.x + r.width + w, r.y + r.height + w, PAD, Whole()));
    op.color = color;
    op.rect = r;
    op.radius = radius;
    op.width = width;
}

void DisplayList::FillGradient(const Rect& r, float radius, Color bottom, Color top) {
    Op& op =
        Add(Kind::FillGradient, PixelRect::Around(r.x, r.y, r.x + r.width, r.y + r.height, PAD, Whole()));
    op.color = bottom;
    op.top = top;
    op.rect = r;
    op.radius = radius;
}

void DisplayList::DrawText(std::string_view text, Vec2 anchor, const TextStyle& style) {
    // The advance comes from the backend's own measure; glyphs may overhang it and reach above the
    // size (accents) and below the baseline (descenders), and the outline adds its width all round.
    float advance = text.empty() ? 0 : MeasureText(text, style).x;
    float size = std::fabs(style.size);
    float x = anchor.x;
    if (style.align == TextAlign::Center) x -= advance / 2;
    if (style.align == TextAlign::Right) x -= advance;
    float edge = size * 0.25f + std::fabs(style.outlineWidth);
    Op& op = Add(Kind::Text, PixelRect::Around(x - edge, anchor.y - size * 0.35f - edge, x + advance + edge,
                                               anchor.y + size * 1.05f + edge, PAD, Whole()));
    op.color = style.color;
    op.at = anchor;
    op.style = style;
    op.first = uint32_t(text_.size());
    op.count = uint32_t(text.size());
    text_.append(text);
}

Vec2 DisplayList::MeasureText(std::string_view text, const TextStyle& style) {
    return measure_ ? measure_->MeasureText(text, style) : Vec2(0);
}

void DisplayList::DrawImage(const Image& image, const Rect& r) {
    Op& op = Add(Kind::Image, PixelRect::Around(r.x, r.y, r.x + r.width, r.y + r.height, PAD, Whole()));
    op.image = &image;
    op.rect = r;
}

void DisplayList::PushClip(const Rect& r) {
    // Nothing is drawn by the clip itself: its bounds grow with what is drawn inside it.
    PixelRect clip = PixelRect::Around(r.x, r.y, r.x + r.width, r.y + r.height, 0, Whole());
    Add(Kind::PushClip, {}).rect = r;
    scopes_.push_back(uint32_t(ops_.size() - 1));
    clips_.push_back(clip.Intersection(clips_.back()));
}

void DisplayList::CloseScope(Kind opener) {
    // Unbalanced closes are passed on (the backend ignores them too) but close nothing here.
    for (size_t i = scopes_.size(); i-- > 0;)
        if (ops_[scopes_[i]].kind == opener) {
            scopes_.erase(scopes_.begin() + long(i));
            return;
        }
}

void DisplayList::PopClip() {
    Add(Kind::PopClip, {});
    CloseScope(Kind::PushClip);
    if (clips_.size() > 1) clips_.pop_back();
}

void DisplayList::PushAlpha(float alpha) {
    Add(Kind::PushAlpha, {}).radius = alpha;
    scopes_.push_back(uint32_t(ops_.size() - 1));
}

void DisplayList::PopAlpha() {
    Add(Kind::PopAlpha, {});
    CloseScope(Kind::PushAlpha);
}

void DisplayList::BeginGroup() {
    Add(Kind::BeginGroup, {});
    scopes_.push_back(uint32_t(ops_.size() - 1));
}

void DisplayList::EndGroup() {
    Add(Kind::EndGroup, {});
    CloseScope(Kind::BeginGroup);
}

// ---- replay ---------------------------------------------------------------------------------------

void DisplayList::ReplayOp(Canvas& target, const Op& op) const {
    auto points = [&]() -> const std::vector<Vec2>& {
        replayPoints_.assign(points_.begin() + op.first, points_.begin() + op.first + op.count);
        return replayPoints_;
    };
    switch (op.kind) {
    case Kind::Clear:
        target.Clear(op.color);
        break;
    case Kind::FillPolygon:
        target.FillPolygon(points(), op.color);
        break;
    case Kind::StrokePolyline:
        target.StrokePolyline(points(), op.width, op.color, op.closed);
        break;
    case Kind::FillCircle:
        target.FillCircle(op.at, op.radius, op.color);
        break;
    case Kind::StrokeCircle:
        target.StrokeCircle(op.at, op.radius, op.width, op.color);
        break;
    case Kind::FillRoundedRect:
        target.FillRoundedRect(op.rect, op.radius, op.color);
        break;
    case Kind::StrokeRoundedRect:
        target.StrokeRoundedRect(op.rect, op.radius, op.width, op.color);
        break;
    case Kind::FillGradient:
        target.FillGradient(op.rect, op.radius, op.color, op.top);
        break;
    case Kind::Text:
        target.DrawText(std::string_view(text_).substr(op.first, op.count), op.at, op.style);
        break;
    case Kind::Image:
        target.DrawImage(*op.image, op.rect);
        break;
    case Kind::PushClip:
        target.PushClip(op.rect);
        break;
    case Kind::PopClip:
        target.PopClip();
        break;
    case Kind::PushAlpha:
        target.PushAlpha(op.radius);
        break;
    case Kind::PopAlpha:
        target.PopAlpha();
        break;
    case Kind::BeginGroup:
        target.BeginGroup();
        break;
    case Kind::EndGroup:
        target.EndGroup();
        break;
    }
}

void DisplayList::Replay(Canvas& target) const {
    const SceneObject* source = nullptr;
    for (const Op& op : ops_) {
        if (op.source != source) target.SetSource(source = op.source);
        ReplayOp(target, op);
    }
    if (source) target.SetSource(nullptr);
}

void DisplayList::Replay(Canvas& target, const std::vector<PixelRect>& areas) const {
    const SceneObject* source = nullptr;
    // Clipped to all the areas at once, a call that reaches several is made once, not once in each
    // (the areas do not overlap, so no pixel is drawn twice either way).
    std::vector<Rect> rects;
    for (const PixelRect& area : areas)
        if (!area.Empty()) rects.push_back(area.ToRect());
    if (rects.size() > 1 && target.PushClipUnion(rects)) {
        for (const Op& op : ops_) {
            if (!IsScope(op.kind) && std::none_of(areas.begin(), areas.end(), [&](const PixelRect& a) {
                    return op.bounds.Intersects(a);
                }))
                continue;
            if (op.source != source) target.SetSource(source = op.source);
            ReplayOp(target, op);
        }
        target.PopClip();
        if (source) target.SetSource(nullptr);
        return;
    }
    for (const PixelRect& area : areas) {
        if (area.Empty()) continue;
        target.PushClip(area.ToRect());
        for (const Op& op : ops_) {
            if (!IsScope(op.kind) && !op.bounds.Intersects(area)) continue;
            if (op.source != source) target.SetSource(source = op.source);
            ReplayOp(target, op);
        }
        target.PopClip();
    }
    if (source) target.SetSource(nullptr);
}

// ---- comparison -----------------------------------------------------------------------------------

bool DisplayList::SameOp(const DisplayList& other, size_t i, size_t j) const {
    const Op& a = ops_[i];
    const Op& b = other.ops_[j];
    if (a.kind != b.kind || a.closed != b.closed || a.count != b.count || !SameColor(a.color, b.color) ||
        !SameColor(a.top, b.top) || a.radius != b.radius || a.width != b.width || a.at != b.at ||
        !SameRect(a.rect, b.rect) || a.image != b.image)
        return false;
    if (a.kind == Kind::Text)
        return SameStyle(a.style, b.style) &&
               std::memcmp(text_.data() + a.first, other.text_.data() + b.first, a.count) == 0;
    if (a.kind == Kind::FillPolygon || a.kind == Kind::StrokePolyline)
        return std::equal(points_.begin() + a.first, points_.begin() + a.first + a.count,
                          other.points_.begin() + b.first);
    return true;
}

bool DisplayList::GrownPart(const DisplayList& before, size_t i, PixelRect& out) const {
    const Op& now = ops_[i];
    const Op& was = before.ops_[i];
    if (now.kind != Kind::StrokePolyline || was.kind != Kind::StrokePolyline || now.closed || was.closed ||
        now.width != was.width || !SameColor(now.color, was.color) || was.count == 0 ||
        now.count <= was.count || !std::isfinite(now.width))
        return false;
    auto first = points_.begin() + now.first;
    if (!std::equal(first, first + was.count, before.points_.begin() + was.first)) return false;
    std::vector<Vec2> added(first + (was.count - 1), first + now.count);
    out = PointBounds(added, std::fabs(now.width) / 2, Whole()).Intersection(now.bounds);
    return true;
}

std::vector<PixelRect> DisplayList::Changes(const DisplayList& before, const DisplayList& after) {
    std::vector<PixelRect> out;
    if (before.size_ != after.size_) return {after.Whole()};
    const size_t n = before.ops_.size(), m = after.ops_.size();
    auto mark = [&out](const PixelRect& r) {
        if (!r.Empty()) out.push_back(r);
    };

    bool sameShape = n == m;
    for (size_t i = 0; sameShape && i < n; ++i) {
        Kind a = before.ops_[i].kind, b = after.ops_[i].kind;
        sameShape = (IsScope(a) || IsScope(b)) ? a == b : true;
    }
    if (sameShape) {
        for (size_t i = 0; i < n; ++i) {
            if (before.SameOp(after, i, i)) continue;
            if (PixelRect grown; after.GrownPart(before, i, grown)) {
                mark(grown);
                continue;
            }
            mark(before.ops_[i].bounds);
            mark(after.ops_[i].bounds);
        }
        return out;
    }

    size_t head = 0;
    while (head < n && head < m && before.SameOp(after, head, head)) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && before.SameOp(after, n - 1 - tail, m - 1 - tail)) ++tail;
    for (size_t i = head; i < n - tail; ++i) {
        if (IsScope(before.ops_[i].kind)) return {after.Whole()};
        mark(before.ops_[i].bounds);
    }
    for (size_t i = head; i < m - tail; ++i) {
        if (IsScope(after.ops_[i].kind)) return {after.Whole()};
        mark(after.ops_[i].bounds);
    }
    return out;
}

} // namespace np
