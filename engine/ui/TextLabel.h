#pragma once
// A line of text inside its element's rect: aligned left, centred or right, vertically centred.
#include "engine/ui/UIGraphic.h"

#include <string>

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

    void Draw(Canvas& canvas, const Rect& rect, const UIDrawContext& context) const override;
};

} // namespace np
