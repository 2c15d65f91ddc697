#include "engine/render/cairo/CairoCanvas.h"

#include "engine/core/Log.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace np {

CairoCanvas::CairoCanvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)),
      cr_(cairo_create(surface_)) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

CairoCanvas::~CairoCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

const unsigned char* CairoCanvas::Pixels() {
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

int CairoCanvas::Stride() const {
    return cairo_image_surface_get_stride(surface_);
}

Color CairoCanvas::PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const unsigned char* row = Pixels() + size_t(Stride()) * size_t(height_ - 1 - y);
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    float a = float((px >> 24) & 0xff) / 255.0f;
    auto channel = [&](int shift) { return a > 0 ? float((px >> shift) & 0xff) / 255.0f / a : 0.0f; };
    return {channel(16), channel(8), channel(0), a};
}

bool CairoCanvas::WritePng(const std::string& path) {
    cairo_surface_flush(surface_);
    cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        Log::Error("Cannot write the picture \"" + path + "\": " + cairo_status_to_string(status));
        return false;
    }
    return true;
}

Image CairoCanvas::LoadPng(const std::string& path) {
    Image image;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        Log::Error("Cannot read the picture \"" + path +
                   "\": " + cairo_status_to_string(cairo_surface_status(s)));
        cairo_surface_destroy(s);
        return image;
    }
    cairo_surface_flush(s);
    image.width = cairo_image_surface_get_width(s);
    image.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    bool hasAlpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(stride) * size_t(y));
        for (int x = 0; x < image.width; ++x) {
            uint32_t px = row[x];
            uint32_t a = hasAlpha ? (px >> 24) & 0xff : 255;
            auto un = [&](int shift) -> uint8_t {
                uint32_t c = (px >> shift) & 0xff;
                return uint8_t(a ? std::min<uint32_t>(255, c * 255 / a) : 0);
            };
            uint8_t* out = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            out[0] = un(16);
            out[1] = un(8);
            out[2] = un(0);
            out[3] = uint8_t(a);
        }
    }
    cairo_surface_destroy(s);
    return image;
}

void CairoCanvas::SetColor(Color c) {
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, double(c.a) * double(alpha_.back()));
}

void CairoCanvas::Clear(Color color) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void CairoCanvas::FillPolygon(const std::vector<Vec2>& points, Color color) {
    if (points.size() < 3) return;
    cairo_new_path(cr_);
    for (const Vec2& p : points) cairo_line_to(cr_, p.x, FlipY(p.y));
    cairo_close_path(cr_);
    SetColor(color);
    cairo_fill(cr_);
}

void CairoCanvas::StrokePolyline(const std::vector<Vec2>& points, float width, Color color, bool closed) {
    if (points.empty() || !(width > 0)) return;
    cairo_new_path(cr_);
    for (const Vec2& p : points) cairo_line_to(cr_, p.x, FlipY(p.y));
    if (points.size() == 1) cairo_line_to(cr_, points[0].x, FlipY(points[0].y)); // a dot, with round caps
    if (closed) cairo_close_path(cr_);
    cairo_set_line_width(cr_, width);
    SetColor(color);
    cairo_stroke(cr_);
}

void CairoCanvas::FillCircle(Vec2 center, float radius, Color color) {
    if (!(radius > 0)) return;
    cairo_new_path(cr_);
    cairo_arc(cr_, center.x, FlipY(center.y), radius, 0, 2 * M_PI);
    SetColor(color);
    cairo_fill(cr_);
}

void CairoCanvas::StrokeCircle(Vec2 center, float radius, float width, Color color) {
    if (!(radius > 0) || !(width > 0)) return;
    cairo_new_path(cr_);
    cairo_arc(cr_, center.x, FlipY(center.y), radius, 0, 2 * M_PI);
    cairo_set_line_width(cr_, width);
    SetColor(color);
    cairo_stroke(cr_);
}

void CairoCanvas::RoundedRectPath(const Rect& r, float radius) {
    double x = r.x, y = FlipY(r.y + r.height), w = r.width, h = r.height;
    double rad = std::clamp(double(radius), 0.0, std::min(w, h) / 2);
    cairo_new_path(cr_);
    cairo_arc(cr_, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void CairoCanvas::FillRoundedRect(const Rect& rect, float radius, Color color) {
    if (!(rect.width > 0) || !(rect.height > 0)) return;
    RoundedRectPath(rect, radius);
    SetColor(color);
    cairo_fill(cr_);
}

void CairoCanvas::StrokeRoundedRect(const Rect& rect, float radius, float width, Color color) {
    if (!(rect.width > 0) || !(rect.height > 0) || !(width > 0)) return;
    RoundedRectPath(rect, radius);
    cairo_set_line_width(cr_, width);
    SetColor(color);
    cairo_stroke(cr_);
}

void CairoCanvas::Font(const TextStyle& style) {
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, std::max(style.size, 1.0f));
}

Vec2 CairoCanvas::MeasureText(std::string_view text, const TextStyle& style) {
    Font(style);
    std::string s(text);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    return {float(ext.x_advance), float(ext.height)};
}

void CairoCanvas::DrawText(std::string_view text, Vec2 anchor, const TextStyle& style) {
    if (text.empty()) return;
    Font(style);
    std::string s(text);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    double x = anchor.x;
    if (style.align == TextAlign::Center) x -= ext.x_advance / 2;
    if (style.align == TextAlign::Right) x -= ext.x_advance;
    cairo_move_to(cr_, x, FlipY(anchor.y));
    if (style.outline.a > 0 && style.outlineWidth > 0) {
        cairo_text_path(cr_, s.c_str());
        cairo_set_line_width(cr_, 2.0 * style.outlineWidth); // half of the stroke falls under the fill
        SetColor(style.outline);
        cairo_stroke_preserve(cr_);
        SetColor(style.color);
        cairo_fill(cr_);
        return;
    }
    SetColor(style.color);
    cairo_show_text(cr_, s.c_str());
    cairo_new_path(cr_);
}

void CairoCanvas::DrawImage(const Image& image, const Rect& rect) {
    if (image.Empty() || !(rect.width > 0) || !(rect.height > 0)) return;
    // Cairo wants premultiplied native ARGB; build it once per call (sprites are small).
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(stride) * size_t(y));
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* in = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            uint32_t a = in[3];
            auto pre = [&](uint8_t c) { return uint32_t(c) * a / 255; };
            row[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_save(cr_);
    cairo_translate(cr_, rect.x, FlipY(rect.y + rect.height));
    cairo_scale(cr_, rect.width / image.width, rect.height / image.height);
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_paint_with_alpha(cr_, alpha_.back());
    cairo_restore(cr_);
    cairo_surface_destroy(s);
}

void CairoCanvas::PushClip(const Rect& rect) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x, FlipY(rect.y + rect.height), rect.width, rect.height);
    cairo_clip(cr_);
}

void CairoCanvas::PopClip() {
    cairo_restore(cr_);
}
void CairoCanvas::PushAlpha(float alpha) {
    alpha_.push_back(alpha_.back() * Clamp01(alpha));
}
void CairoCanvas::PopAlpha() {
    if (alpha_.size() > 1) alpha_.pop_back();
}

} // namespace np
