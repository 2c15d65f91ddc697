#pragma once
// WAV files of mono float samples, written as 16-bit PCM: the headless runner's --audio-out and the
// tools that look at what the game sounds like. Samples outside -1..1 are held at full scale.
#include <string>
#include <vector>

namespace np {

// The whole file's bytes: the same samples give the same bytes.
std::vector<unsigned char> EncodeWav(const std::vector<float>& samples, int sampleRate);
// False (with the reason in the log) when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

// Reads what EncodeWav writes (16-bit PCM, one channel; other chunks skipped). Throws
// std::runtime_error naming the file and what is wrong with it.
struct WavSound {
    int sampleRate = 0;
    std::vector<float> samples;
};
WavSound DecodeWav(const std::vector<unsigned char>& bytes, const std::string& fileName);
WavSound ReadWav(const std::string& path);

} // namespace np
