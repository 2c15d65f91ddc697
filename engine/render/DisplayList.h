#pragma once
// A display list: one frame's drawing calls kept as data. It is a Canvas, so a frame records into it
// exactly as it would draw anywhere; the list can then be drawn onto another canvas, whole or only in
// chosen areas, and compared with another frame's list to find where the two would draw differently.
//
//   Begin(measure)            starts an empty list; its size and text measures are those of `measure`
//   Replay(target)            draws the whole list onto a canvas, call for call
//   Replay(target, areas)     draws it clipped to the areas, skipping the calls that cannot reach them
//   Changes(before, after)    pixel areas outside which the two lists draw the same pixels
//   Size(), OpCount(), Bounds(i)
//
// Each call keeps the pixels it may touch (its bounds: conservative, a pixel of antialiasing
// included, cut to the clip it is drawn in). Alpha, clip and group scopes are kept as calls too, so a
// replay makes exactly the calls the frame made; a scope's bounds are those of everything drawn inside
// it.
#include "engine/render/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace np {

// A rectangle of whole pixels (origin at the bottom left, y up, as on every canvas).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 exclusive
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t Area() const { return Empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    bool Intersects(const PixelRect& o) const {
        return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    PixelRect Union(const PixelRect& o) const;
    PixelRect Intersection(const PixelRect& o) const;
    Rect ToRect() const { return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)}; }
    // The whole pixels that a rectangle (of floats) touches, grown by `pad` pixels each side. Not finite:
    // `fallback`.
    static PixelRect Around(float xMin, float yMin, float xMax, float yMax, float pad,
                            const PixelRect& fallback);
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class DisplayList final : public Canvas {
  public:
    enum class Kind : uint8_t {
        Clear,
        FillPolygon,
        StrokePolyline,
        FillCircle,
        StrokeCircle,
        FillRoundedRect,
        StrokeRoundedRect,
        FillGradient,
        Text,
        Image,
        PushClip,
        PopClip,
        PushAlpha,
        PopAlpha,
        BeginGroup,
        EndGroup
    };
    struct Op {
        Kind kind = Kind::Clear;
        bool closed = false;
        uint32_t first = 0, count = 0; // points (polygons, polylines) or text bytes
        Color color;                   // a gradient's bottom colour
        Color top;                     // a gradient's top colour
        float radius = 0, width = 0;   // also the alpha of PushAlpha
        Vec2 at{0};                    // circle centre, text anchor
        Rect rect;                     // rounded rects, images, clips
        TextStyle style;               // text
        const Image* image = nullptr;
        const SceneObject* source = nullptr; // passed on at replay, never compared
        PixelRect bounds;
    };

    void Begin(Canvas& measure);
    void Replay(Canvas& target) const;
    void Replay(Canvas& target, const std::vector<PixelRect>& areas) const;
    static std::vector<PixelRect> Changes(const DisplayList& before, const DisplayList& after);

    size_t OpCount() const { return ops_.size(); }
    const Op& At(size_t i) const { return ops_[i]; }
    const PixelRect& Bounds(size_t i) const { return ops_[i].bounds; }
    PixelRect Whole() const { return {0, 0, int(size_.x), int(size_.y)}; }

    Vec2 Size() const override { return size_; }
    void Clear(Color color) override;
    void FillPolygon(const std::vector<Vec2>& points, Color color) override;
    void StrokePolyline(const std::vector<Vec2>& points, float width, Color color,
                        bool closed = false) override;
    void FillCircle(Vec2 center, float radius, Color color) override;
    void StrokeCircle(Vec2 center, float radius, float width, Color color) override;
    void FillRoundedRect(const Rect& rect, float radius, Color color) override;
    void StrokeRoundedRect(const Rect& rect, float radius, float width, Color color) override;
    void FillGradient(const Rect& rect, float radius, Color bottom, Color top) override;
    void DrawText(std::string_view text, Vec2 anchor, const TextStyle& style) override;
    Vec2 MeasureText(std::string_view text, const TextStyle& style) override;
    void DrawImage(const Image& image, const Rect& rect) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    void PushAlpha(float alpha) override;
    void PopAlpha() override;
    void SetSource(const SceneObject* object) override { source_ = object; }
    void BeginGroup() override;
    void EndGroup() override;

  private:
    Op& Add(Kind kind, PixelRect bounds);
    void PointsOf(const std::vector<Vec2>& points, Op& op);
    void CloseScope(Kind opener);
    bool SameOp(const DisplayList& other, size_t i, size_t j) const;
    // Whether op i is op i of `before` with points added at its end; then `out` is what they reach.
    bool GrownPart(const DisplayList& before, size_t i, PixelRect& out) const;
    void ReplayOp(Canvas& target, const Op& op) const;

    Canvas* measure_ = nullptr;
    const SceneObject* source_ = nullptr;
    Vec2 size_{0};
    std::vector<Op> ops_;
    std::vector<Vec2> points_;
    std::string text_;
    // Open scopes: the op that opened each (their bounds grow with what is drawn inside), and the clip
    // that applies now.
    std::vector<uint32_t> scopes_;
    std::vector<PixelRect> clips_;
    mutable std::vector<Vec2> replayPoints_;
};

} // namespace np
