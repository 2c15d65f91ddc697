/*
 * Turns mono float samples into the bytes of a WAV file and back. Encoding and decoding work on
 * byte vectors alone, and the two functions that take a path add the file access around them.
 * Writing reports a failure by returning false, while reading throws. Numbers are put together
 * byte by byte, low byte first, so the host's byte order does not matter.
 */
#include "engine/audio/Wav.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace np {

namespace {
void Put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}
} // namespace

std::vector<unsigned char> EncodeWav(const std::vector<float>& samples, int sampleRate) {
    const uint32_t data = uint32_t(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + data);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and field, 8 of the 44 header bytes: 100 samples make
    // data 200 and this field 236.
    Put32(out, 36 + data);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, uint32_t(sampleRate));
    // Bytes per second: one channel of two bytes, so 44100 Hz gives 88200.
    Put32(out, uint32_t(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, data);
    for (float s : samples) {
        // NaN is replaced first, because clamp would let it through and lrint has no defined
        // result for it.
        const float held = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
        // Full scale is 32767 on both sides, so -1 becomes -32767 and -32768 is never written.
        Put16(out, uint16_t(int16_t(std::lrint(double(held) * 32767.0))));
    }
    return out;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    const std::vector<unsigned char> bytes = EncodeWav(samples, sampleRate);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails only now still shows in the stream
    // state tested below.
    f.close();
    if (!f) {
        Log::Error("Cannot write the sound file \"" + path + "\"");
        return false;
    }
    return true;
}

namespace {
uint32_t Get32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<unsigned char>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
} // namespace

WavSound DecodeWav(const std::vector<unsigned char>& b, const std::string& fileName) {
    auto fail = [&](const std::string& what) { throw std::runtime_error(fileName + ": " + what); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        fail("not a WAV file");
    WavSound out;
    bool format = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = Get32(b, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the buffer, so this subtraction cannot wrap,
        // whatever size the chunk claims.
        if (size > b.size() - body) fail("a chunk runs past the end of the file");
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16) fail("the format chunk is too short");
            if (Get16(b, body) != 1 || Get16(b, body + 2) != 1 || Get16(b, body + 14) != 16)
                fail("only 16-bit PCM with one channel is read");
            out.sampleRate = int(Get32(b, body + 4));
            format = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!format) fail("the samples come before their format");
            out.samples.reserve(size / 2);
            // An odd last byte is left out: a size of 5 gives two samples.
            for (size_t i = 0; i + 1 < size; i += 2)
                out.samples.push_back(float(int16_t(Get16(b, body + i))) / 32767.0f);
            return out;
        }
        // Chunks are padded to an even length: a body at 20 with size 5 puts the next header at
        // 26.
        at = body + size + (size & 1);
    }
    throw std::runtime_error(fileName + ": no samples");
}

WavSound ReadWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error(path + ": cannot be read");
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)),
                                           std::istreambuf_iterator<char>());
    return DecodeWav(bytes, path);
}

} // namespace np
