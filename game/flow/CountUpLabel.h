#pragma once
// CountUpLabel makes a number label count: when the TextLabel on its object is given a new whole
// number, the label shows the numbers in between for `duration` seconds (real time) and gives a small
// hop, instead of jumping. The label's text is the new number at once; only what is drawn counts. The
// first number it sees, and any text that is not a whole number, is shown as it is.
#include "engine/core/Component.h"

#include <cstdint>
#include <optional>

namespace np {
class ComponentRegistry;
class TextLabel;
} // namespace np

namespace game {

class CountUpLabel : public np::Component {
  public:
    float duration = 0.6f;
    float hop = 0.18f; // grows by this share of its size at a change, and settles back

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnDisabled() override;
    void OnFrame() override;

  private:
    std::optional<int64_t> shown_; // the number drawn when the count began (and its end once over)
    int64_t from_ = 0, to_ = 0;
    float elapsed_ = 0;
    bool counting_ = false;
};

} // namespace game
