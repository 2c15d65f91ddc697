// The mixer's work for one frame of the game: 16 voices (each with its own volume and pitch, so every
// voice interpolates) rendered into 1/60 s of output at 48 kHz, 800 samples, through the limiter.
// Target: at most 50 us, under 1% of the frame. The "allocations" counter shows that rendering
// allocates nothing: every allocation of the program is counted (tests/support/AllocationCounter.cpp).
#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void MixFrame16(benchmark::State& state) {
    np::SoundBank bank;
    bank.Load(R"({ "sounds": {
        "a": { "wave": "square", "frequency": 330, "sustain": 3.5, "decay": 0.2, "volume": 0.3 },
        "b": { "wave": "noise", "frequency": 900, "sustain": 3.5, "decay": 0.2, "lowpass": 3000, "volume": 0.3 } } })",
              "bench", np::Audio::SAMPLE_RATE);
    np::Mixer mixer(np::Audio::SAMPLE_RATE);
    const np::Sound* sounds[] = {bank.Find("a"), bank.Find("b")};
    auto start = [&] {
        mixer.StopAll();
        for (int i = 0; i < 16; ++i) mixer.Play(*sounds[i % 2], 0.5f, 0.8f + 0.03f * float(i));
    };
    std::vector<float> out(np::Audio::SAMPLE_RATE / 60);
    start();
    mixer.Render(out.data(), int(out.size()));
    const long before = testing_support::Allocations();
    // The shortest voice (3.7 s at pitch 1.25) lasts 177 frames: start them all again well before.
    int frames = 0;
    for (auto _ : state) {
        if (++frames == 150) {
            frames = 0;
            state.PauseTiming();
            start();
            mixer.Render(out.data(), int(out.size())); // takes the new voices, fades the old
            mixer.Render(out.data(), int(out.size()));
            state.ResumeTiming();
        }
        mixer.Render(out.data(), int(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocations"] = double(testing_support::Allocations() - before);
    state.counters["voices"] = mixer.ActiveVoices();
}

} // namespace

BENCHMARK(MixFrame16);
BENCHMARK_MAIN();
