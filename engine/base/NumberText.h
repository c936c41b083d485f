// Number to text and back, independent of the process locale: property lists and settings
// must read the same on every machine, whatever LC_NUMERIC says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Reads like the C library's integer conversion: leading white space, an optional sign,
// then as many decimal digits as follow ("12abc" is 12, "abc" is 0). Values beyond the
// 32-bit range saturate instead of being undefined.
std::int32_t integerFromText(std::string_view text);

// Reads like the C library's floating conversion: leading white space, an optional sign,
// then the longest decimal or "inf"/"nan" prefix; nothing readable gives 0. Too large a
// magnitude gives an infinity, too small a zero.
double doubleFromText(std::string_view text);

// Fixed-point notation with exactly `digits` digits after the point ("0.5000000").
std::string fixedText(double value, int digits);
std::string fixedText(float value, int digits);

}  // namespace engine
