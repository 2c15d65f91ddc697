#pragma once
// The drawing interface that renderers and the UI draw through. Coordinates are screen pixels with the
// origin at the bottom left and y up, the same as the pointer and the camera's world-to-screen. A
// backend turns the calls into pixels (cairo) or into a list of what was asked for (the recording
// canvas, for tests).
//
//   Clear(color)
//   FillPolygon(points, color)          StrokePolyline(points, width, color, closed)
//   FillCircle(center, r, color)        StrokeCircle(center, r, width, color)
//   FillRoundedRect(rect, radius, color)  StrokeRoundedRect(rect, radius, width, color)
//   FillGradient(rect, radius, bottom, top)  a rounded rect shaded from its bottom colour up to its top one
//   DrawText(text, anchor, style)       MeasureText(text, style)
//   DrawImage(image, rect)
//   PushClip(rect) / PopClip()          PushAlpha(a) / PopAlpha()   (alpha multiplies everything drawn)
//   PushClipUnion(rects)                a clip to several rectangles at once, where the backend has it
//   SetSource(object)                   who draws the calls that follow (kept by the recording canvas)
//   BeginGroup() / EndGroup()           the shapes between make one thing, which a backend may keep
//
// Lines are drawn with round joins and round caps.
#include "engine/math/Math.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace np {

class SceneObject;

struct Rect {
    float x = 0, y = 0; // bottom-left corner
    float width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float size = 24; // pixels
    bool bold = false;
    TextAlign align = TextAlign::Center;
    Color color = Color::Black();
    Color outline = Color::Clear(); // an edge around each letter, drawn beneath its fill
    float outlineWidth = 0;         // pixels
    // The size the text settles at when it is drawn larger or smaller only for a while (a pop-in, a
    // pulse); 0 when `size` is its own. A backend may then draw it from a picture made at a size
    // near `size` and scaled, rather than set up every passing size's letters anew.
    float restSize = 0;
};

// Straight (not premultiplied) RGBA pixels, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Shapes that move or pulse come back to the same places and sizes only on a grid: an eighth of a
// pixel, a step that does not show. A backend that keeps pictures of its calls places them on it.
constexpr float SUBPIXEL_GRID = 8;
inline float OnSubpixelGrid(float v) {
    const float snapped = std::round(v * SUBPIXEL_GRID) / SUBPIXEL_GRID;
    return std::isfinite(snapped) ? snapped : v;
}

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual Vec2 Size() const = 0;
    virtual void Clear(Color color) = 0;
    virtual void FillPolygon(const std::vector<Vec2>& points, Color color) = 0;
    virtual void StrokePolyline(const std::vector<Vec2>& points, float width, Color color,
                                bool closed = false) = 0;
    virtual void FillCircle(Vec2 center, float radius, Color color) = 0;
    virtual void StrokeCircle(Vec2 center, float radius, float width, Color color) = 0;
    virtual void FillRoundedRect(const Rect& rect, float radius, Color color) = 0;
    virtual void StrokeRoundedRect(const Rect& rect, float radius, float width, Color color) = 0;
    // A backend without gradients fills with the colour halfway.
    virtual void FillGradient(const Rect& rect, float radius, Color bottom, Color top) {
        FillRoundedRect(rect, radius, Lerp(bottom, top, 0.5f));
    }
    // `anchor` is the baseline point: its left end, centre or right end as the alignment says.
    virtual void DrawText(std::string_view text, Vec2 anchor, const TextStyle& style) = 0;
    virtual Vec2 MeasureText(std::string_view text, const TextStyle& style) = 0;
    virtual void DrawImage(const Image& image, const Rect& rect) = 0;
    virtual void PushClip(const Rect& rect) = 0;
    // Clips to the union of the rectangles, ended by PopClip, and true; a backend without such clips
    // leaves the clip as it was and returns false.
    virtual bool PushClipUnion(const std::vector<Rect>& /*rects*/) { return false; }
    virtual void PopClip() = 0;
    virtual void PushAlpha(float alpha) = 0;
    virtual void PopAlpha() = 0;
    // The scene object whose drawing follows, or none. Backends that paint ignore it; the recording
    // canvas keeps it with every call, so a check can tell what each shape belongs to.
    virtual void SetSource(const SceneObject* /*object*/) {}
    // The shapes drawn up to EndGroup make one thing of many small parts (a sprite built of a dozen
    // shapes): a backend that keeps pictures may keep them as one, copied whenever the same parts
    // come again at the same place within a pixel. Drawing is the same either way. An inner pair
    // within a group is part of the outer one.
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
};

// What a frame asked to draw, kept as a list: what tests read instead of pixels.
class RecordingCanvas final : public Canvas {
  public:
    enum class Kind {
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
        PopClip
    };
    struct Op {
        Kind kind;
        std::vector<Vec2> points; // polygon and polyline points; circle centre; rect corner and size
        float radius = 0;
        float width = 0;
        Color color;     // with the alpha stack already applied (a gradient's bottom colour)
        Color top;       // a gradient's top colour, likewise
        float alpha = 1; // the alpha stack at the time of the call
        std::string text;
        TextStyle style;
        Rect rect;
        // What drew it (see Canvas::SetSource); good only while that object lives.
        const SceneObject* source = nullptr;
    };

    explicit RecordingCanvas(Vec2 size = {540, 960}) : size_(size) {}
    const std::vector<Op>& Ops() const { return ops_; }
    void Reset() {
        ops_.clear();
        alpha_.assign(1, 1.0f);
        source_ = nullptr;
    }
    // The recorded texts, in drawing order.
    std::vector<std::string> Texts() const;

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
    // The width from the game font's advances (TextMetrics.h), the height the size.
    Vec2 MeasureText(std::string_view text, const TextStyle& style) override;
    void DrawImage(const Image& image, const Rect& rect) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    void PushAlpha(float alpha) override;
    void PopAlpha() override;
    void SetSource(const SceneObject* object) override { source_ = object; }

  private:
    Op& Add(Kind kind, Color color);
    Vec2 size_;
    std::vector<Op> ops_;
    std::vector<float> alpha_{1.0f};
    const SceneObject* source_ = nullptr;
};

} // namespace np
