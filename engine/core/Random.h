#pragma once
// A seedable random generator with its own mapping to ranges, so that a seed gives the same numbers
// with every standard library (the desktop and the browser builds differ there).
#include <cstdint>

namespace np {

class Random {
  public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    // Uniform in [min, max): max is excluded; returns min when max <= min.
    int Range(int min, int max);
    // Uniform in [min, max]: both ends included.
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float Value();

  private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

} // namespace np
