#pragma once
// How two cairo canvases of the same size differ, pixel by pixel: what the end-to-end drawing tests
// hold a painted frame against a whole redraw with.
#include "engine/render/cairo/CairoCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace np::testing {

struct PixelDifference {
    int pixels = 0; // that differ at all
    int most = 0;   // the largest difference on any channel, in steps of 1/255
};

inline PixelDifference ComparePixels(CairoCanvas& a, CairoCanvas& b) {
    PixelDifference d;
    const unsigned char* pa = a.Pixels();
    const unsigned char* pb = b.Pixels();
    for (int y = 0; y < a.Height(); ++y) {
        const unsigned char* ra = pa + size_t(y) * size_t(a.Stride());
        const unsigned char* rb = pb + size_t(y) * size_t(b.Stride());
        for (int x = 0; x < a.Width(); ++x) {
            int here = 0;
            for (int c = 0; c < 4; ++c)
                here = std::max(here, std::abs(int(ra[4 * x + c]) - int(rb[4 * x + c])));
            d.pixels += here > 0;
            d.most = std::max(d.most, here);
        }
    }
    return d;
}

} // namespace np::testing
