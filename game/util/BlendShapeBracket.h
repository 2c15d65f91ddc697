#pragma once
// The bracket search that both blend-shape collider components share: which two data points of a list
// enclose a blend-shape weight, and how far along between them the weight lies.
//
// Lower: the point with the highest percentage below the truncated weight (the earliest of equals), or
// the first point when none lies below. Upper: the point with the lowest percentage above it (the latest
// of equals), or the last point when none lies above. Both tests are strict, so a point whose percentage
// equals the truncated weight is passed over. With a list sorted by percentage and a weight inside its
// range this is the plain piecewise-linear interpolation.
//
// Lists and weights outside that (one point, a weight below the first point or above the last, points
// of one percentage) can leave both brackets on one percentage: then there is nothing to interpolate
// across and the lower point's values are used as they stand, so the collider holds the nearest end of
// the list. An empty list, or a weight that is not a finite number, gives no bracket at all: the collider
// keeps the values it has.
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace game {

struct SpectrumBracket {
    size_t lower = 0, upper = 0;
    float diff = 0; // upper's percentage minus lower's; 0: use lower as it stands
    float t = 0;    // the weight minus lower's percentage
};

template <class D>
bool FindSpectrumBracket(const std::vector<D>& spectrum, float weight, SpectrumBracket& out) {
    if (spectrum.empty() || !std::isfinite(weight)) return false;
    // Truncation toward zero, held to the int range so that the conversion is always defined.
    double truncated = std::trunc(double(weight));
    const int32_t w = truncated <= double(INT32_MIN)   ? INT32_MIN
                      : truncated >= double(INT32_MAX) ? INT32_MAX
                                                       : int32_t(truncated);
    const size_t count = spectrum.size();
    size_t lower = 0;
    for (size_t j = 0; j < count; ++j)
        if (spectrum[j].percentage < w && spectrum[lower].percentage < spectrum[j].percentage) lower = j;
    size_t upper = count - 1;
    for (size_t j = count; j-- > 0;)
        if (spectrum[j].percentage > w && spectrum[upper].percentage > spectrum[j].percentage) upper = j;
    out.lower = lower;
    out.upper = upper;
    // In 64 bits: percentages far apart would overflow a 32-bit difference.
    out.diff = float(int64_t(spectrum[upper].percentage) - int64_t(spectrum[lower].percentage));
    out.t = weight - float(spectrum[lower].percentage);
    return true;
}

// lower + (upper - lower) / diff * t, or lower when diff is 0.
inline float Interpolate(float lower, float upper, const SpectrumBracket& b) {
    if (b.diff == 0) return lower;
    return lower + ((upper - lower) / b.diff) * b.t;
}

} // namespace game
