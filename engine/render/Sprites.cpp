#include "engine/render/Sprites.h"

#include "engine/assets/AssetLibrary.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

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

bool ParseColor(const json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        uint8_t ch[4] = {0, 0, 0, 255};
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

Color Tinted(Color c, Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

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

const SpriteDef* SpriteLibrary::Find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

void SpriteLibrary::Load(const std::string& text, const std::string& file, const std::string& folder,
                         const std::function<Image(const std::string&)>& loadPng) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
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
        {"coin", SpriteShape::Coin}};
    std::map<std::string, SpriteDef> loaded;
    for (auto it = root["sprites"].begin(); it != root["sprites"].end(); ++it) {
        std::string where = "sprite \"" + it.key() + "\"";
        const json& s = it.value();
        if (!s.is_object()) Fail(file, where, "must be an object");
        SpriteDef def;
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
            if (!found)
                Fail(file, where,
                     "unknown shape \"" + s["shape"].get<std::string>() +
                         "\" (circle, ring, roundedSquare, diamond, star, arrow, coin)");
        }
        for (const char* field : {"fill", "outline"})
            if (s.contains(field) && !ParseColor(s[field], field[0] == 'f' ? def.fill : def.outline))
                Fail(file, where,
                     std::string("\"") + field + "\" must be [r, g, b, a] from 0 to 1 or \"#rrggbb\"");
        if (s.contains("outlineWidth")) {
            if (!s["outlineWidth"].is_number() || !(s["outlineWidth"].get<float>() >= 0))
                Fail(file, where, "\"outlineWidth\" must be a number from 0");
            def.outlineWidth = s["outlineWidth"].get<float>();
        } else if (s.contains("outline")) {
            def.outlineWidth = 0.06f;
        }
        for (auto m = s.begin(); m != s.end(); ++m)
            if (m.key() != "shape" && m.key() != "png" && m.key() != "fill" && m.key() != "outline" &&
                m.key() != "outlineWidth")
                Fail(file, where, "unknown field \"" + m.key() + "\"");
        loaded[it.key()] = std::move(def);
    }
    for (auto& [name, def] : loaded) sprites_[name] = std::move(def);
    ++g_generation;
}

void DrawSprite(Canvas& canvas, const SpriteDef* sprite, const Rect& r, Color tint, float angle) {
    static const SpriteDef fallback{};
    const SpriteDef& s = sprite ? *sprite : fallback;
    Vec2 c = r.Center();
    float side = std::min(r.width, r.height);
    float line = s.outlineWidth * side;
    Color fill = Tinted(s.fill, tint), outline = Tinted(s.outline, tint);
    auto polygon = [&](std::vector<Vec2> pts) {
        pts = Turned(std::move(pts), c, angle);
        canvas.FillPolygon(pts, fill);
        if (line > 0 && outline.a > 0) canvas.StrokePolyline(pts, line, outline, true);
    };
    switch (s.shape) {
    case SpriteShape::Circle:
        canvas.FillCircle(c, side / 2, fill);
        if (line > 0 && outline.a > 0) canvas.StrokeCircle(c, side / 2 - line / 2, line, outline);
        break;
    case SpriteShape::Ring: {
        float w = std::max(line, side * 0.14f);
        canvas.StrokeCircle(c, side / 2 - w / 2, w, fill);
        break;
    }
    case SpriteShape::Coin:
        canvas.FillCircle(c, side / 2, Tinted({0.80f, 0.58f, 0.12f, 1}, tint));
        canvas.FillCircle(c, side * 0.42f, fill);
        canvas.StrokeCircle(c, side * 0.28f, side * 0.06f, Tinted({1, 0.93f, 0.6f, 0.9f}, tint));
        break;
    case SpriteShape::RoundedSquare:
        if (angle == 0) {
            canvas.FillRoundedRect(r, side * 0.22f, fill);
            if (line > 0 && outline.a > 0)
                canvas.StrokeRoundedRect({r.x + line / 2, r.y + line / 2, r.width - line, r.height - line},
                                         side * 0.2f, line, outline);
        } else {
            polygon(
                {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
        }
        break;
    case SpriteShape::Diamond:
        polygon({{c.x, r.y}, {r.x + r.width, c.y}, {c.x, r.y + r.height}, {r.x, c.y}});
        break;
    case SpriteShape::Star: {
        std::vector<Vec2> pts;
        for (int i = 0; i < 10; ++i) {
            float a = (90.0f + 36.0f * float(i)) * DEG2RAD;
            float rad = (i % 2 ? 0.2f : 0.5f) * side;
            pts.push_back(c + Vec2(std::cos(a), std::sin(a)) * rad);
        }
        polygon(pts);
        break;
    }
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
    case SpriteShape::Picture:
        canvas.PushAlpha(tint.a);
        canvas.DrawImage(s.picture, r);
        canvas.PopAlpha();
        break;
    }
}

} // namespace np
