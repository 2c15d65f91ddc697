#pragma once
// The easing set of the tweening library: linear and the in, out and in-out forms of sine, quad, cubic,
// quart, quint, expo, circ, back, elastic and bounce.
//
// Every curve maps 0 to exactly 0 and 1 to exactly 1; back and elastic leave [0, 1] in between (they
// overshoot), the others stay inside it.
//
// The library default, used by every tween whose ease is not set, is Ease::OutQuad (DEFAULT_EASE): the
// Parts ask for `linear` by name wherever they want an even pace (the idle pulse, the start pad's bounce,
// the tutorial hand), and leave the ease unset for arrivals (the glide into the end pad, the panel fades,
// the stack jumps, the camera that "eases towards the moving goal"), which read as moves that slow down as
// they arrive. Ease::Default is that default as a value a designer field can hold ("unset").
#include <cmath>
#include <cstdint>
#include <string_view>

namespace np {

enum class Ease : uint8_t {
    Default, // the library default (OutQuad)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

constexpr Ease DEFAULT_EASE = Ease::OutQuad;
constexpr int EASE_COUNT = int(Ease::InOutBounce) + 1;

// The eased progress for a raw progress t; t is clamped to [0, 1] first.
inline float Evaluate(Ease ease, float t);

// "OutQuad", "Linear", ... ("Default" for Ease::Default).
const char* EaseName(Ease ease);
// The inverse of EaseName; "" and "Default" give Ease::Default. False for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

// ---- implementation -------------------------------------------------------------------------------

namespace detail {
inline float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
inline float Pow(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}
inline float InPow(float t, int n) {
    return Pow(t, n);
}
inline float OutPow(float t, int n) {
    return 1 - Pow(1 - t, n);
}
inline float InOutPow(float t, int n) {
    return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}
} // namespace detail

inline float Evaluate(Ease ease, float t) {
    // The end points are exact for every curve (the formulas of expo, elastic and bounce only come close).
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    constexpr float HALF_PI = 1.57079632679f, PI_F = 3.14159265359f;
    constexpr float BACK = 1.70158f, BACK_IN_OUT = BACK * 1.525f;
    constexpr float ELASTIC = 2 * PI_F / 3, ELASTIC_IN_OUT = 2 * PI_F / 4.5f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * HALF_PI);
    case Ease::OutSine:
        return std::sin(t * HALF_PI);
    case Ease::InOutSine:
        return -(std::cos(PI_F * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::Default:
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::InCubic:
        return detail::InPow(t, 3);
    case Ease::OutCubic:
        return detail::OutPow(t, 3);
    case Ease::InOutCubic:
        return detail::InOutPow(t, 3);
    case Ease::InQuart:
        return detail::InPow(t, 4);
    case Ease::OutQuart:
        return detail::OutPow(t, 4);
    case Ease::InOutQuart:
        return detail::InOutPow(t, 4);
    case Ease::InQuint:
        return detail::InPow(t, 5);
    case Ease::OutQuint:
        return detail::OutPow(t, 5);
    case Ease::InOutQuint:
        return detail::InOutPow(t, 5);
    case Ease::InExpo:
        return std::exp2(10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack:
        return (BACK + 1) * t * t * t - BACK * t * t;
    case Ease::OutBack: {
        float u = t - 1;
        return 1 + (BACK + 1) * u * u * u + BACK * u * u;
    }
    case Ease::InOutBack:
        return t < 0.5f
                   ? (4 * t * t * ((BACK_IN_OUT + 1) * 2 * t - BACK_IN_OUT)) / 2
                   : ((2 * t - 2) * (2 * t - 2) * ((BACK_IN_OUT + 1) * (t * 2 - 2) + BACK_IN_OUT) + 2) / 2;
    case Ease::InElastic:
        return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * ELASTIC);
    case Ease::OutElastic:
        return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * ELASTIC) + 1;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * ELASTIC_IN_OUT)) / 2
                        : (std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * ELASTIC_IN_OUT)) / 2 + 1;
    case Ease::InBounce:
        return 1 - detail::OutBounce(1 - t);
    case Ease::OutBounce:
        return detail::OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - detail::OutBounce(1 - 2 * t)) / 2 : (1 + detail::OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

} // namespace np
