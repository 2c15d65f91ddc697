#pragma once
// A button: a press and a release over it, with the button interactable and active and enabled at the
// release, calls its bound operations in the order they were added. The press and release can come
// from the pointer's primary button or from one finger. The graphics on the button's own scene object
// are tinted by its state.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace np {

class Button : public Component {
  public:
    bool interactable = true;
    // Whether the button's own rect takes hits even without a graphic on its object.
    bool takesHits = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    float pressedScale = 0.94f; // drawn this much smaller while held, so it reads as pushed in
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f}; // while not interactable
    // The operations designer data binds, called in order on a click, before those added in code.
    CallList<> onClick;

    void AddClick(std::function<void()> call) { codeClicks_.push_back(std::move(call)); }
    // Binds an operation of a component (or any tracked object) through a handle: once the target is
    // destroyed the call does nothing instead of reaching freed memory.
    template <auto Method, class C>
    void AddClick(C* target) {
        static_assert(std::is_base_of_v<Tracked, C>, "bind a component: plain objects cannot be checked");
        Handle<C> handle(target);
        codeClicks_.push_back([handle] {
            if (C* t = handle.Get()) (t->*Method)();
        });
    }

    // Calls the bound operations, whatever the state (the UI's click path checks the state first).
    // Calls added or removed by one of them take effect from the next click.
    void Click();
    // The tint for graphics on this object in its present state.
    Color StateTint(bool pressed) const;

  private:
    std::vector<std::function<void()>> codeClicks_;
};

} // namespace np
