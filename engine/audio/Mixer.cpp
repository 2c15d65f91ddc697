// The mixer's rendering. Render drains the queue, then works in blocks of BLOCK samples: every voice
// adds into the block (linear interpolation between the sound's samples, in 32.32 fixed point so that a
// long sound never drifts), then the block goes through the output gain's ramp and the soft limiter.
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {
constexpr double ONE = 4294967296.0; // 1.0 in 32.32 fixed point
constexpr float MIN_PITCH = 0.125f, MAX_PITCH = 8.0f;
} // namespace

Mixer::Mixer(int sourceRate) : sourceRate_(sourceRate), outputRate_(sourceRate) {
    SetOutputRate(sourceRate);
}

void Mixer::SetOutputRate(int rate) {
    outputRate_ = rate > 0 ? rate : sourceRate_;
    fadeStep_ = 1.0f / std::max(1.0f, FADE_SECONDS * float(outputRate_));
}

void Mixer::Reset() {
    ring_.Clear();
    for (Voice& v : voices_) v = Voice{};
    outGain_ = master_.load();
    active_.store(0);
}

bool Mixer::Play(const Sound& sound, float volume, float pitch) {
    if (sound.Length() == 0 || sound.Length() > 0xFFFFFFFFu) return false;
    Command c;
    c.kind = Command::Kind::Play;
    c.samples = sound.samples.data();
    c.length = uint32_t(sound.Length());
    c.gain = (std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f) * sound.step;
    c.pitch = std::isfinite(pitch) ? std::clamp(pitch, MIN_PITCH, MAX_PITCH) : 1.0f;
    if (ring_.Push(c)) return true;
    dropped_.fetch_add(1);
    return false;
}

bool Mixer::StopAll() {
    Command c;
    c.kind = Command::Kind::StopAll;
    return ring_.Push(c);
}

float Mixer::SoftLimit(float x) {
    const float a = std::fabs(x);
    if (a <= LIMIT_KNEE) return x;
    if (!(a < 1e30f)) return std::isnan(x) ? 0.0f : std::copysign(1.0f - 1e-6f, x);
    // u/(1+u) leaves the knee with slope 1 and approaches 1 - knee: the curve has no corner.
    const float u = (a - LIMIT_KNEE) / (1.0f - LIMIT_KNEE);
    return std::copysign(LIMIT_KNEE + (1.0f - LIMIT_KNEE) * (u / (1.0f + u)), x);
}

void Mixer::Start(Voice& v, const Command& c) {
    v.active = true;
    v.fading = false;
    v.samples = c.samples;
    v.length = c.length;
    v.position = 0;
    v.step = uint64_t(double(c.pitch) * double(sourceRate_) / double(outputRate_) * ONE);
    if (v.step == 0) v.step = 1;
    v.gain = c.gain;
    v.fade = 1;
    v.order = ++started_;
    v.hasNext = false;
}

void Mixer::Take(const Command& c) {
    if (c.kind == Command::Kind::StopAll) {
        for (Voice& v : voices_) {
            if (!v.active) continue;
            v.hasNext = false;
            if (outGain_ <= 0) {
                v.active = false; // nothing of it can be heard: no fade needed
                continue;
            }
            v.fading = true;
        }
        return;
    }
    for (Voice& v : voices_) {
        if (!v.active) {
            Start(v, c);
            return;
        }
    }
    // Every voice is busy. One that is fading out anyway takes the sound next; failing that, the
    // oldest sound fades out for it.
    Voice* taker = nullptr;
    for (Voice& v : voices_)
        if (v.fading && !v.hasNext && (!taker || v.order < taker->order)) taker = &v;
    if (!taker)
        for (Voice& v : voices_)
            if (!v.fading && (!taker || v.order < taker->order)) taker = &v;
    if (!taker) {
        dropped_.fetch_add(1);
        return;
    }
    taker->fading = true;
    taker->hasNext = true;
    taker->next = c;
}

void Mixer::MixVoice(Voice& v, float* mix, int frames) {
    int i = 0;
    while (i < frames && v.active) {
        const uint64_t end = uint64_t(v.length) << 32;
        if (v.position >= end) {
            v.active = false;
            break;
        }
        // Samples until the sound ends, at most the rest of the block.
        const uint64_t left = (end - v.position + v.step - 1) / v.step;
        const int n = int(std::min<uint64_t>(left, uint64_t(frames - i)));
        const int16_t* s = v.samples;
        uint64_t pos = v.position;
        const uint64_t step = v.step;
        if (!v.fading) {
            const float g = v.gain;
            for (int k = 0; k < n; ++k) {
                const uint32_t at = uint32_t(pos >> 32);
                const float frac = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
                mix[i + k] += (float(s[at]) + float(s[at + 1] - s[at]) * frac) * g;
                pos += step;
            }
            v.position = pos;
            i += n;
            continue;
        }
        // Fading: a sample at a time until the fade is over.
        int k = 0;
        for (; k < n && v.fade > 0; ++k) {
            const uint32_t at = uint32_t(pos >> 32);
            const float frac = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
            mix[i + k] += (float(s[at]) + float(s[at + 1] - s[at]) * frac) * v.gain * v.fade;
            pos += step;
            v.fade -= fadeStep_;
        }
        v.position = pos;
        i += k;
        if (v.fade <= 0) {
            if (v.hasNext) {
                const Command next = v.next;
                Start(v, next);
            } else {
                v.active = false;
            }
        }
    }
}

void Mixer::Render(float* out, int frames) {
    Command c;
    while (ring_.Pop(c)) Take(c);
    const float target =
        paused_.load(std::memory_order_relaxed) ? 0.0f : master_.load(std::memory_order_relaxed);

    for (int done = 0; done < frames;) {
        const int n = std::min(BLOCK, frames - done);
        float* o = out + done;
        done += n;
        if (outGain_ <= 0 && target <= 0) {
            // Silent: the voices hold where they are until the output comes back.
            std::fill(o, o + n, 0.0f);
            continue;
        }
        std::fill(mix_.begin(), mix_.begin() + n, 0.0f);
        for (Voice& v : voices_)
            if (v.active) MixVoice(v, mix_.data(), n);
        for (int k = 0; k < n; ++k) {
            if (outGain_ < target)
                outGain_ = std::min(target, outGain_ + fadeStep_);
            else if (outGain_ > target)
                outGain_ = std::max(target, outGain_ - fadeStep_);
            o[k] = SoftLimit(mix_[size_t(k)] * outGain_);
        }
    }
    int active = 0;
    for (const Voice& v : voices_) active += v.active;
    active_.store(active, std::memory_order_relaxed);
}

} // namespace np
