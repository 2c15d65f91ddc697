#include "game/idle/AbbrevationUtility.h"

#include <cmath>
#include <cstdio>

namespace game {

namespace {
constexpr int SIGNIFICANT = 7; // digits a float is shown with
} // namespace

std::string AbbrevationUtility::FormatFixed(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (decimals < 0) decimals = 0;

    // The significant digits and the exponent, read from the C library's scientific form. Only the
    // digits are taken from the text, so the locale's decimal separator never reaches the result.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", SIGNIFICANT - 1, std::fabs(double(value)));
    std::string digits;
    int exponent = 0;
    const char* c = buf;
    for (; *c && *c != 'e' && *c != 'E'; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    if (*c) {
        ++c;
        bool negative = false;
        if (*c == '+' || *c == '-') negative = *c++ == '-';
        for (; *c >= '0' && *c <= '9'; ++c) exponent = exponent * 10 + (*c - '0');
        if (negative) exponent = -exponent;
    }
    if (digits.empty()) digits = "0";

    // digits[k] is worth 10^(exponent - k). Keep the digits down to 10^-decimals, rounding the first
    // dropped one half up (the sign is put back afterwards, so halves go away from zero).
    const int keep = exponent + 1 + decimals;
    if (keep < int(digits.size())) {
        const bool up = keep >= 0 && digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep < 0 ? 0 : keep));
        if (up) {
            int k = int(digits.size()) - 1;
            for (; k >= 0 && digits[size_t(k)] == '9'; --k) digits[size_t(k)] = '0';
            if (k >= 0) {
                ++digits[size_t(k)];
            } else {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    // Digit of weight 10^p, zero outside the kept ones.
    auto digitAt = [&](int p) -> char {
        const int k = exponent - p;
        return k >= 0 && k < int(digits.size()) ? digits[size_t(k)] : '0';
    };

    std::string out;
    for (int p = exponent < 0 ? 0 : exponent; p >= 0; --p) out += digitAt(p);
    if (decimals > 0) {
        out += '.';
        for (int p = -1; p >= -decimals; --p) out += digitAt(p);
    }
    // A negative amount that rounds to nothing is shown as plain zero.
    if (value < 0 && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
    return out;
}

std::string AbbrevationUtility::AbbreviateNumber(float number) {
    for (auto it = abbrevations.rbegin(); it != abbrevations.rend(); ++it) {
        const float threshold = float(it->first);
        if (std::fabs(number) >= threshold) {
            // Whether to show a decimal depends on the unscaled amount being whole thousands.
            const int decimals = std::fmod(number, 1000.0f) != 0 ? 1 : 0;
            return "$" + FormatFixed(number / threshold, decimals) + it->second;
        }
    }
    return "$" + FormatFixed(number, 0);
}

} // namespace game
