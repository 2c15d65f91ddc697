#include "engine/render/TextMetrics.h"

#include <cmath>
#include <cstdint>

namespace np {

namespace {

// Advances of the printable ASCII characters (space to tilde) in thousandths of the size, as cairo lays
// out DejaVu Sans and DejaVu Sans Bold.
// clang-format off
constexpr uint16_t REGULAR[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838,
};
constexpr uint16_t BOLD[95] = {
    348, 456, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365,
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580,
    1000, 774, 762, 734, 830, 683, 683, 821, 837, 372, 372, 775, 637, 995, 837, 850,
    733, 850, 770, 720, 682, 812, 774, 1103, 771, 724, 725, 457, 365, 457, 838, 500,
    500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665, 343, 1042, 712, 687,
    716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838,
};
// clang-format on

// The few other characters the game's texts use. Anything else counts a full em, wider than nearly
// every character of the font, so a check errs on the wide side.
struct Wide {
    uint32_t codePoint;
    uint16_t regular, bold;
};
constexpr Wide OTHERS[] = {
    {0x00D7, 838, 838}, // multiplication sign
    {0x00F7, 838, 838}, // division sign
    {0x2212, 838, 838}, // minus sign
    {0x21BB, 838, 838}, // clockwise open circle arrow (restart)
    {0x2022, 590, 639}, // bullet
};

// The next code point of UTF-8 text; a malformed byte counts as one character of its own.
uint32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t first = byte(i);
    size_t length = first < 0x80           ? 1
                    : (first >> 5) == 0x6  ? 2
                    : (first >> 4) == 0xE  ? 3
                    : (first >> 3) == 0x1E ? 4
                                           : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = length == 1 ? first : first & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return cp;
}

} // namespace

float TextWidth(std::string_view text, float size, bool bold) {
    // Each advance is rounded to whole pixels, as the desktop's font hinting lays glyphs out; a browser
    // places them at fractions instead, which differs by less than half a pixel a character.
    float width = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodePoint(text, i);
        uint32_t advance = 1000;
        if (cp >= 0x20 && cp < 0x7F) {
            advance = (bold ? BOLD : REGULAR)[cp - 0x20];
        } else {
            for (const Wide& w : OTHERS)
                if (w.codePoint == cp) advance = bold ? w.bold : w.regular;
        }
        width += std::round(float(advance) * 0.001f * size);
    }
    return width;
}

} // namespace np
