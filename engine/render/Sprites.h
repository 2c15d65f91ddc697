#pragma once
// Sprites by name, as assets/sprites.json describes them: a vector shape with fill and outline
// colours, or a PNG picture. Drawing a sprite fills a screen rectangle; a tint multiplies its colours.
//
//   { "sprites": {
//       "pad":   { "shape": "roundedSquare", "fill": [1, 1, 1, 1], "outline": [0, 0, 0, 0.3], "outlineWidth": 0.06 },
//       "coin":  { "shape": "coin", "fill": "#f5c542" },
//       "hand":  { "png": "sprites/hand.png" } } }
//
// Shapes: circle, ring, roundedSquare, diamond, star, arrow (pointing up the rectangle), coin.
// Colours are four floats from 0 to 1, or "#rrggbb" / "#rrggbbaa". The outline width is a fraction of
// the rectangle's smaller side.
#include "engine/render/Canvas.h"

#include <functional>
#include <map>
#include <string>

namespace np {

enum class SpriteShape { Circle, Ring, RoundedSquare, Diamond, Star, Arrow, Coin, Picture };

struct SpriteDef {
    SpriteShape shape = SpriteShape::RoundedSquare;
    Color fill = Color::White();
    Color outline = Color::Clear();
    float outlineWidth = 0;
    Image picture;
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
void DrawSprite(Canvas& canvas, const SpriteDef* sprite, const Rect& rect, Color tint, float angleDegrees = 0);

} // namespace np
