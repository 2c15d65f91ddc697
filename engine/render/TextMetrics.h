#pragma once
// How much room a line of text takes in the game's font, without a canvas: what the recording canvas
// and the layout check measure with. Every backend asks for DejaVu Sans first and lays text out
// without kerning, so the sum of the characters' advances is the width a screen shows (a browser that
// lacks the font falls back to a face of similar width).
//
//   TextWidth(text, size, bold)   the advance of UTF-8 text at a size in pixels
//   TEXT_CAP_HEIGHT               capitals and digits rise this share of the size above the baseline
//   TEXT_DESCENT                  descenders reach this share of the size below it
#include <string_view>

namespace np {

constexpr float TEXT_CAP_HEIGHT = 0.73f;
constexpr float TEXT_DESCENT = 0.24f;

float TextWidth(std::string_view text, float size, bool bold);

} // namespace np
