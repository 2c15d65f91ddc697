#pragma once
// An image: a named sprite, or a plain coloured box when it has none, tinted by its colour. The fill
// amount shows the image from its left edge up to that fraction of its width (a progress bar).
#include "engine/assets/References.h"
#include "engine/ui/UIGraphic.h"

#include <string>

namespace np {

class UIImage : public UIGraphic {
  public:
    SpriteRef sprite;       // none: a plain box in `color`
    float cornerRadius = 0; // of the plain box, reference pixels
    float fillAmount = 1;   // 0 to 1; values outside are drawn as the nearest end
    float rotation = 0;     // of the sprite about the rect's centre, degrees counter-clockwise

    // Stores the fill clamped to 0..1 (NaN reads as 0).
    void SetFillAmount(float amount);

    void Draw(Canvas& canvas, const Rect& rect, const UIDrawContext& context) const override;
    bool FillsCover() const override { return true; }
};

} // namespace np
