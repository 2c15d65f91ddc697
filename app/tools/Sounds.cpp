// numpaths-sounds SOUNDS.json OUT_FOLDER: makes every sound of a sounds file as the game does at
// start-up, writes each to OUT_FOLDER/<name>.wav and prints a line per sound: its length, its peak and
// its loudness (the RMS of its loudest 100 ms, in dB of full scale), so that the cues can be balanced
// against each other by numbers as well as by ear. A sounds file the game would refuse is refused here
// with the same message.
#include "engine/audio/Audio.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: numpaths-sounds SOUNDS.json OUT_FOLDER\n");
        return 2;
    }
    try {
        std::ifstream f(argv[1], std::ios::binary);
        if (!f) throw std::runtime_error(std::string(argv[1]) + ": cannot be read");
        std::stringstream text;
        text << f.rdbuf();
        np::SoundBank bank;
        bank.Load(text.str(), argv[1], np::Audio::SAMPLE_RATE);
        std::printf("%-10s %8s %7s %10s\n", "sound", "seconds", "peak", "loudness");
        const size_t window = np::Audio::SAMPLE_RATE / 10;
        for (const np::Sound& s : bank.Sounds()) {
            std::vector<float> samples(s.Length());
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = s.At(i);
            float peak = 0;
            for (float v : samples) peak = std::max(peak, std::fabs(v));
            double loudest = 0, sum = 0;
            for (size_t i = 0; i < samples.size(); ++i) {
                sum += double(samples[i]) * samples[i];
                if (i >= window) sum -= double(samples[i - window]) * samples[i - window];
                loudest = std::max(loudest, sum);
            }
            const double rms = std::sqrt(loudest / double(window));
            std::printf("%-10s %8.3f %7.3f %7.1f dB\n", s.name.c_str(),
                        double(samples.size()) / np::Audio::SAMPLE_RATE, double(peak),
                        rms > 0 ? 20 * std::log10(rms) : -200.0);
            if (!np::WriteWav(std::string(argv[2]) + "/" + s.name + ".wav", samples, np::Audio::SAMPLE_RATE))
                return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "numpaths-sounds: %s\n", e.what());
        return 2;
    }
}
