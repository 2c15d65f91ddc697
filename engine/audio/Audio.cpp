/*
 * Joins the sound bank, the mixer and an optional output device, and notes what was played. Play
 * looks a name up, records it, and queues it only while a device is open. The mixer's voices read
 * the bank's samples directly, so replacing the bank means closing the device and resetting the
 * mixer first.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Log.h"

namespace np {

Audio::Audio(Runtime& runtime) : runtime_(&runtime), mixer_(SAMPLE_RATE) {}

Audio::~Audio() {
    CloseDevice();
}

Audio& Audio::Of(Runtime& runtime) {
    if (Audio* a = runtime.GetSystem<Audio>()) return *a;
    return runtime.AddSystem<Audio>(runtime);
}

Audio* Audio::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->GetSystem<Audio>() : nullptr;
}

void Audio::LoadSounds(const std::string& jsonText, const std::string& fileName) {
    SoundBank loaded;
    loaded.Load(jsonText, fileName, SAMPLE_RATE); // a refused file leaves everything as it was
    // The voices may be reading the old samples: the device stops before they go.
    std::unique_ptr<AudioDevice> device = std::move(device_);
    if (device) device->Close();
    mixer_.Reset();
    bank_ = std::move(loaded);
    loaded_ = true;
    warned_.clear();
    // If reopening fails, the old device is destroyed on return and the audio stays without one.
    if (device && device->Open(mixer_)) device_ = std::move(device);
}

bool Audio::Play(std::string_view name, float volume, float pitch) {
    const Sound* sound = bank_.Find(name);
    if (!sound) {
        if (loaded_ && warned_.insert(std::string(name)).second)
            Log::Warning("No sound \"" + std::string(name) + "\" in the sounds file");
        return false;
    }
    // Noted before the device is checked, so a run without output keeps the same history; a sound
    // dropped by the mixer's full queue is noted too.
    history_.push_back({runtime_->time.frameCount, sound->name, volume, pitch});
    while (history_.size() > HISTORY) history_.pop_front();
    if (device_) mixer_.Play(*sound, volume, pitch);
    return true;
}

void Audio::StopAll() {
    if (device_) mixer_.StopAll();
}

void Audio::SetOutputPaused(bool paused) {
    mixer_.SetPaused(paused);
    if (device_) device_->SetPaused(paused);
}

bool Audio::OpenDevice(std::unique_ptr<AudioDevice> device) {
    CloseDevice();
    if (!device) return false;
    mixer_.Reset();
    if (!device->Open(mixer_)) return false;
    device_ = std::move(device);
    // The mixer remembers an earlier pause, but the new device's own stream has to be told.
    if (mixer_.Paused()) device_->SetPaused(true);
    return true;
}

void Audio::CloseDevice() {
    if (!device_) return;
    device_->Close();
    device_.reset();
}

} // namespace np
