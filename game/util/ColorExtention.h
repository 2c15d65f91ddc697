#pragma once
// Colour comparison with a tolerance.
#include "engine/math/Math.h"

namespace game {

class ColorExtention {
  public:
    // True when every channel differs by strictly less than `similarity` (so 0 never matches).
    static bool CompareApproximately(const np::Color& colorA, const np::Color& colorB, float similarity);
};

} // namespace game
