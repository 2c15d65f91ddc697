#pragma once
// The cairo backend of the canvas: draws into an ARGB image surface that the desktop window shows and
// the headless runner writes out as PNG. Text is DejaVu Sans.
//
// Shapes and texts that fit in a small picture go through a raster cache (RasterCache.h): the third
// time the same call is made at the same place within a pixel, its picture is kept, and from then on
// it is copied instead of drawn. A group of shapes (Canvas::BeginGroup) is kept as one picture the
// same way. Text measures are kept per string, size and weight.
#include "engine/render/Canvas.h"
#include "engine/render/cairo/RasterCache.h"

#include <string>
#include <unordered_map>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace np {

class CairoCanvas final : public Canvas {
  public:
    CairoCanvas(int width, int height);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    // Premultiplied ARGB32, native byte order, rows from the top; Stride() bytes per row.
    const unsigned char* Pixels();
    int Stride() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Straight RGBA of one pixel, (0, 0) at the bottom left as everywhere on the canvas.
    Color PixelAt(int x, int y);
    // Writes the picture as PNG; false (with an error in the log) when the file cannot be written.
    bool WritePng(const std::string& path);
    // Reads a PNG into an image; an empty image (with an error in the log) when it cannot.
    static Image LoadPng(const std::string& path);
    // The pictures kept of shapes and texts drawn again and again. Without them every call is
    // rasterised where it is drawn (how tests get a reference picture to hold the cached one against).
    const RasterCache& Pictures() const { return pictures_; }
    void KeepPictures(bool keep);
    // Text larger than this, in pixels, is not drawn (and measured at this size, then scaled).
    static constexpr float MAX_TEXT_SIZE = 16384;

    Vec2 Size() const override { return {float(width_), float(height_)}; }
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
    bool PushClipUnion(const std::vector<Rect>& rects) override;
    void PopClip() override;
    void PushAlpha(float alpha) override;
    void PopAlpha() override;
    void BeginGroup() override;
    void EndGroup() override;

  private:
    // One call that can be cached, in device pixels (y down).
    struct Shape {
        enum class Kind : uint8_t {
            Polygon,
            Polyline,
            Disc,
            Circle,
            FillRoundedRect,
            StrokeRoundedRect,
            FillGradient,
            Text
        };
        Kind kind = Kind::Disc;
        bool closed = false;
        std::vector<double> xy; // device points as x, y pairs: vertices, a centre, a corner, a text origin
        double radius = 0;
        double lineWidth = 0;         // strokes
        double width = 0, height = 0; // rounded rects
        Color color, outline;
        Color top; // a gradient's top colour (`color` is its bottom one)
        double alpha = 1;
        TextStyle style;
        std::string_view text;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // device bounds of what it may touch
    };
    Shape& Begin(Shape::Kind kind, Color color);
    void Paint(Shape& shape);
    void PaintOn(cairo_t* cr, const Shape& shape, double ox, double oy);
    // Appends the key of a shape drawn at (ox, oy) into a picture w x h (of its cover alone: `mask`)
    // to key_.
    void KeyOf(const Shape& shape, int ox, int oy, int w, int h, bool mask);
    cairo_surface_t* PictureOf(const Shape& shape, int ox, int oy, int w, int h, bool mask);
    // Draws the shapes of a group held back so far one by one, and stops holding them back.
    void FlushGroup();
    void PaintGroup();
    void Font(cairo_t* cr, const TextStyle& style);
    bool WithinReach(Rect& rect, float& radius, float lineWidth) const;
    struct TextExtents {
        double left, top, width, height, advance; // ink box from the origin (y down), and the advance
    };
    const TextExtents& Extents(std::string_view text, const TextStyle& style);
    // Text on its way to its resting size (TextStyle::restSize): the size its picture is made at, or
    // 0 when it is drawn at its own size.
    static double PassingSize(const TextStyle& style);
    void DrawPassingText(std::string_view text, Vec2 anchor, const TextStyle& style, double madeAt);
    double FlipY(float y) const { return double(height_) - double(y); }

    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    cairo_font_face_t* faces_[2]; // normal, bold
    std::vector<float> alpha_{1.0f};
    Shape shape_;     // the call being made (its storage reused)
    std::string key_; // its key in the picture cache
    RasterCache pictures_;
    uint64_t designerData_ = 0;
    bool keepPictures_ = true;
    std::vector<bool> clips_; // open clips: whether each lies on whole pixels
    int roughClips_ = 0;      // open clips that do not
    std::unordered_map<std::string, TextExtents> extents_;
    int groupDepth_ = 0;
    bool grouping_ = false;    // shapes are held back in group_ until the group ends
    std::vector<Shape> group_; // its first grouped_ entries (the rest keep their storage for reuse)
    size_t grouped_ = 0;
};

} // namespace np
