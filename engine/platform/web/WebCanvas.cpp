#include "engine/platform/web/WebCanvas.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

// The context lives on the module so that each call finds it without a lookup in the page. Colours
// go over as four floats and become an rgba() string on the far side: the context takes nothing else.
// clang-format off
EM_JS(void, np_canvas_open, (), {
    const canvas = document.getElementById("canvas");
    Module.npCanvas = canvas;
    Module.npContext = canvas.getContext("2d", { alpha: false });
    // The page's size is read again only when the browser says it may have changed: each read makes
    // the browser bring its layout up to date, and a frame that changes nothing should cost nothing.
    Module.npFitDue = true;
    const due = function() { Module.npFitDue = true; };
    window.addEventListener("resize", due);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", due);
    // A window moved to a screen of another pixel ratio may hear no resize.
    const watchRatio = function() {
        const query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
        const changed = function() { due(); watchRatio(); };
        if (query.addEventListener) query.addEventListener("change", changed, { once: true });
        else if (query.addListener) query.addListener(function once() { query.removeListener(once); changed(); });
    };
    if (window.matchMedia) watchRatio();
    Module.npRgba = function(r, g, b, a) {
        const c = (v) => Math.round(Math.min(Math.max(v, 0), 1) * 255);
        return "rgba(" + c(r) + "," + c(g) + "," + c(b) + "," + Math.min(Math.max(a, 0), 1) + ")";
    };
    Module.npPath = function(ptr, count, closed) {
        const ctx = Module.npContext;
        const at = ptr >> 2;
        ctx.beginPath();
        for (let i = 0; i < count; ++i) {
            const x = HEAPF32[at + 2 * i], y = HEAPF32[at + 2 * i + 1];
            if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
        }
        if (count === 1) ctx.lineTo(HEAPF32[at], HEAPF32[at + 1]);
        if (closed) ctx.closePath();
    };
    Module.npRoundedRect = function(x, y, w, h, radius) {
        const ctx = Module.npContext;
        const rad = Math.min(Math.max(radius, 0), Math.min(w, h) / 2);
        ctx.beginPath();
        ctx.moveTo(x + rad, y);
        ctx.arcTo(x + w, y, x + w, y + h, rad);
        ctx.arcTo(x + w, y + h, x, y + h, rad);
        ctx.arcTo(x, y + h, x, y, rad);
        ctx.arcTo(x, y, x + w, y, rad);
        ctx.closePath();
    };
});

// Writes the new backing size into out[0..2] (width, height, ratio) and answers whether it changed.
// The canvas fills the page's whole viewport: the game fits its camera and its UI to any shape.
// The backing store follows the device's pixels up to two per CSS pixel: past that a phone's browser
// spends most of each frame putting pixels on the screen that no eye tells apart at arm's length, and
// text at twice the CSS size stays sharp.
EM_JS(int, np_canvas_fit_due, (), {
    return Module.npFitDue ? 1 : 0;
});

EM_JS(int, np_canvas_fit, (float* out), {
    Module.npFitDue = false;
    const canvas = Module.npCanvas;
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    const cssW = Math.max(window.innerWidth, 1), cssH = Math.max(window.innerHeight, 1);
    const w = Math.max(1, Math.round(cssW * ratio)), h = Math.max(1, Math.round(cssH * ratio));
    if (canvas.style.width !== cssW + "px") canvas.style.width = cssW + "px";
    if (canvas.style.height !== cssH + "px") canvas.style.height = cssH + "px";
    const changed = canvas.width !== w || canvas.height !== h;
    if (changed) { canvas.width = w; canvas.height = h; }
    const ctx = Module.npContext;
    ctx.lineJoin = "round";
    ctx.lineCap = "round";
    ctx.textBaseline = "alphabetic";
    HEAPF32[(out >> 2) + 0] = w;
    HEAPF32[(out >> 2) + 1] = h;
    HEAPF32[(out >> 2) + 2] = ratio;
    return changed ? 1 : 0;
});

EM_JS(void, np_canvas_clear, (float r, float g, float b, float a), {
    const ctx = Module.npContext;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalCompositeOperation = "copy";
    ctx.fillStyle = Module.npRgba(r, g, b, a);
    ctx.fillRect(0, 0, Module.npCanvas.width, Module.npCanvas.height);
    ctx.restore();
});

EM_JS(void, np_canvas_fill_path, (const float* points, int count, float r, float g, float b, float a), {
    Module.npPath(points, count, true);
    Module.npContext.fillStyle = Module.npRgba(r, g, b, a);
    Module.npContext.fill();
});

EM_JS(void, np_canvas_stroke_path, (const float* points, int count, int closed, float width, float r, float g,
                                    float b, float a), {
    Module.npPath(points, count, closed);
    const ctx = Module.npContext;
    ctx.lineWidth = width;
    ctx.strokeStyle = Module.npRgba(r, g, b, a);
    ctx.stroke();
});

