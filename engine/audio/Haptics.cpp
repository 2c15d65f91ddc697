/*
 * Cuts a vibration pattern to the limits, notes it with its frame and passes it to the motor if
 * one is set.
 */
#include "engine/audio/Haptics.h"

#include <algorithm>

namespace np {

Haptics& Haptics::Of(Runtime& runtime) {
    if (Haptics* h = runtime.GetSystem<Haptics>()) return *h;
    return runtime.AddSystem<Haptics>(runtime);
}

void Haptics::Vibrate(std::vector<int> pattern) {
    if (pattern.size() > LONGEST_PATTERN) pattern.resize(LONGEST_PATTERN);
    // A pattern of {1500, -20} becomes {1000, 0}.
    for (int& ms : pattern) ms = std::clamp(ms, 0, LONGEST_PART);
    if (pattern.empty()) return;
    history_.push_back({runtime_->time.frameCount, pattern});
    while (history_.size() > HISTORY) history_.pop_front();
    if (motor_) motor_(pattern);
}

} // namespace np
