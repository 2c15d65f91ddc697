#pragma once
// A line of text inside its element's rect: aligned left, centred or right, vertically centred. A label
// that wraps breaks its text at spaces into as many lines as its rect's width needs, the block centred.
#include "engine/ui/UIGraphic.h"

#include <string>
#include <vector>

namespace np {

class TextLabel : public UIGraphic {
  public:
    TextLabel() {
        color = Color::Black();
        takesHits = false; // a label on a button should not swallow the button's press
    }

    std::string text;
    // Drawn instead of the text while it is set: a counter on its way to the number the text holds.
    std::string shownText;
    float fontSize = 48; // reference pixels
    bool bold = false;
    TextAlign align = TextAlign::Center;
    bool wrap = false;
    static constexpr float LINE_SPACING = 1.2f; // between baselines, in font sizes

    // The lines `text` takes at this style in `width` pixels (one when it fits, or has no space).
    static std::vector<std::string> WrapLines(const std::string& text, Canvas& canvas, const TextStyle& style,
                                              float width);

    void Draw(Canvas& canvas, const Rect& rect, const UIDrawContext& context) const override;
};

} // namespace np
