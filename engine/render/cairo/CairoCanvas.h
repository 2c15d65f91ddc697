#pragma once
// The cairo backend of the canvas: draws into an ARGB image surface that the desktop window shows and
// the headless runner writes out as PNG. Text is DejaVu Sans.
#include "engine/render/Canvas.h"

#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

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

    Vec2 Size() const override { return {float(width_), float(height_)}; }
    void Clear(Color color) override;
    void FillPolygon(const std::vector<Vec2>& points, Color color) override;
    void StrokePolyline(const std::vector<Vec2>& points, float width, Color color,
                        bool closed = false) override;
    void FillCircle(Vec2 center, float radius, Color color) override;
    void StrokeCircle(Vec2 center, float radius, float width, Color color) override;
    void FillRoundedRect(const Rect& rect, float radius, Color color) override;
    void StrokeRoundedRect(const Rect& rect, float radius, float width, Color color) override;
    void DrawText(std::string_view text, Vec2 anchor, const TextStyle& style) override;
    Vec2 MeasureText(std::string_view text, const TextStyle& style) override;
    void DrawImage(const Image& image, const Rect& rect) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    void PushAlpha(float alpha) override;
    void PopAlpha() override;

  private:
    void SetColor(Color c);
    void RoundedRectPath(const Rect& rect, float radius);
    void Font(const TextStyle& style);
    double FlipY(float y) const { return double(height_) - double(y); }

    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::vector<float> alpha_{1.0f};
};

} // namespace np
