#include "engine/render/cairo/CairoCanvas.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/Sprites.h"

#include <cairo.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace np {

CairoCanvas::CairoCanvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)), cr_(cairo_create(surface_)),
      pictures_(RasterCache::BudgetFor(size_t(cairo_image_surface_get_stride(surface_)) * size_t(height_))) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    for (int bold = 0; bold < 2; ++bold)
        faces_[bold] = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                                  bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

CairoCanvas::~CairoCanvas() {
    pictures_.Clear(); // before the context that may still hold one of them as its source
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    for (cairo_font_face_t* f : faces_) cairo_font_face_destroy(f);
}

const unsigned char* CairoCanvas::Pixels() {
    FlushGroup();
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
    FlushGroup();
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
    // The library opens the file itself: a FIFO there would block it.
    if (std::string problem = RegularFileProblem(path); !problem.empty()) {
        Log::Error("Cannot read the picture \"" + path + "\": " + problem);
        return image;
    }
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

// ---- shapes and the picture cache ----------------------------------------------------------------

namespace {
// Bigger calls (the board, a panel) are drawn directly: their pictures would cost as much to copy as to
// draw, and a screenful of them would not fit the budget.
constexpr int64_t LARGEST_PICTURE = 400 * 400;
// Antialiasing reaches into the next pixel; one more keeps rounding on the safe side.
constexpr int PICTURE_PAD = 2;
// Measures of texts no longer shown are forgotten past this many.
constexpr size_t EXTENTS_LIMIT = 2048;

// Places and sizes on the sub-pixel grid (Canvas.h), so that a shape that pulses or drifts comes back
// to calls the picture cache knows; a size is never snapped to nothing.
Vec2 OnGrid(Vec2 p) {
    return {OnSubpixelGrid(p.x), OnSubpixelGrid(p.y)};
}
float SizeOnGrid(float v) {
    const float snapped = OnSubpixelGrid(v);
    return snapped > 0 || !(v > 0) ? snapped : v;
}
Rect OnGrid(const Rect& r) {
    return {OnSubpixelGrid(r.x), OnSubpixelGrid(r.y), SizeOnGrid(r.width), SizeOnGrid(r.height)};
}
TextStyle OnGrid(TextStyle style) {
    // A plain text's letters are hinted to whole pixels at every size (a size an eighth of a pixel off
    // may move a stem by one), and its place is rounded to a whole pixel anyway: it is left as it is.
    if (!(style.outline.a > 0 && style.outlineWidth > 0)) return style;
    style.size = SizeOnGrid(style.size);
    style.restSize = SizeOnGrid(style.restSize); // a text at rest stays at rest
    style.outlineWidth = SizeOnGrid(style.outlineWidth);
    return style;
}

void Grow(double& x0, double& y0, double& x1, double& y1, double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
}

template <class T>
void Put(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void PutColor(std::string& key, const Color& c) {
    Put(key, c.r), Put(key, c.g), Put(key, c.b), Put(key, c.a);
}
} // namespace

CairoCanvas::Shape& CairoCanvas::Begin(Shape::Kind kind, Color color) {
    Shape& s = shape_;
    s.kind = kind;
    s.closed = false;
    s.xy.clear();
    s.radius = s.lineWidth = s.width = s.height = 0;
    s.color = color;
    s.alpha = double(alpha_.back());
    s.text = {};
    return s;
}

void CairoCanvas::Font(cairo_t* cr, const TextStyle& style) {
    cairo_set_font_face(cr, faces_[style.bold ? 1 : 0]);
    cairo_set_font_size(cr, std::clamp(style.size, 1.0f, MAX_TEXT_SIZE));
}

const CairoCanvas::TextExtents& CairoCanvas::Extents(std::string_view text, const TextStyle& style) {
    key_.clear();
    Put(key_, std::max(style.size, 1.0f));
    Put(key_, style.bold);
    key_.append(text);
    auto it = extents_.find(key_);
    if (it != extents_.end()) return it->second;
    if (extents_.size() >= EXTENTS_LIMIT) extents_.clear();
    Font(cr_, style);
    std::string s(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    return extents_[key_] = {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

void CairoCanvas::PaintOn(cairo_t* cr, const Shape& s, double ox, double oy) {
    const std::vector<double>& p = s.xy;
    auto setColor = [&](const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, double(c.a) * s.alpha); };
    auto roundedRectOn = [&](cairo_t* on, double dx, double dy) {
        double x = p[0] - ox - dx, y = p[1] - oy - dy, w = s.width, h = s.height;
        double rad = std::clamp(s.radius, 0.0, std::min(w, h) / 2);
        cairo_new_path(on);
        cairo_arc(on, x + w - rad, y + rad, rad, -M_PI / 2, 0);
        cairo_arc(on, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
        cairo_arc(on, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
        cairo_arc(on, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
        cairo_close_path(on);
    };
    auto roundedRect = [&] { roundedRectOn(cr, 0, 0); };
    switch (s.kind) {
    case Shape::Kind::Polygon:
    case Shape::Kind::Polyline:
        cairo_new_path(cr);
        for (size_t i = 0; i + 1 < p.size(); i += 2) cairo_line_to(cr, p[i] - ox, p[i + 1] - oy);
        if (s.kind == Shape::Kind::Polygon) {
            cairo_close_path(cr);
            setColor(s.color);
            cairo_fill(cr);
            return;
        }
        if (p.size() == 2) cairo_line_to(cr, p[0] - ox, p[1] - oy); // a dot, with round caps
        if (s.closed) cairo_close_path(cr);
        cairo_set_line_width(cr, s.lineWidth);
        setColor(s.color);
        cairo_stroke(cr);
        return;
    case Shape::Kind::Disc:
    case Shape::Kind::Circle:
        cairo_new_path(cr);
        cairo_arc(cr, p[0] - ox, p[1] - oy, s.radius, 0, 2 * M_PI);
        setColor(s.color);
        if (s.kind == Shape::Kind::Disc) {
            cairo_fill(cr);
            return;
        }
        cairo_set_line_width(cr, s.lineWidth);
        cairo_stroke(cr);
        return;
    case Shape::Kind::FillRoundedRect:
        roundedRect();
        setColor(s.color);
        cairo_fill(cr);
        return;
    case Shape::Kind::StrokeRoundedRect:
        roundedRect();
        cairo_set_line_width(cr, s.lineWidth);
        setColor(s.color);
        cairo_stroke(cr);
        return;
    case Shape::Kind::FillGradient: {
        const double top = p[1] - oy, bottom = top + s.height;
        auto shadeFrom = [&](double shift) {
            cairo_pattern_t* shade = cairo_pattern_create_linear(0, bottom - shift, 0, top - shift);
            cairo_pattern_add_color_stop_rgba(shade, 0, s.color.r, s.color.g, s.color.b,
                                              double(s.color.a) * s.alpha);
            cairo_pattern_add_color_stop_rgba(shade, 1, s.top.r, s.top.g, s.top.b, double(s.top.a) * s.alpha);
            return shade;
        };
        // Cairo shades a curved outline span by span, setting the gradient up again for each (over a
        // million instructions for a small disc): the outline goes first into a cover of the pixels
        // in sight (a byte a pixel), on the same pixel grid, and the shade is laid on through it in
        // one pass.
        double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        const double x0 = std::max(std::floor(p[0] - ox), std::floor(cx0));
        const double y0 = std::max(std::floor(top), std::floor(cy0));
        const double x1 = std::min(std::ceil(p[0] - ox + s.width), std::ceil(cx1));
        const double y1 = std::min(std::ceil(bottom), std::ceil(cy1));
        if (!(x1 > x0 && y1 > y0)) return;
        cairo_surface_t* cover = nullptr;
        if (s.radius > 0 && (x1 - x0) * (y1 - y0) <= double(LARGEST_PICTURE))
            cover = cairo_image_surface_create(CAIRO_FORMAT_A8, int(x1 - x0), int(y1 - y0));
        if (cover && cairo_surface_status(cover) == CAIRO_STATUS_SUCCESS) {
            cairo_t* g = cairo_create(cover);
            roundedRectOn(g, x0, y0);
            cairo_fill(g);
            cairo_destroy(g);
            cairo_pattern_t* shade = shadeFrom(0);
            cairo_set_source(cr, shade);
            cairo_mask_surface(cr, cover, x0, y0);
            cairo_pattern_destroy(shade);
            cairo_surface_destroy(cover);
            return;
        }
        if (cover) cairo_surface_destroy(cover);
        roundedRect();
        cairo_pattern_t* shade = shadeFrom(0);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
        return;
    }
    case Shape::Kind::Text: {
        Font(cr, s.style);
        std::string text(s.text);
        cairo_move_to(cr, p[0] - ox, p[1] - oy);
        if (s.style.outline.a > 0 && s.style.outlineWidth > 0) {
            cairo_text_path(cr, text.c_str());
            cairo_set_line_width(cr, 2.0 * s.style.outlineWidth); // half of the stroke falls under the fill
            setColor(s.style.outline);
            cairo_stroke_preserve(cr);
            setColor(s.color);
            cairo_fill(cr);
            return;
        }
        setColor(s.color);
        cairo_show_text(cr, text.c_str());
        cairo_new_path(cr);
        return;
    }
    }
}

void CairoCanvas::KeyOf(const Shape& s, int ox, int oy, int w, int h, bool mask) {
    Put(key_, s.kind);
    Put(key_, mask);
    Put(key_, s.closed);
    Put(key_, w);
    Put(key_, h);
    for (size_t i = 0; i + 1 < s.xy.size(); i += 2) {
        Put(key_, s.xy[i] - ox);
        Put(key_, s.xy[i + 1] - oy);
    }
    Put(key_, s.radius);
    Put(key_, s.lineWidth);
    Put(key_, s.width);
    Put(key_, s.height);
    if (!mask) {
        PutColor(key_, s.color);
        if (s.kind == Shape::Kind::FillGradient) PutColor(key_, s.top);
        Put(key_, s.alpha);
    }
    if (s.kind == Shape::Kind::Text) {
        Put(key_, s.style.size);
        Put(key_, s.style.bold);
        PutColor(key_, s.style.outline);
        Put(key_, s.style.outlineWidth);
        key_.append(s.text);
    }
}

cairo_surface_t* CairoCanvas::PictureOf(const Shape& s, int ox, int oy, int w, int h, bool mask) {
    cairo_surface_t* picture = cairo_image_surface_create(mask ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(picture);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    PaintOn(cr, s, ox, oy);
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    return picture;
}

void CairoCanvas::KeepPictures(bool keep) {
    keepPictures_ = keep;
    if (!keep) pictures_.Clear();
}

void CairoCanvas::Paint(Shape& s) {
    if (grouping_) {
        if (grouped_ == group_.size()) group_.emplace_back();
        group_[grouped_++] = s;
        return;
    }
    if (!keepPictures_ || roughClips_ > 0) return PaintOn(cr_, s, 0, 0);
    bool finite = std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) && std::isfinite(s.y1);
    for (double v : s.xy) finite = finite && std::isfinite(v);
    if (!finite || s.x1 - s.x0 > double(width_) * 2 || s.y1 - s.y0 > double(height_) * 2)
        return PaintOn(cr_, s, 0, 0);
    const int ox = int(std::floor(s.x0)) - PICTURE_PAD, oy = int(std::floor(s.y0)) - PICTURE_PAD;
    const int w = int(std::ceil(s.x1)) + PICTURE_PAD - ox, h = int(std::ceil(s.y1)) + PICTURE_PAD - oy;
    // Off the canvas entirely: nothing to draw or keep.
    if (ox >= width_ || oy >= height_ || ox + w <= 0 || oy + h <= 0) return PaintOn(cr_, s, 0, 0);
    if (w <= 0 || h <= 0 || int64_t(w) * int64_t(h) > LARGEST_PICTURE) return PaintOn(cr_, s, 0, 0);
    // Pictures may hold what the designer data drew before it changed; keys would never find them
    // again, but their memory should go now.
    if (SpriteLibrary::Generation() != designerData_) {
        pictures_.Clear();
        designerData_ = SpriteLibrary::Generation();
    }
    // A shape of one colour is kept as how much of each pixel it covers, and filled with its colour
    // where it is copied: a quarter of the bytes, the same arithmetic as drawing it (the colour laid
    // on through the cover), and one picture for every colour and strength it is drawn in. Text stays
    // in colour: the font's settings may colour its edges.
    const bool mask = s.kind != Shape::Kind::FillGradient && s.kind != Shape::Kind::Text;
    key_.clear();
    KeyOf(s, ox, oy, w, h, mask);
    cairo_surface_t* picture = pictures_.Find(key_);
    if (!picture) {
        if (!pictures_.Admits(key_)) return PaintOn(cr_, s, 0, 0);
        if (mask) {
            const Color color = s.color;
            const double alpha = s.alpha;
            s.color = Color::White(), s.alpha = 1;
            picture = PictureOf(s, ox, oy, w, h, true);
            s.color = color, s.alpha = alpha;
        } else {
            picture = PictureOf(s, ox, oy, w, h, false);
        }
        pictures_.Insert(key_, picture);
    }
    if (mask) {
        cairo_set_source_rgba(cr_, s.color.r, s.color.g, s.color.b, double(s.color.a) * s.alpha);
        cairo_mask_surface(cr_, picture, ox, oy);
        return;
    }
    cairo_set_source_surface(cr_, picture, ox, oy);
    cairo_paint(cr_);
}

void CairoCanvas::BeginGroup() {
    // Held back only where a picture could be kept and copied; elsewhere the shapes go straight on.
    if (groupDepth_++ > 0 || !keepPictures_ || roughClips_ > 0) return;
    grouping_ = true;
    grouped_ = 0;
}

void CairoCanvas::EndGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0 || !grouping_) return;
    grouping_ = false;
    PaintGroup();
}

void CairoCanvas::FlushGroup() {
    if (!grouping_) return;
    grouping_ = false;
    for (size_t i = 0; i < grouped_; ++i) Paint(group_[i]);
    grouped_ = 0;
}

void CairoCanvas::PaintGroup() {
    const size_t n = grouped_;
    grouped_ = 0;
    if (n == 0) return;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool finite = true;
    for (size_t i = 0; i < n; ++i) {
        const Shape& s = group_[i];
        Grow(x0, y0, x1, y1, s.x0, s.y0);
        Grow(x0, y0, x1, y1, s.x1, s.y1);
        for (double v : s.xy) finite = finite && std::isfinite(v);
    }
    finite = finite && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    const bool sized = finite && x1 - x0 <= double(width_) * 2 && y1 - y0 <= double(height_) * 2;
    const int ox = sized ? int(std::floor(x0)) - PICTURE_PAD : 0,
              oy = sized ? int(std::floor(y0)) - PICTURE_PAD : 0;
    const int w = sized ? int(std::ceil(x1)) + PICTURE_PAD - ox : 0,
              h = sized ? int(std::ceil(y1)) + PICTURE_PAD - oy : 0;
    // One shape, or one that the cache would not keep alone: each goes its own way.
    if (n == 1 || !sized || ox >= width_ || oy >= height_ || ox + w <= 0 || oy + h <= 0 ||
        int64_t(w) * int64_t(h) > LARGEST_PICTURE) {
        for (size_t i = 0; i < n; ++i) Paint(group_[i]);
        return;
    }
    if (SpriteLibrary::Generation() != designerData_) {
        pictures_.Clear();
        designerData_ = SpriteLibrary::Generation();
    }
    key_.clear();
    Put(key_, uint8_t(0xff)); // no shape's kind: a group never shares a key with a shape
    Put(key_, n);
    for (size_t i = 0; i < n; ++i) KeyOf(group_[i], ox, oy, w, h, false);
    cairo_surface_t* picture = pictures_.Find(key_);
    if (!picture) {
        // Moving every frame, it would never be found again: drawn directly, as the shapes alone.
        if (!pictures_.Admits(key_)) {
            for (size_t i = 0; i < n; ++i) PaintOn(cr_, group_[i], 0, 0);
            return;
        }
        picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(picture);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (size_t i = 0; i < n; ++i) PaintOn(cr, group_[i], ox, oy);
        cairo_destroy(cr);
        cairo_surface_flush(picture);
        pictures_.Insert(key_, picture);
    }
    cairo_set_source_surface(cr_, picture, ox, oy);
    cairo_paint(cr_);
}

void CairoCanvas::Clear(Color color) {
    FlushGroup();
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void CairoCanvas::FillPolygon(const std::vector<Vec2>& points, Color color) {
    if (points.size() < 3) return;
    Shape& s = Begin(Shape::Kind::Polygon, color);
    s.x0 = s.y0 = INFINITY, s.x1 = s.y1 = -INFINITY;
    for (const Vec2& p : points) {
        s.xy.push_back(p.x), s.xy.push_back(FlipY(p.y));
        Grow(s.x0, s.y0, s.x1, s.y1, s.xy[s.xy.size() - 2], s.xy.back());
    }
    Paint(s);
}

void CairoCanvas::StrokePolyline(const std::vector<Vec2>& points, float width, Color color, bool closed) {
    if (points.empty() || !(width > 0)) return;
    Shape& s = Begin(Shape::Kind::Polyline, color);
    s.closed = closed;
    s.lineWidth = width;
    s.x0 = s.y0 = INFINITY, s.x1 = s.y1 = -INFINITY;
    for (const Vec2& p : points) {
        s.xy.push_back(p.x), s.xy.push_back(FlipY(p.y));
        Grow(s.x0, s.y0, s.x1, s.y1, s.xy[s.xy.size() - 2], s.xy.back());
    }
    s.x0 -= width / 2.0, s.y0 -= width / 2.0, s.x1 += width / 2.0, s.y1 += width / 2.0;
    Paint(s);
}

// Cairo spends time on an arc in proportion to its radius (a radius of 1e20 takes seconds, one of 1e38
// minutes), and its fixed-point coordinates end near 2^23 pixels. Geometry far larger than any canvas
// (a designer's size of 3e38, a camera's projection near its plane) is brought within REACH of it:
// what shows on the canvas stays the same to well under a pixel.
namespace {
constexpr double REACH = double(1 << 20);

struct Circle {
    double x, y, r; // device pixels, y down
};

enum class Cover { Nothing, Everything, Part };

// How a disc lies over the canvas w x h.
Cover DiscOver(const Circle& c, double w, double h) {
    const double nx = std::clamp(c.x, 0.0, w) - c.x, ny = std::clamp(c.y, 0.0, h) - c.y;
    const double fx = std::max(std::fabs(c.x), std::fabs(c.x - w));
    const double fy = std::max(std::fabs(c.y), std::fabs(c.y - h));
    if (c.r * c.r <= nx * nx + ny * ny) return Cover::Nothing;
    if (c.r * c.r >= fx * fx + fy * fy) return Cover::Everything;
    return Cover::Part;
}

// A circle of radius REACH whose edge passes where the given circle's edge crosses the line from its
// centre to the canvas's centre.
Circle CircleWithinReach(const Circle& c, double w, double h) {
    if (c.r <= REACH) return c;
    double dx = w / 2 - c.x, dy = h / 2 - c.y;
    const double d = std::hypot(dx, dy);
    if (d > 0) {
        dx /= d;
        dy /= d;
    } else {
        dx = 1;
        dy = 0;
    }
    const double ex = c.x + dx * c.r, ey = c.y + dy * c.r;
    return {ex - dx * REACH, ey - dy * REACH, REACH};
}
} // namespace

// A box cut to the canvas and a margin wider than its corners and its line, so that the cut edges
// and their corners lie out of sight; false when nothing of it comes near the canvas. Edges are
// taken in the canvas's own y-up pixels, before a sum of a huge and a small number loses the small.
bool CairoCanvas::WithinReach(Rect& r, float& radius, float lineWidth) const {
    const double x0 = r.x, y0 = r.y, x1 = double(r.x) + double(r.width), y1 = double(r.y) + double(r.height);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    const double rad = std::clamp(double(radius), 0.0, std::min({(x1 - x0) / 2, (y1 - y0) / 2, REACH}));
    const double margin = rad + double(lineWidth) + 16;
    const double left = std::max(x0, -margin), right = std::min(x1, width_ + margin);
    const double low = std::max(y0, -margin), high = std::min(y1, height_ + margin);
    if (right <= left || high <= low) return false;
    r = {float(left), float(low), float(right - left), float(high - low)};
    radius = float(std::min({rad, (right - left) / 2, (high - low) / 2}));
    return true;
}

void CairoCanvas::FillCircle(Vec2 center, float radius, Color color) {
    center = OnGrid(center), radius = SizeOnGrid(radius);
    if (!(radius > 0) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
    Circle c{center.x, FlipY(center.y), std::min(double(radius), double(FLT_MAX))};
    if (c.r > REACH) {
        const Cover cover = DiscOver(c, width_, height_);
        if (cover == Cover::Nothing) return;
        if (cover == Cover::Everything)
            return FillRoundedRect({0, 0, float(width_), float(height_)}, 0, color);
        c = CircleWithinReach(c, width_, height_);
    }
    Shape& s = Begin(Shape::Kind::Disc, color);
    s.xy = {c.x, c.y};
    s.radius = c.r;
    radius = float(c.r);
    s.x0 = s.xy[0] - radius, s.x1 = s.xy[0] + radius, s.y0 = s.xy[1] - radius, s.y1 = s.xy[1] + radius;
    Paint(s);
}

void CairoCanvas::StrokeCircle(Vec2 center, float radius, float width, Color color) {
    center = OnGrid(center), radius = SizeOnGrid(radius), width = SizeOnGrid(width);
    if (!(radius > 0) || !(width > 0) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
    Circle c{center.x, FlipY(center.y), double(radius)};
    width = std::min(width, float(REACH));
    if (c.r > REACH) {
        // The ring between its inner and outer edge: nothing shows when the canvas lies wholly
        // outside it or wholly in its hole.
        const Cover outer = DiscOver({c.x, c.y, c.r + width / 2.0}, width_, height_);
        const Cover inner = DiscOver({c.x, c.y, c.r - width / 2.0}, width_, height_);
        if (outer == Cover::Nothing || inner == Cover::Everything) return;
        c = CircleWithinReach(c, width_, height_);
        radius = float(c.r);
    }
    Shape& s = Begin(Shape::Kind::Circle, color);
    s.xy = {c.x, c.y};
    s.radius = c.r;
    s.lineWidth = width;
    double reach = double(radius) + width / 2.0;
    s.x0 = s.xy[0] - reach, s.x1 = s.xy[0] + reach, s.y0 = s.xy[1] - reach, s.y1 = s.xy[1] + reach;
    Paint(s);
}

void CairoCanvas::FillRoundedRect(const Rect& box, float radius, Color color) {
    if (!(box.width > 0) || !(box.height > 0)) return;
    Rect rect = OnGrid(box);
    radius = SizeOnGrid(radius);
    if (!WithinReach(rect, radius, 0)) return;
    Shape& s = Begin(Shape::Kind::FillRoundedRect, color);
    s.xy = {rect.x, FlipY(rect.y + rect.height)};
    s.width = rect.width, s.height = rect.height, s.radius = radius;
    s.x0 = s.xy[0], s.y0 = s.xy[1], s.x1 = s.x0 + s.width, s.y1 = s.y0 + s.height;
    Paint(s);
}

void CairoCanvas::FillGradient(const Rect& box, float radius, Color bottom, Color top) {
    if (!(box.width > 0) || !(box.height > 0)) return;
    const Rect rect = OnGrid(box);
    radius = std::min(SizeOnGrid(radius), float(REACH)); // not cut: the shade spans the whole box
    Shape& s = Begin(Shape::Kind::FillGradient, bottom);
    s.top = top;
    s.xy = {rect.x, FlipY(rect.y + rect.height)};
    s.width = rect.width, s.height = rect.height, s.radius = radius;
    s.x0 = s.xy[0], s.y0 = s.xy[1], s.x1 = s.x0 + s.width, s.y1 = s.y0 + s.height;
    Paint(s);
}

void CairoCanvas::StrokeRoundedRect(const Rect& box, float radius, float width, Color color) {
    if (!(box.width > 0) || !(box.height > 0) || !(width > 0)) return;
    width = std::min(SizeOnGrid(width), float(REACH));
    radius = SizeOnGrid(radius);
    Rect rect = OnGrid(box);
    if (!WithinReach(rect, radius, width)) return;
    Shape& s = Begin(Shape::Kind::StrokeRoundedRect, color);
    s.xy = {rect.x, FlipY(rect.y + rect.height)};
    s.width = rect.width, s.height = rect.height, s.radius = radius;
    s.lineWidth = width;
    s.x0 = s.xy[0] - width / 2.0, s.y0 = s.xy[1] - width / 2.0;
    s.x1 = s.xy[0] + s.width + width / 2.0, s.y1 = s.xy[1] + s.height + width / 2.0;
    Paint(s);
}

Vec2 CairoCanvas::MeasureText(std::string_view text, const TextStyle& given) {
    const TextStyle style = OnGrid(given);
    if (const double at = PassingSize(style); at > 0) {
        TextStyle made = style;
        made.size = float(at);
        const TextExtents& e = Extents(text, made);
        const double k = double(style.size) / at;
        return {float(e.advance * k), float(e.height * k)};
    }
    // Measured at a size the library handles and scaled: extents grow in proportion to the size.
    const float size = std::isfinite(style.size) ? std::max(style.size, 1.0f) : MAX_TEXT_SIZE;
    const TextExtents& e = Extents(text, style);
    const float scale = size > MAX_TEXT_SIZE ? size / MAX_TEXT_SIZE : 1.0f;
    return {float(e.advance) * scale, float(e.height) * scale};
}

void CairoCanvas::DrawText(std::string_view text, Vec2 anchor, const TextStyle& given) {
    FlushGroup(); // a text's characters are the caller's only during the call
    if (text.empty()) return;
    const TextStyle style = OnGrid(given);
    anchor = OnGrid(anchor);
    // Letters larger than twice the largest canvas (a label seen through a camera that magnifies
    // without bound) would show only a part of one stroke, and the library leaks on such sizes.
    if (!(style.size <= MAX_TEXT_SIZE)) return;
    if (const double at = PassingSize(style); at > 0) return DrawPassingText(text, anchor, style, at);
    const TextExtents e = Extents(text, style);
    double x = anchor.x;
    if (style.align == TextAlign::Center) x -= e.advance / 2;
    if (style.align == TextAlign::Right) x -= e.advance;
    Shape& s = Begin(Shape::Kind::Text, style.color);
    s.style = style;
    s.text = text;
    s.xy = {x, FlipY(anchor.y)};
    double edge = style.outline.a > 0 && style.outlineWidth > 0 ? double(style.outlineWidth) : 0;
    // Cairo puts shown glyphs on whole pixels, rounding from where the text starts on its surface; a
    // picture of the text is another surface, and where the start falls half way it rounds the other
    // way. Started on a whole pixel, both land on the same pixels (outlined text is a path: not snapped).
    if (edge == 0) s.xy = {std::round(x), std::round(s.xy[1])};
    x = s.xy[0];
    s.x0 = x + e.left - edge, s.y0 = s.xy[1] + e.top - edge;
    s.x1 = x + e.left + e.width + edge, s.y1 = s.xy[1] + e.top + e.height + edge;
    // A text with no ink (spaces) has an empty box: drawn as it is, there is nothing to keep.
    if (!(e.width > 0) || !(e.height > 0)) return PaintOn(cr_, s, 0, 0);
    Paint(s);
}

// Each size a text is drawn at costs the library a font of that size and a set of letter images,
// kept long after the size has passed: a pop-in that passes through a new size every frame would
// pile them up. On its way to its resting size a text is drawn from a picture made at a step of a
// quarter octave from that size (the nearest step above, so the picture only ever shrinks, by at
// most 16%), which the frames in between share.
double CairoCanvas::PassingSize(const TextStyle& style) {
    const double size = style.size, rest = style.restSize;
    if (!(rest > 0) || !std::isfinite(rest) || !(size >= 1) || size == rest) return 0;
    const double steps = std::ceil(4 * std::log2(size / rest) - 1e-9);
    const double at = rest * std::exp2(steps / 4);
    if (!(at >= size) || !(at <= MAX_TEXT_SIZE) || at - size < 1e-3 * size) return 0;
    return at;
}

void CairoCanvas::DrawPassingText(std::string_view text, Vec2 anchor, const TextStyle& style, double madeAt) {
    const double k = double(style.size) / madeAt;
    Shape s; // the text as the picture holds it: at full strength, its origin on a whole pixel
    s.kind = Shape::Kind::Text;
    s.color = style.color;
    s.style = style;
    s.style.size = float(madeAt);
    s.style.restSize = 0;
    s.style.outlineWidth = float(double(style.outlineWidth) / k);
    s.text = text;
    const TextExtents e = Extents(text, s.style);
    if (!(e.width > 0) || !(e.height > 0)) return; // no ink
    const double edge = style.outline.a > 0 && style.outlineWidth > 0 ? double(s.style.outlineWidth) : 0;
    const int ox = int(std::floor(e.left - edge)) - PICTURE_PAD,
              oy = int(std::floor(e.top - edge)) - PICTURE_PAD;
    const int w = int(std::ceil(e.left + e.width + edge)) + PICTURE_PAD - ox;
    const int h = int(std::ceil(e.top + e.height + edge)) + PICTURE_PAD - oy;
    if (int64_t(w) * int64_t(h) > int64_t(width_) * int64_t(height_)) { // bigger than the screen
        TextStyle plain = style;
        plain.restSize = 0;
        return DrawText(text, anchor, plain);
    }
    s.xy = {0, 0};
    key_.clear();
    key_.push_back('p'); // not a Shape::Kind: these keys never meet the shapes' own
    Put(key_, s.style.size);
    Put(key_, s.style.bold);
    PutColor(key_, s.color);
    PutColor(key_, s.style.outline);
    Put(key_, s.style.outlineWidth);
    key_.append(text);
    cairo_surface_t* picture = keepPictures_ ? pictures_.Find(key_) : nullptr;
    bool owned = false;
    if (!picture) {
        picture = PictureOf(s, ox, oy, w, h, false);
        owned = !(keepPictures_ && pictures_.Admits(key_));
        if (!owned) pictures_.Insert(key_, picture);
    }
    double x = anchor.x;
    if (style.align == TextAlign::Center) x -= e.advance * k / 2;
    if (style.align == TextAlign::Right) x -= e.advance * k;
    cairo_save(cr_);
    cairo_translate(cr_, x, FlipY(anchor.y));
    cairo_scale(cr_, k, k);
    cairo_set_source_surface(cr_, picture, ox, oy);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr_, alpha_.back());
    cairo_restore(cr_); // lets the picture go
    if (owned) cairo_surface_destroy(picture);
}

void CairoCanvas::DrawImage(const Image& image, const Rect& rect) {
    FlushGroup();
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
    PushClipUnion({rect});
}

bool CairoCanvas::PushClipUnion(const std::vector<Rect>& rects) {
    FlushGroup(); // what was held back is drawn in the clip it was asked for in
    cairo_save(cr_);
    cairo_new_path(cr_);
    // A clip edge inside a pixel cuts a path and a copied picture differently (antialiased either
    // way, by different amounts): under such a clip everything is drawn directly. Rectangles on whole
    // pixels stay a set of boxes to cairo, however many.
    auto whole = [](double v) { return v == std::floor(v); };
    bool aligned = true;
    for (const Rect& r : rects) {
        cairo_rectangle(cr_, r.x, FlipY(r.y + r.height), r.width, r.height);
        aligned = aligned && whole(r.x) && whole(r.y) && whole(r.width) && whole(r.height);
    }
    cairo_clip(cr_);
    clips_.push_back(aligned);
    roughClips_ += !aligned;
    return true;
}

void CairoCanvas::PopClip() {
    // A pop without its push would put the cairo context into an error state that stops all drawing.
    if (clips_.empty()) return;
    FlushGroup();
    roughClips_ -= !clips_.back();
    clips_.pop_back();
    cairo_restore(cr_);
}
void CairoCanvas::PushAlpha(float alpha) {
    alpha_.push_back(alpha_.back() * Clamp01(alpha));
}
void CairoCanvas::PopAlpha() {
    if (alpha_.size() > 1) alpha_.pop_back();
}

} // namespace np
