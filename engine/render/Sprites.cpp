/*
 * Reads sprite definitions from JSON into a library and draws them as canvas calls. Load checks
 * the text and fills the library, Find hands out a definition, and DrawSprite paints it in layers:
 * shadow, shape with its outline, then gloss. Measures in a definition are fractions of the
 * shorter side of the target rectangle, so one definition serves every size. Changes to the
 * library raise a process-wide generation number, which tells FramePainter that a whole redraw is
 * due.
 */
#include "engine/render/Sprites.h"

#include "engine/assets/AssetLibrary.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <tuple>

namespace np {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
    throw std::runtime_error(file + ": " + where + ": " + what);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts "#rrggbb", "#rrggbbaa" or an array of three or four numbers from 0 to 1; a missing alpha
// means opaque. `out` is written only on success, so a failed parse leaves the caller's colour as
// it was.
bool ParseColor(const json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        uint8_t ch[4] = {0, 0, 0, 255};
        // Each step reads the two digits after position i: in "#ff8000", i = 0 gives 255, i = 2
        // gives 128 and i = 4 gives 0, while ch[3] keeps its 255.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            ch[i / 2] = uint8_t(hi * 16 + lo);
        }
        out = Color::FromBytes(ch[0], ch[1], ch[2], ch[3]);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
        if (!(v[i] >= 0 && v[i] <= 1)) return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Must list every field that Load reads; one missing here would be rejected as unknown even though
// Load handles it.
bool IsSpriteField(const std::string& key) {
    for (const char* known :
         {"shape", "png", "fill", "outline", "outlineWidth", "shadow", "shade", "gloss", "corner", "drop"})
        if (key == known) return true;
    return false;
}

Color Tinted(Color c, Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

// Positive degrees turn counter-clockwise, as y points up: (1, 0) about the origin by 90 goes to
// (0, 1). Zero returns the points untouched, with no rounding from the sine and cosine.
std::vector<Vec2> Turned(std::vector<Vec2> pts, Vec2 center, float degrees) {
    if (degrees == 0) return pts;
    float c = std::cos(degrees * DEG2RAD), s = std::sin(degrees * DEG2RAD);
    for (Vec2& p : pts) {
        Vec2 d = p - center;
        p = center + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    return pts;
}

} // namespace

namespace {
// Shared by all libraries, and starts above the 0 that a new FramePainter holds, so the two differ
// at first.
uint64_t g_generation = 1;
}

uint64_t SpriteLibrary::Generation() {
    return g_generation;
}

void SpriteLibrary::Add(const std::string& name, SpriteDef def) {
    sprites_[name] = std::move(def);
    ++g_generation;
}

SpriteLibrary& SpriteLibrary::Shared() {
    static SpriteLibrary library;
    return library;
}

// The pointer refers to the library's own entry. A null result can go straight to DrawSprite,
// which then draws a default sprite.
const SpriteDef* SpriteLibrary::Find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

// Everything is parsed and checked into a separate map first, and moved into the library only at
// the end. A fault in any sprite therefore throws with the library and its generation unchanged.
// Loaded names replace existing ones; other sprites stay, so several lists can be loaded one after
// another.
void SpriteLibrary::Load(const std::string& text, const std::string& file, const std::string& folder,
                         const std::function<Image(const std::string&)>& loadPng) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) { // a parse error, or a number too large for any type
        Fail(file, "not valid JSON", e.what());
    }
    if (!root.is_object() || !root.contains("sprites") || !root["sprites"].is_object())
        Fail(file, "top level", "needs an object \"sprites\"");
    static const std::pair<const char*, SpriteShape> shapes[] = {
        {"circle", SpriteShape::Circle},
        {"ring", SpriteShape::Ring},
        {"roundedSquare", SpriteShape::RoundedSquare},
        {"diamond", SpriteShape::Diamond},
        {"star", SpriteShape::Star},
        {"arrow", SpriteShape::Arrow},
        {"coin", SpriteShape::Coin},
        {"hand", SpriteShape::Hand},
        {"rays", SpriteShape::Rays}};
    std::map<std::string, SpriteDef> loaded;
    for (auto it = root["sprites"].begin(); it != root["sprites"].end(); ++it) {
        std::string where = "sprite \"" + it.key() + "\"";
        const json& s = it.value();
        if (!s.is_object()) Fail(file, where, "must be an object");
        SpriteDef def;
        // A picture takes precedence: when "png" is present, "shape" is not read.
        if (s.contains("png")) {
            if (!s["png"].is_string()) Fail(file, where, "\"png\" must be a file name");
            std::string name = s["png"].get<std::string>();
            // Pictures come from beside the list, never from elsewhere on the disk.
            if (!IsSafeAssetName(name)) Fail(file, where, "\"png\" must be a path inside the assets folder");
            def.shape = SpriteShape::Picture;
            def.picture = loadPng ? loadPng(folder + "/" + name) : Image{};
            if (def.picture.Empty()) Fail(file, where, "\"" + name + "\" could not be read as PNG");
        } else {
            if (!s.contains("shape") || !s["shape"].is_string())
                Fail(file, where, "needs \"shape\" or \"png\"");
            bool found = false;
            for (const auto& [n, shape] : shapes)
                if (s["shape"] == n) {
                    def.shape = shape;
                    found = true;
                }
            // The message spells out the names in `shapes`, so a new shape has to be added in both
            // places.
            if (!found)
                Fail(file, where,
                     "unknown shape \"" + s["shape"].get<std::string>() +
                         "\" (circle, ring, roundedSquare, diamond, star, arrow, coin, hand, rays)");
        }
        // The tables point into `def`, so a value is stored straight into its member, and a field
        // that is absent keeps the member's default.
        const std::pair<const char*, Color*> colors[] = {
            {"fill", &def.fill}, {"outline", &def.outline}, {"shadow", &def.shadow}, {"shade", &def.shade}};
        for (const auto& [field, color] : colors)
            if (s.contains(field) && !ParseColor(s[field], *color))
                Fail(file, where,
                     std::string("\"") + field + "\" must be [r, g, b, a] from 0 to 1 or \"#rrggbb\"");
        const std::tuple<const char*, float*, float> fractions[] = {
            {"gloss", &def.gloss, 1.0f}, {"corner", &def.corner, 0.5f}, {"drop", &def.drop, 0.5f}};
        // The third entry is the upper limit. The message knows only 1 and 0.5, so another limit
        // needs its text changed too.
        for (const auto& [field, value, most] : fractions) {
            if (!s.contains(field)) continue;
            if (!s[field].is_number() || !(s[field].get<float>() >= 0 && s[field].get<float>() <= most))
                Fail(file, where,
                     std::string("\"") + field + "\" must be a number from 0 to " +
                         (most == 1 ? "1" : "0.5"));
            *value = s[field].get<float>();
        }
        if (s.contains("outlineWidth")) {
            if (!s["outlineWidth"].is_number() || !(s["outlineWidth"].get<float>() >= 0))
                Fail(file, where, "\"outlineWidth\" must be a number from 0");
            def.outlineWidth = s["outlineWidth"].get<float>();
        } else if (s.contains("outline")) {
            // An outline colour alone still gives a visible line, 6 percent of the side: 6 pixels
            // on a side of 100. An explicit width, even 0, overrides this.
            def.outlineWidth = 0.06f;
        }
        // A misspelled field is reported here instead of silently leaving a default in place.
        for (auto m = s.begin(); m != s.end(); ++m)
            if (!IsSpriteField(m.key())) Fail(file, where, "unknown field \"" + m.key() + "\"");
        loaded[it.key()] = std::move(def);
    }
    for (auto& [name, def] : loaded) sprites_[name] = std::move(def);
    ++g_generation;
}