EM_JS(void, np_canvas_circle, (float x, float y, float radius, float width, float r, float g, float b, float a), {
    const ctx = Module.npContext;
    ctx.beginPath();
    ctx.arc(x, y, radius, 0, 2 * Math.PI);
    const style = Module.npRgba(r, g, b, a);
    if (width > 0) { ctx.lineWidth = width; ctx.strokeStyle = style; ctx.stroke(); }
    else { ctx.fillStyle = style; ctx.fill(); }
});

EM_JS(void, np_canvas_rounded_rect, (float x, float y, float w, float h, float radius, float width, float r,
                                     float g, float b, float a), {
    const ctx = Module.npContext;
    Module.npRoundedRect(x, y, w, h, radius);
    const style = Module.npRgba(r, g, b, a);
    if (width > 0) { ctx.lineWidth = width; ctx.strokeStyle = style; ctx.stroke(); }
    else { ctx.fillStyle = style; ctx.fill(); }
});

// y is the top edge (the context's y runs down): the shade runs from the bottom colour at y + h up.
EM_JS(void, np_canvas_gradient, (float x, float y, float w, float h, float radius, float br, float bg, float bb,
                                 float ba, float tr, float tg, float tb, float ta), {
    const ctx = Module.npContext;
    Module.npRoundedRect(x, y, w, h, radius);
    const shade = ctx.createLinearGradient(0, y + h, 0, y);
    shade.addColorStop(0, Module.npRgba(br, bg, bb, ba));
    shade.addColorStop(1, Module.npRgba(tr, tg, tb, ta));
    ctx.fillStyle = shade;
    ctx.fill();
});

EM_JS(void, np_canvas_font, (float size, int bold), {
    Module.npContext.font = (bold ? "bold " : "") + size + "px DejaVu Sans, Verdana, sans-serif";
});

// out: advance and height of the text in the current font.
EM_JS(void, np_canvas_measure, (const char* text, float* out), {
    const m = Module.npContext.measureText(UTF8ToString(text));
    HEAPF32[(out >> 2) + 0] = m.width;
    HEAPF32[(out >> 2) + 1] = (m.actualBoundingBoxAscent || 0) + (m.actualBoundingBoxDescent || 0);
});

EM_JS(void, np_canvas_text, (const char* text, float x, float y, int align, float r, float g, float b, float a,
                             float or_, float og, float ob, float oa, float outlineWidth), {
    const ctx = Module.npContext;
    const s = UTF8ToString(text);
    ctx.textAlign = align === 1 ? "center" : align === 2 ? "right" : "left";
    if (outlineWidth > 0 && oa > 0) {
        // Half of the stroke falls under the fill, as on the desktop.
        ctx.lineJoin = "round";
        ctx.lineWidth = 2 * outlineWidth;
        ctx.strokeStyle = Module.npRgba(or_, og, ob, oa);
        ctx.strokeText(s, x, y);
    }
    ctx.fillStyle = Module.npRgba(r, g, b, a);
    ctx.fillText(s, x, y);
});

EM_JS(void, np_canvas_image, (const unsigned char* rgba, int iw, int ih, float x, float y, float w, float h,
                              float alpha), {
    if (!Module.npScratch) Module.npScratch = document.createElement("canvas");
    const scratch = Module.npScratch;
    if (scratch.width !== iw || scratch.height !== ih) { scratch.width = iw; scratch.height = ih; }
    const pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, iw * ih * 4).slice(), iw, ih);
    scratch.getContext("2d").putImageData(pixels, 0, 0);
    const ctx = Module.npContext;
    ctx.save();
    ctx.globalAlpha = Math.min(Math.max(alpha, 0), 1);
    ctx.drawImage(scratch, x, y, w, h);
    ctx.restore();
});

EM_JS(void, np_canvas_push_clip, (float x, float y, float w, float h), {
    const ctx = Module.npContext;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
});

EM_JS(void, np_canvas_pop_clip, (), {
    Module.npContext.restore();
});
// clang-format on

