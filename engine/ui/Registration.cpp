/*
 * Ties the UI components to the strings that scene data uses for them. Each component type is
 * registered under a string, and the chained Field calls pair further strings with member
 * pointers. A renamed member can therefore keep its string, while a changed string no longer
 * matches data that holds the old one.
 */
#include "engine/assets/Registry.h"
#include "engine/ui/UI.h"

namespace np {

namespace {
// Adds the two fields that G inherits from UIGraphic. The casts turn pointers to UIGraphic members
// into pointers to G members, so they match the builder's type. The returned reference is to the
// builder passed in, often a temporary, so finish the chain in the same statement.
template <class G>
ComponentBuilder<G>& GraphicFields(ComponentBuilder<G>&& b) {
    return b.Field("color", static_cast<Color G::*>(&UIGraphic::color))
        .Field("takesHits", static_cast<bool G::*>(&UIGraphic::takesHits));
}
} // namespace

void RegisterUIComponents(ComponentRegistry& r) {
    r.Enum<TextAlign>(
        {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
    r.Component<ScreenRect>("ScreenRect")
        .Field("anchorMin", &ScreenRect::anchorMin)
        .Field("anchorMax", &ScreenRect::anchorMax)
        .Field("pivot", &ScreenRect::pivot)
        .Field("anchoredPosition", &ScreenRect::anchoredPosition)
        .Field("size", &ScreenRect::size)
        .Field("hasWide", &ScreenRect::hasWide)
        .Field("wide", &ScreenRect::wide);
    GraphicFields(r.Component<TextLabel>("TextLabel"))
        .Field("text", &TextLabel::text)
        .Field("fontSize", &TextLabel::fontSize)
        .Field("bold", &TextLabel::bold)
        .Field("align", &TextLabel::align)
        .Field("wrap", &TextLabel::wrap);
    GraphicFields(r.Component<UIImage>("UIImage"))
        .Field("sprite", &UIImage::sprite)
        .Field("cornerRadius", &UIImage::cornerRadius)
        .Field("fillAmount", &UIImage::fillAmount)
        .Field("rotation", &UIImage::rotation);
    r.Component<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("takesHits", &Button::takesHits)
        .Field("pressedTint", &Button::pressedTint)
        .Field("pressedScale", &Button::pressedScale)
        .Field("disabledTint", &Button::disabledTint)
        .Field("onClick", &Button::onClick);
    r.Component<FadingGroup>("FadingGroup")
        .Field("alpha", &FadingGroup::alpha)
        .Field("takesHits", &FadingGroup::takesHits);
}

} // namespace np
