#pragma once
// Short vibrations, where the device has a motor: a phone's browser hands them to navigator.vibrate; the
// desktop and the headless runner have none. Like the sounds, what was asked for is kept by frame (the
// newest HISTORY entries), motor or not, so a test can see it.
//
//   Haptics::Of(runtime)    the runtime's haptics, added on first use
//   SetMotor(motor)         the platform's motor (none: nothing moves)
//   Vibrate(pattern)        milliseconds on, off, on...; at most 8 parts of at most 1 s each
//   History()               what was asked for, by frame
#include "engine/core/Runtime.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace np {

class Haptics : public FrameSystem {
  public:
    static constexpr size_t HISTORY = 1024;
    static constexpr size_t LONGEST_PATTERN = 8;
    static constexpr int LONGEST_PART = 1000; // ms

    using Motor = std::function<void(const std::vector<int>& pattern)>;

    explicit Haptics(Runtime& runtime) : runtime_(&runtime) {}
    static Haptics& Of(Runtime& runtime);

    void SetMotor(Motor motor) { motor_ = std::move(motor); }
    bool HasMotor() const { return bool(motor_); }
    // Parts beyond the limits are cut to them; an empty pattern does nothing.
    void Vibrate(std::vector<int> pattern);

    struct Vibration {
        int64_t frame;
        std::vector<int> pattern;
    };
    const std::deque<Vibration>& History() const { return history_; }

  private:
    Runtime* runtime_;
    Motor motor_;
    std::deque<Vibration> history_;
};

} // namespace np