namespace np {

WebCanvas::WebCanvas() {
    np_canvas_open();
}

bool WebCanvas::FitDue() const {
    return np_canvas_fit_due() != 0;
}

bool WebCanvas::Fit() {
    float out[3] = {1, 1, 1};
    bool changed = np_canvas_fit(out) != 0;
    if (changed) fontSize_ = -1; // a new backing size resets the context
    width_ = std::max(1, int(out[0]));
    height_ = std::max(1, int(out[1]));
    ratio_ = out[2] > 0 ? out[2] : 1;
    return changed;
}

const float* WebCanvas::Flipped(const std::vector<Vec2>& points) {
    scratch_.resize(points.size() * 2);
    for (size_t i = 0; i < points.size(); ++i) {
        scratch_[2 * i] = points[i].x;
        scratch_[2 * i + 1] = FlipY(points[i].y);
    }
    return scratch_.data();
}

void WebCanvas::Clear(Color color) {
    np_canvas_clear(color.r, color.g, color.b, color.a);
}

void WebCanvas::FillPolygon(const std::vector<Vec2>& points, Color color) {
    if (points.size() < 3) return;
    Color c = Faded(color);
    np_canvas_fill_path(Flipped(points), int(points.size()), c.r, c.g, c.b, c.a);
}

void WebCanvas::StrokePolyline(const std::vector<Vec2>& points, float width, Color color, bool closed) {
    if (points.empty() || !(width > 0)) return;
    Color c = Faded(color);
    np_canvas_stroke_path(Flipped(points), int(points.size()), closed ? 1 : 0, width, c.r, c.g, c.b, c.a);
}

void WebCanvas::FillCircle(Vec2 center, float radius, Color color) {
    if (!(radius > 0)) return;
    Color c = Faded(color);
    np_canvas_circle(center.x, FlipY(center.y), radius, 0, c.r, c.g, c.b, c.a);
}

void WebCanvas::StrokeCircle(Vec2 center, float radius, float width, Color color) {
    if (!(radius > 0) || !(width > 0)) return;
    Color c = Faded(color);
    np_canvas_circle(center.x, FlipY(center.y), radius, width, c.r, c.g, c.b, c.a);
}

void WebCanvas::FillRoundedRect(const Rect& rect, float radius, Color color) {
    if (!(rect.width > 0) || !(rect.height > 0)) return;
    Color c = Faded(color);
    np_canvas_rounded_rect(rect.x, FlipY(rect.y + rect.height), rect.width, rect.height, radius, 0, c.r, c.g,
                           c.b, c.a);
}

void WebCanvas::StrokeRoundedRect(const Rect& rect, float radius, float width, Color color) {
    if (!(rect.width > 0) || !(rect.height > 0) || !(width > 0)) return;
    Color c = Faded(color);
    np_canvas_rounded_rect(rect.x, FlipY(rect.y + rect.height), rect.width, rect.height, radius, width, c.r,
                           c.g, c.b, c.a);
}

void WebCanvas::FillGradient(const Rect& rect, float radius, Color bottom, Color top) {
    if (!(rect.width > 0) || !(rect.height > 0)) return;
    const Color b = Faded(bottom), t = Faded(top);
    np_canvas_gradient(rect.x, FlipY(rect.y + rect.height), rect.width, rect.height, radius, b.r, b.g, b.b,
                       b.a, t.r, t.g, t.b, t.a);
}

float WebCanvas::FontSize(float size) {
    return std::max(1.0f, std::round(size * FONT_STEPS) / FONT_STEPS);
}

void WebCanvas::UseFont(float size, bool bold) {
    if (size == fontSize_ && bold == fontBold_) return;
    np_canvas_font(size, bold ? 1 : 0);
    fontSize_ = size;
    fontBold_ = bold;
}

Vec2 WebCanvas::MeasureText(std::string_view text, const TextStyle& style) {
    // The same labels are measured every frame, often at a size that a tween changes each frame, and
    // the context takes longer to measure a text than to draw it. A text's size grows in step with its
    // font's, so each text is measured once, at one size, and scaled.
    std::string key(text);
    key.push_back(style.bold ? 'b' : 'r');
    auto found = measured_.find(key);
    if (found == measured_.end()) {
        UseFont(MEASURED_SIZE, style.bold);
        float out[2] = {0, 0};
        np_canvas_measure(std::string(text).c_str(), out);
        // Texts that change each frame (a timer, a score) would grow it without end.
        if (measured_.size() >= MEASURED_MAX) measured_.clear();
        found = measured_.emplace(std::move(key), Vec2(out[0], out[1])).first;
    }
    return found->second * (FontSize(style.size) / MEASURED_SIZE);
}

void WebCanvas::DrawText(std::string_view text, Vec2 anchor, const TextStyle& style) {
    if (text.empty()) return;
    UseFont(FontSize(style.size), style.bold);
    std::string s(text);
    Color c = Faded(style.color);
    int align = style.align == TextAlign::Center ? 1 : style.align == TextAlign::Right ? 2 : 0;
    Color o = Faded(style.outline);
    np_canvas_text(s.c_str(), anchor.x, FlipY(anchor.y), align, c.r, c.g, c.b, c.a, o.r, o.g, o.b, o.a,
                   style.outlineWidth);
}

void WebCanvas::DrawImage(const Image& image, const Rect& rect) {
    if (image.Empty() || !(rect.width > 0) || !(rect.height > 0)) return;
    if (image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return;
    np_canvas_image(image.rgba.data(), image.width, image.height, rect.x, FlipY(rect.y + rect.height),
                    rect.width, rect.height, alpha_.back());
}

void WebCanvas::PushClip(const Rect& rect) {
    np_canvas_push_clip(rect.x, FlipY(rect.y + rect.height), rect.width, rect.height);
}

void WebCanvas::PopClip() {
    np_canvas_pop_clip();
    fontSize_ = -1; // the context's restore took back a font set inside the clip
}

void WebCanvas::PushAlpha(float alpha) {
    alpha_.push_back(alpha_.back() * Clamp01(alpha));
}

void WebCanvas::PopAlpha() {
    if (alpha_.size() > 1) alpha_.pop_back();
}

} // namespace np
