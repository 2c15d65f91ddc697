#pragma once
// A fading group: an alpha that multiplies everything drawn on its scene object and beneath it, so a
// whole panel fades in or out as one. Nested groups multiply.
#include "engine/core/Component.h"

namespace np {

class FadingGroup : public Component {
  public:
    float alpha = 1; // 0 to 1
    // False: nothing on this object or beneath it takes hits (a panel that is only decoration).
    bool takesHits = true;

    // Stores the alpha clamped to 0..1 (NaN reads as 0).
    void SetAlpha(float value);
    // The alpha as drawn: clamped, NaN as 0.
    float EffectiveAlpha() const;
};

} // namespace np
