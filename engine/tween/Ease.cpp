/*
 * Converts eases to and from their text names through one table, indexed by the enum's value in
 * one direction and searched from the front in the other.
 */
#include "engine/tween/Ease.h"

namespace np {

namespace {
// Entries must stand in the order of Ease; a missing one would leave a null pointer at the end,
// which ParseEase would then compare with.
constexpr const char* NAMES[EASE_COUNT] = {
    "Default",      "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",
    "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart",
    "InQuint",      "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",
    "OutCirc",      "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic",
    "InOutElastic", "InBounce",  "OutBounce",  "InOutBounce",
};
} // namespace

const char* EaseName(Ease ease) {
    int i = int(ease);
    return i >= 0 && i < EASE_COUNT ? NAMES[i] : "Default";
}

bool ParseEase(std::string_view name, Ease& out) {
    if (name.empty()) {
        out = Ease::Default;
        return true;
    }
    for (int i = 0; i < EASE_COUNT; ++i) {
        if (name == NAMES[i]) {
            out = Ease(i);
            return true;
        }
    }
    // out keeps the value it had.
    return false;
}

} // namespace np
