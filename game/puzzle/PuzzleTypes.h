#pragma once
// The value types of the drawing puzzle that designer data names by enumerator, and the 32-bit
// number rules that the movers and gates share.
#include <cstdint>

namespace game {

// A route's colour; the number indexes every per-colour table of the coordinator.
enum class LineColor : int32_t {
    YELLOW = 0,
    GREEN = 1,
    PURPLE = 2,
    RED = 3,
    BLUE = 4,
};

// A gate's operation; the number indexes the coordinator's gate sprites.
enum class Transactions : int32_t {
    ADD = 0,
    DEC = 1,
    MUL = 2,
    DIV = 3,
};

// Mover numbers are 32-bit and wrap around on overflow, as the level designs were tuned against.
// Going through unsigned keeps that wrap defined in C++.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) * uint32_t(b));
}
inline int32_t WrapNeg(int32_t a) {
    return int32_t(0u - uint32_t(a));
}
// The quotient truncated toward zero. Dividing by 0 has no number to give, so the number stays as it
// is; the smallest int divided by -1 wraps like every other overflow (it stays the smallest int).
inline int32_t TruncatedDiv(int32_t v, int32_t g) {
    if (g == 0) return v;
    if (g == -1) return WrapNeg(v);
    return v / g;
}

} // namespace game
