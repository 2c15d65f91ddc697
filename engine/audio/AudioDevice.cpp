/*
 * Renders the mix on demand at the mixer's source rate, into a growing recording or a reused
 * scratch buffer.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/Mixer.h"

namespace np {

bool RecordingDevice::Open(Mixer& mixer) {
    mixer_ = &mixer;
    mixer.SetOutputRate(mixer.SourceRate());
    return true;
}

void RecordingDevice::Pump(int frames) {
    if (!mixer_ || frames <= 0) return;
    if (keep_) {
        const size_t at = samples_.size();
        samples_.resize(at + size_t(frames));
        mixer_->Render(samples_.data() + at, frames);
    } else {
        // Rendered even when not kept, so queued sounds are still taken and voices advance.
        scratch_.resize(size_t(frames));
        mixer_->Render(scratch_.data(), frames);
    }
}

} // namespace np
