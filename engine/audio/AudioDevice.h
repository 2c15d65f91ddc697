#pragma once
// Where the mix goes: a backend that pulls mono float samples from the mixer. The desktop's opens an SDL2
// audio device (engine/platform/desktop), the browser's a Web Audio node (engine/platform/web); the
// headless runner's is the RecordingDevice, which has no thread and no sound card: it renders when it is
// pumped and keeps what it rendered, for --audio-out.
//
// A device renders on its own thread (or the browser's audio callback) from Open until Close returns;
// nothing else may call the mixer's Render meanwhile.
#include <cstddef>
#include <vector>

namespace np {

class Mixer;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Starts pulling from the mixer; false when there is no output to be had (the run stays silent).
    // The device may set the mixer's output rate before it starts.
    virtual bool Open(Mixer& mixer) = 0;
    // Stops pulling; when it returns, the device no longer touches the mixer.
    virtual void Close() = 0;
    // Stops or restarts the output itself (a sound card's stream, a browser's audio context).
    virtual void SetPaused(bool /*paused*/) {}
};

// Renders only when pumped, in the caller's thread, and keeps every sample (when asked to) in the order
// rendered: a run pumped the same way gives the same samples.
class RecordingDevice final : public AudioDevice {
  public:
    explicit RecordingDevice(bool keep = true) : keep_(keep) {}
    bool Open(Mixer& mixer) override;
    void Close() override { mixer_ = nullptr; }
    // The next `frames` samples of the mix.
    void Pump(int frames);
    const std::vector<float>& Samples() const { return samples_; }

  private:
    Mixer* mixer_ = nullptr;
    bool keep_;
    std::vector<float> samples_;
    std::vector<float> scratch_;
};

} // namespace np
