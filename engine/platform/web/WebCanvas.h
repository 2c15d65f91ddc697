#pragma once
// The browser backend of the canvas: draws on the 2D context of the page's <canvas id="canvas">. The
// canvas's backing store has device pixels (its CSS size times the device pixel ratio), and those are
// the game's screen pixels, so lines stay sharp on a phone. The context's y runs down; ours runs up.
#include "engine/render/Canvas.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace np {

class WebCanvas final : public Canvas {
  public:
    WebCanvas();

    // Sizes the canvas to the page's whole viewport and its backing store to the device pixel ratio;
    // answers whether the size changed since the last call.
    bool Fit();
    // Whether the page may have changed its size or pixel ratio since the last Fit (the first Fit is
    // always due).
    bool FitDue() const;
    // The device pixel ratio the backing store was last sized with.
    float PixelRatio() const { return ratio_; }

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
    void PopClip() override;
    void PushAlpha(float alpha) override;
    void PopAlpha() override;

  private:
    // The points flipped to the context's y-down pixels, as x, y pairs.
    const float* Flipped(const std::vector<Vec2>& points);
    float FlipY(float y) const { return float(height_) - y; }
    Color Faded(Color c) const { return {c.r, c.g, c.b, c.a * alpha_.back()}; }
    // Sets the context's font unless it is the one set last: the context parses each font it is given.
    void UseFont(float size, bool bold);
    // The size a text is drawn at: its own to the quarter pixel, at least one. The context builds a
    // font's letters anew for each size it meets, and a tween changes a text's size every frame.
    static float FontSize(float size);

    static constexpr float FONT_STEPS = 4; // sizes per pixel

    static constexpr size_t MEASURED_MAX = 4096;
    static constexpr float MEASURED_SIZE = 100; // pixels

    int width_ = 1, height_ = 1;
    float ratio_ = 1;
    std::vector<float> alpha_{1.0f};
    std::vector<float> scratch_;
    float fontSize_ = -1; // none set
    bool fontBold_ = false;
    // Each text's size at MEASURED_SIZE, by the text and its weight.
    std::unordered_map<std::string, Vec2> measured_;
};

} // namespace np
