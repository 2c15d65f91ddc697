#pragma once
// A diagnostic component: at its first frame it runs its own log callback through a two-second
// sequence, so the log shows that sequences, intervals and callbacks work on a device.
#include "engine/core/Runtime.h"

#include <cstdint>
#include <functional>

namespace np {
class ComponentRegistry;
}

namespace game {

class Test : public np::Component {
  public:
    using Callback = std::function<void(int32_t val)>;

    // Logs the start, then calls `callback` with the sequence's time scale on every update and with 5
    // once the two-second interval has passed.
    void GetBack(Callback callback);
    void MyCallBackCracher(int32_t a);

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;
};

} // namespace game
