// The sounds file's reader takes any bytes: the recipes are read and every sound is made, or the file
// is refused with an AssetError. Made at a low rate, so that even the largest file the limits allow
// (60 s of sound) is made quickly.
#include "engine/assets/AssetLibrary.h"
#include "engine/audio/SoundBank.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    np::SoundBank bank;
    try {
        bank.Load(text, "sounds.json", 4000);
    } catch (const np::AssetError&) {
        return 0;
    }
    for (const np::Sound& s : bank.Sounds()) {
        // Every sound starts and ends on zero, and its steps are worth a finite, positive amount.
        if (s.samples.size() < 2 || s.samples.front() != 0 || s.samples.back() != 0) std::abort();
        if (!(s.step > 0) || !std::isfinite(s.step)) std::abort();
    }
    return 0;
}
