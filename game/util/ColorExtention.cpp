/*
 * Compares two colours channel by channel and stops at the first one too far apart.
 */
#include "game/util/ColorExtention.h"

#include <cmath>

namespace game {

bool ColorExtention::CompareApproximately(const np::Color& colorA, const np::Color& colorB,
                                          float similarity) {
    // The negated less-than also rejects NaN, which fails every comparison.
    if (!(std::fabs(colorA.r - colorB.r) < similarity)) return false;
    if (!(std::fabs(colorA.g - colorB.g) < similarity)) return false;
    if (!(std::fabs(colorA.b - colorB.b) < similarity)) return false;
    return std::fabs(colorA.a - colorB.a) < similarity;
}

} // namespace game
