#pragma once
// The clock of the frame loop. The runtime writes it; everything else reads it, except timeScale,
// fixedDeltaTime and targetFrameRate, which game code may set.
#include <cstdint>

namespace np {

struct Time {
    float deltaTime = 0;         // scaled seconds of this frame (the fixed step inside a physics step)
    float unscaledDeltaTime = 0; // real seconds of this frame
    float timeScale = 1;         // 0 stops scaled time; tweens on unscaled time keep going
    float fixedDeltaTime = 0.02f;
    float time = 0;         // scaled seconds since the start
    float unscaledTime = 0; // real seconds since the start
    float fixedTime = 0;    // scaled seconds of physics steps run so far
    int64_t frameCount = 0;
    int targetFrameRate = -1; // -1: the platform's own rate
    bool inPhysicsStep = false;

    // Longest frame that scaled time will take in one go, so that a stall does not run hundreds of
    // physics steps in one frame.
    static constexpr float MAX_DELTA = 1.0f / 3.0f;
};

} // namespace np
