// Number fields of the history exports, read as the C library's base-10 conversions read
// them: leading white space skipped, an optional sign, then digits up to the first non-digit
// ("12abc" is 12, "-10%" is -10). Failures throw std::invalid_argument when there are no
// digits and std::out_of_range when the value does not fit, with the texts below.
#pragma once

#include <cstdint>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

inline constexpr const char* kInvalidStoiText = "invalid stoi argument";
inline constexpr const char* kStoiOutOfRangeText = "stoi argument out of range";
inline constexpr const char* kInvalidStoulText = "invalid stoul argument";
inline constexpr const char* kStoulOutOfRangeText = "stoul argument out of range";
inline constexpr const char* kInvalidStoullText = "invalid stoull argument";
inline constexpr const char* kStoullOutOfRangeText = "stoull argument out of range";

// Points ("dkp", "cost"). The records keep 16 bits, so anything outside them is out of range
// rather than wrapped.
std::int16_t toInt16(std::string_view text);

// Item numbers. A minus sign negates in unsigned arithmetic as strtoul does ("-1" is the
// largest value); the magnitude must fit 32 bits.
std::uint32_t toUInt32(std::string_view text);

// Timestamps, with the same sign rule over 64 bits.
std::uint64_t toUInt64(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::parsers