namespace {

// The colours one pass of a shape is drawn in: the shape itself, or its shadow (all in one colour).
struct Paint {
    Color fill, shade, outline;
    // Outline width in canvas units, already multiplied by the side; 0 means no outline.
    float line;
    // True for the shadow pass: it turns off the gradient, the coin's rim and highlight colours
    // and the sleeve's own colour.
    bool flat;
};

std::vector<Vec2> StarPoints(Vec2 c, float side) {
    std::vector<Vec2> pts;
    // Tips (even i) and notches (odd i) alternate every 36 degrees, starting straight up. For a
    // side of 100 the tips lie 50 from the centre and the notches 20.
    for (int i = 0; i < 10; ++i) {
        float a = (90.0f + 36.0f * float(i)) * DEG2RAD;
        float rad = (i % 2 ? 0.2f : 0.5f) * side;
        pts.push_back(c + Vec2(std::cos(a), std::sin(a)) * rad);
    }
    return pts;
}

// The hand's parts as rounded rects in units of half its side, the fingertip at (0, 0): sleeve, palm,
// three folded fingers, thumb, and the pointing finger last, on top.
struct HandPart {
    float x0, y0, x1, y1, radius;
};
constexpr HandPart HAND[] = {
    {-0.08f, -1.0f, 0.50f, -0.84f, 0.05f}, {-0.20f, -0.90f, 0.52f, -0.40f, 0.18f},
    {0.10f, -0.60f, 0.27f, -0.34f, 0.08f}, {0.23f, -0.64f, 0.40f, -0.38f, 0.08f},
    {0.36f, -0.68f, 0.52f, -0.42f, 0.08f}, {-0.36f, -0.74f, -0.08f, -0.52f, 0.11f},
    {-0.12f, -0.64f, 0.12f, 0.0f, 0.12f},
};

void DrawHand(Canvas& canvas, Vec2 centre, float side, const Paint& p) {
    // The outline's tip touches the centre and its cuff the rect's bottom.
    const float u = std::max(0.0f, side / 2 - 2 * p.line);
    // For a side of 100 and a line of 5, u is 40 and the tip sits 5 below the centre. The sleeve
    // ends 40 below the tip, so with the outline's 5 the hand reaches exactly 50 below the centre,
    // the bottom of the square.
    const Vec2 tip = centre - Vec2(0, p.line);
    auto rect = [&](const HandPart& h, float grow) {
        return Rect{tip.x + h.x0 * u - grow, tip.y + h.y0 * u - grow, (h.x1 - h.x0) * u + 2 * grow,
                    (h.y1 - h.y0) * u + 2 * grow};
    };
    // One silhouette: every part grown by the outline in its colour first, then the parts themselves.
    if (p.line > 0 && p.outline.a > 0)
        for (const HandPart& h : HAND)
            canvas.FillRoundedRect(rect(h, p.line), h.radius * u + p.line, p.outline);
    // Part 0 is the sleeve, painted in the outline's colour except in a shadow, so it must stay
    // first in HAND.
    for (size_t i = 0; i < std::size(HAND); ++i)
        canvas.FillRoundedRect(rect(HAND[i], 0), HAND[i].radius * u, i == 0 && !p.flat ? p.outline : p.fill);
}

// Angle turns only the polygon shapes, the rounded square and the rays; circle, ring, coin and
// hand ignore it.
void DrawShape(Canvas& canvas, const SpriteDef& s, const Rect& r, float angle, const Paint& p) {
    const Vec2 c = r.Center();
    const float side = std::min(r.width, r.height);
    const bool shaded = !p.flat && p.shade.a > 0;
    const bool outlined = p.line > 0 && p.outline.a > 0;
    auto polygon = [&](std::vector<Vec2> pts) {
        pts = Turned(std::move(pts), c, angle);
        canvas.FillPolygon(pts, p.fill);
        if (outlined) canvas.StrokePolyline(pts, p.line, p.outline, true);
    };
    switch (s.shape) {
    case SpriteShape::Circle:
        if (shaded)
            canvas.FillGradient({c.x - side / 2, c.y - side / 2, side, side}, side / 2, p.shade, p.fill);
        else
            canvas.FillCircle(c, side / 2, p.fill);
        // The radius is pulled in by half the line so that the stroke ends at the circle's edge: a
        // side of 100 and a line of 6 give radius 47, covering 44 to 50.
        if (outlined) canvas.StrokeCircle(c, side / 2 - p.line / 2, p.line, p.outline);
        break;
    case SpriteShape::Ring: {
        // The band is the fill colour and at least 14 percent of the side; a wider outline setting
        // thickens it.
        float w = std::max(p.line, side * 0.14f);
        canvas.StrokeCircle(c, side / 2 - w / 2, w, p.fill);
        break;
    }
    // Discs laid over each other: on a side of 100 the darker one of radius 50 shows as a rim 8
    // wide around the face of radius 42, with a pale band at radius 28 on top. In a shadow both
    // discs share one colour and the band is left out.
    case SpriteShape::Coin:
        canvas.FillCircle(c, side / 2,
                          p.flat ? p.fill
                                 : Color{0.80f * p.fill.r, 0.58f * p.fill.g, 0.12f * p.fill.b, p.fill.a});
        canvas.FillCircle(c, side * 0.42f, p.fill);
        if (!p.flat) canvas.StrokeCircle(c, side * 0.28f, side * 0.06f, {1, 0.93f, 0.6f, 0.9f * p.fill.a});
        break;
    case SpriteShape::RoundedSquare:
        // The rounded-rect calls take no angle, so a turned square becomes a plain four-point
        // polygon with sharp corners and an even fill.
        if (angle == 0) {
            const float corner = side * s.corner;
            if (shaded)
                canvas.FillGradient(r, corner, p.shade, p.fill);
            else
                canvas.FillRoundedRect(r, corner, p.fill);
            if (outlined)
                canvas.StrokeRoundedRect(
                    {r.x + p.line / 2, r.y + p.line / 2, r.width - p.line, r.height - p.line},
                    std::max(0.0f, corner - p.line / 2), p.line, p.outline);
        } else {
            polygon(
                {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
        }
        break;
    case SpriteShape::Diamond:
        polygon({{c.x, r.y}, {r.x + r.width, c.y}, {c.x, r.y + r.height}, {r.x, c.y}});
        break;
    case SpriteShape::Star:
        polygon(StarPoints(c, side));
        break;
    // The arrow points up at angle 0: a shaft over the middle 30 percent of the width, up to 55
    // percent of the height, then a head 90 percent wide.
    case SpriteShape::Arrow: {
        float w = r.width, h = r.height;
        polygon({{r.x + w * 0.35f, r.y},
                 {r.x + w * 0.65f, r.y},
                 {r.x + w * 0.65f, r.y + h * 0.55f},
                 {r.x + w * 0.95f, r.y + h * 0.55f},
                 {c.x, r.y + h},
                 {r.x + w * 0.05f, r.y + h * 0.55f},
                 {r.x + w * 0.35f, r.y + h * 0.55f}});
        break;
    }
    case SpriteShape::Hand:
        DrawHand(canvas, c, side, p);
        break;
    case SpriteShape::Rays:
        for (int i = 0; i < 12; ++i) {
            // Twelve rays start 30 degrees apart and each is 15 wide, so gaps and rays are equal.
            // The angle goes into the directions, with no need for Turned.
            const float a = (angle + 30.0f * float(i)) * DEG2RAD, half = 7.5f * DEG2RAD;
            canvas.FillPolygon({c, c + Vec2(std::cos(a - half), std::sin(a - half)) * (side / 2),
                                c + Vec2(std::cos(a + half), std::sin(a + half)) * (side / 2)},
                               p.fill);
        }
        break;
    // Nothing to do: DrawSprite draws pictures itself and returns before it gets here.
    case SpriteShape::Picture:
        break;
    }
}

// A white sheen over the upper part, fading out towards the middle: light from above.
void DrawGloss(Canvas& canvas, const SpriteDef& s, const Rect& r, float strength, Color tint) {
    const Vec2 c = r.Center();
    const float side = std::min(r.width, r.height);
    // Both ends have the same colour and differ only in alpha, so the sheen fades without shifting
    // in hue.
    const Color clear = Tinted({1, 1, 1, 0}, tint), white = Tinted({1, 1, 1, strength}, tint);
    switch (s.shape) {
    case SpriteShape::Circle: {
        // On a side of 100 the sheen has radius 40 and its centre is raised by 8, so its top lies
        // 48 above the middle, just inside the edge at 50.
        const float d = side * 0.8f;
        canvas.FillGradient({c.x - d / 2, c.y - d / 2 + side * 0.08f, d, d}, d / 2, clear, white);
        break;
    }
    case SpriteShape::RoundedSquare: {
        const float inset = side * 0.09f;
        // The sheen starts 35 percent up and stops one inset below the top: on a 100 by 100 square
        // it covers y from 35 to 91.
        const Rect inner{r.x + inset, r.y + r.height * 0.35f, r.width - 2 * inset, r.height * 0.65f - inset};
        canvas.FillGradient(inner, std::max(0.0f, side * s.corner - inset), clear, white);
        break;
    }
    case SpriteShape::Ring: {
        const float w = side * 0.14f;
        // Clipping to the upper half leaves only the top arc of a thin circle within the band. The
        // clip must be popped before leaving, or later drawing would be cut too.
        canvas.PushClip({r.x, c.y, r.width, r.height / 2});
        canvas.StrokeCircle(c, side / 2 - w * 0.6f, w * 0.3f, white);
        canvas.PopClip();
        break;
    }
    default:
        break;
    }
}

} // namespace

void DrawSprite(Canvas& canvas, const SpriteDef* sprite, const Rect& rect, Color tint, float angle) {
    static const SpriteDef fallback{};
    const SpriteDef& s = sprite ? *sprite : fallback;
    if (s.shape == SpriteShape::Picture) {
        // A picture takes only the tint's alpha; the tint's colour and the angle have no effect on
        // it.
        canvas.PushAlpha(tint.a);
        canvas.DrawImage(s.picture, rect);
        canvas.PopAlpha();
        return;
    }
    // The hand is two dozen small shapes and moves about (a tutorial's pointer): drawn as one group, a
    // backend can keep it as one picture. Placed on the sub-pixel grid as a whole (its parts keep
    // their places within it), it comes back to the same few places, where its picture is found.
    const bool group = s.shape == SpriteShape::Hand;
    const Rect r =
        group ? Rect{OnSubpixelGrid(rect.x), OnSubpixelGrid(rect.y), rect.width, rect.height} : rect;
    if (group) canvas.BeginGroup();
    const float side = std::min(r.width, r.height);
    const float line = s.outlineWidth * side;
    // The shadow comes first so that the shape covers it. Its alpha is multiplied by the tint's,
    // so a fading sprite's shadow fades with it.
    if (s.shadow.a > 0) {
        const Color shadow = Tinted(s.shadow, tint);
        const float drop = side * s.drop;
        if (s.shape == SpriteShape::RoundedSquare && angle == 0) {
            // Only the strip below the shape shows: its rounded bottom, lowered. A card the size of the
            // board then fills a strip, not a second board, and a see-through card is not darkened.
            const float corner = side * s.corner;
            // A 100 by 100 square with a corner of 20 and a drop of 5 gets a strip from y -5 to
            // 40. Its own top curves start at 20, where the shape's bottom curves end, so they
            // stay hidden.
            const float h = std::min(r.height, 2 * corner + drop);
            canvas.FillRoundedRect({r.x, r.y - drop, r.width, h}, corner, shadow);
        } else {
            // Given the same line width as the real pass, so outlined shapes cast the shadow of
            // their full silhouette.
            DrawShape(canvas, s, {r.x, r.y - drop, r.width, r.height}, angle,
                      {shadow, shadow, shadow, line, true});
        }
    }
    DrawShape(canvas, s, r, angle,
              {Tinted(s.fill, tint), Tinted(s.shade, tint), Tinted(s.outline, tint), line, false});
    // The sheen is laid out for an upright rectangle, so a turned sprite goes without it.
    if (s.gloss > 0 && angle == 0) DrawGloss(canvas, s, r, s.gloss, tint);
    if (group) canvas.EndGroup();
}

} // namespace np
