#pragma once
// Sprites by name, as assets/sprites.json describes them: a vector shape with fill and outline
// colours, or a PNG picture. Drawing a sprite fills a screen rectangle; a tint multiplies its colours.
//
//   { "sprites": {
//       "pad":   { "shape": "roundedSquare", "fill": [1, 1, 1, 1], "outline": [0, 0, 0, 0.3], "outlineWidth":
//       0.06 }, "gem":   { "shape": "circle", "fill": "#5aa9f0", "shade": "#2c6db0", "gloss": 0.35, "shadow":
//       "#00000040" }, "photo": { "png": "sprites/photo.png" } } }
//
// Shapes: circle, ring, roundedSquare, diamond, star, arrow (pointing up the rectangle), coin, hand (a
// pointing hand whose fingertip is the rectangle's centre, the hand below and to the right of it),
// rays (a sunburst of twelve beams). Colours are four floats from 0 to 1, or "#rrggbb" / "#rrggbbaa".
// The outline width is a fraction of the rectangle's smaller side.
//
// Shading, for any shape: "shadow" is a colour cast below the shape, "drop" of its smaller side lower
// (default 0.07; a big card wants less); "shade" turns the fill of
// a circle or rounded square into a gradient from the fill at the top to the shade at the bottom;
// "gloss" (0 to 1) lays a white sheen of that strength over the upper part of a circle, rounded square
// or ring. The corner radius of a rounded square is "corner" of its smaller side (default 0.22).
#include "engine/render/Canvas.h"

#include <functional>
#include <map>
#include <string>

namespace np {

enum class SpriteShape { Circle, Ring, RoundedSquare, Diamond, Star, Arrow, Coin, Hand, Rays, Picture };

struct SpriteDef {
    SpriteShape shape = SpriteShape::RoundedSquare;
    Color fill = Color::White();
    Color outline = Color::Clear();
    float outlineWidth = 0;
    Image picture;
    Color shadow = Color::Clear();
    Color shade = Color::Clear(); // none: a flat fill
    float gloss = 0;
    float corner = 0.22f;
    float drop = 0.07f; // how far below the shadow falls, a share of the smaller side
};

class SpriteLibrary {
  public:
    // Reads the sprite list; throws std::runtime_error naming the file, the sprite and the field.
    // PNG files are read through the loader, relative to the list's folder.
    void Load(const std::string& jsonText, const std::string& fileName, const std::string& folder,
              const std::function<Image(const std::string& path)>& loadPng);
    void Add(const std::string& name, SpriteDef def);
    const SpriteDef* Find(const std::string& name) const;
    bool Has(const std::string& name) const { return Find(name) != nullptr; }
    size_t Count() const { return sprites_.size(); }

    // The process's library (what scene files name sprites from).
    static SpriteLibrary& Shared();
    // Counts every change to any library: what keeps pictures of sprites knows to drop them.
    static uint64_t Generation();

  private:
    std::map<std::string, SpriteDef> sprites_;
};

// Draws a sprite (or a plain rounded square when the name is unknown) into a screen rectangle, turned
// by `angleDegrees` about its centre (counter-clockwise on the screen).
void DrawSprite(Canvas& canvas, const SpriteDef* sprite, const Rect& rect, Color tint,
                float angleDegrees = 0);

} // namespace np
