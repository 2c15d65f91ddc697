/*
 * Each drawing call is appended to one list as an entry and nothing is painted. The calls go
 * through a shared helper that stamps the entry with the current alpha and source object, then
 * fill in their own geometry. Alpha is therefore resolved at recording time, while clips are kept
 * only as entries in sequence and do not cut or drop what follows.
 */
#include "engine/render/Canvas.h"

#include "engine/render/TextMetrics.h"

namespace np {

// The returned reference lasts only until the next Add, which may reallocate the list, so callers
// fill it in at once. With 0.5 on top of the alpha stack, a colour alpha of 0.8 is stored as 0.4.
RecordingCanvas::Op& RecordingCanvas::Add(Kind kind, Color color) {
    Op op;
    op.kind = kind;
    op.alpha = alpha_.back();
    op.color = color;
    op.color.a *= op.alpha;
    op.source = source_;
    ops_.push_back(std::move(op));
    return ops_.back();
}

std::vector<std::string> RecordingCanvas::Texts() const {
    std::vector<std::string> out;
    for (const Op& op : ops_)
        if (op.kind == Kind::Text) out.push_back(op.text);
    return out;
}

void RecordingCanvas::Clear(Color color) {
    Add(Kind::Clear, color);
}

void RecordingCanvas::FillPolygon(const std::vector<Vec2>& points, Color color) {
    Add(Kind::FillPolygon, color).points = points;
}

void RecordingCanvas::StrokePolyline(const std::vector<Vec2>& points, float width, Color color, bool closed) {
    Op& op = Add(Kind::StrokePolyline, color);
    op.points = points;
    op.width = width;
    // Closing repeats the first point, so a triangle is stored as four points; front() on an empty
    // list would be undefined.
    if (closed && !points.empty()) op.points.push_back(points.front());
}

void RecordingCanvas::FillCircle(Vec2 center, float radius, Color color) {
    Op& op = Add(Kind::FillCircle, color);
    op.points = {center};
    op.radius = radius;
}

void RecordingCanvas::StrokeCircle(Vec2 center, float radius, float width, Color color) {
    Op& op = Add(Kind::StrokeCircle, color);
    op.points = {center};
    op.radius = radius;
    op.width = width;
}

void RecordingCanvas::FillRoundedRect(const Rect& rect, float radius, Color color) {
    Op& op = Add(Kind::FillRoundedRect, color);
    op.rect = rect;
    op.radius = radius;
}

void RecordingCanvas::StrokeRoundedRect(const Rect& rect, float radius, float width, Color color) {
    Op& op = Add(Kind::StrokeRoundedRect, color);
    op.rect = rect;
    op.radius = radius;
    op.width = width;
}

void RecordingCanvas::FillGradient(const Rect& rect, float radius, Color bottom, Color top) {
    Op& op = Add(Kind::FillGradient, bottom);
    op.rect = rect;
    op.radius = radius;
    op.top = top;
    // Add has scaled only the bottom colour.
    op.top.a *= op.alpha;
}

void RecordingCanvas::DrawText(std::string_view text, Vec2 anchor, const TextStyle& style) {
    Op& op = Add(Kind::Text, style.color);
    op.text = std::string(text);
    op.style = style;
    op.points = {anchor};
}

Vec2 RecordingCanvas::MeasureText(std::string_view text, const TextStyle& style) {
    return {TextWidth(text, style.size, style.bold), style.size};
}

void RecordingCanvas::DrawImage(const Image& image, const Rect& rect) {
    Op& op = Add(Kind::Image, Color::White());
    op.rect = rect;
    // For an image, width and radius carry its pixel dimensions; the pixels are not kept.
    op.width = float(image.width);
    op.radius = float(image.height);
}

void RecordingCanvas::PushClip(const Rect& rect) {
    Add(Kind::PushClip, Color::White()).rect = rect;
}
void RecordingCanvas::PopClip() {
    Add(Kind::PopClip, Color::White());
}
void RecordingCanvas::PushAlpha(float alpha) {
    // Stores the running product, so the top alone is the full alpha: 0.5 inside 0.5 gives 0.25.
    alpha_.push_back(alpha_.back() * Clamp01(alpha));
}
void RecordingCanvas::PopAlpha() {
    // The base 1 stays through surplus pops, because Add reads back() unconditionally.
    if (alpha_.size() > 1) alpha_.pop_back();
}

} // namespace np
