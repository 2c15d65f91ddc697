#pragma once
// Short money texts: "$" and the amount, scaled down to thousands, millions, billions or trillions with
// a K, M, B or T suffix. The decimal separator is always the point, whatever the machine's locale.
//
//   AbbreviateNumber(1500)       "$1.5K"   one decimal while the amount is not a whole thousand
//   AbbreviateNumber(1500000)    "$2M"     a whole thousand: no decimal (rounded half away from zero)
//   AbbreviateNumber(999.6f)     "$1000"   below the smallest threshold: no suffix
#include <cstdint>
#include <map>
#include <string>

namespace game {

class AbbrevationUtility {
  public:
    // Threshold to suffix, sorted by threshold.
    static inline const std::map<int64_t, std::string> abbrevations = {
        {1000, "K"},
        {1000000, "M"},
        {1000000000, "B"},
        {1000000000000, "T"},
    };

    static std::string AbbreviateNumber(float number);

    // `value` rounded to `decimals` places (half away from zero) as text with a point; a float keeps
    // seven significant digits, as the amounts were always shown.
    static std::string FormatFixed(float value, int decimals);
};

} // namespace game
