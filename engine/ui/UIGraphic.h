#pragma once
// What the UI draws: the base of text labels and images. A graphic draws itself into the rect that the
// layout gave its scene object (the rect it covers, for one that fills it: see UISystem.h); the UI
// pass calls it in hierarchy order, so later graphics cover earlier ones.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Canvas.h"

#include <functional>
#include <string_view>

namespace np {

// Draws a named sprite into a rect, tinted and turned by an angle (degrees, counter-clockwise); answers
// false when it does not know the name (the image then draws as a plain coloured box).
using SpriteDrawer =
    std::function<bool(Canvas&, std::string_view sprite, const Rect&, Color tint, float angleDegrees)>;

struct UIDrawContext {
    float scale = 1;             // screen pixels per reference pixel
    float magnified = 1;         // the part of `scale` that objects' own scales add (UIArea)
    Color tint = Color::White(); // the state of a button on the same object (pressed, not interactable)
    const SpriteDrawer* sprites = nullptr;
};

class UIGraphic : public Component {
  public:
    Color color = Color::White();
    // Whether the hit test counts this graphic (a press on it is "on the UI" and goes to its button).
    bool takesHits = true;

    virtual void Draw(Canvas& canvas, const Rect& rect, const UIDrawContext& context) const = 0;
    // A fill (a backdrop, a box) reaches as far as its object covers, under the safe area's edges too;
    // text and other content keep to where the object is laid out.
    virtual bool FillsCover() const { return false; }
};

// Channel by channel, alpha included.
inline Color Tinted(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace np
