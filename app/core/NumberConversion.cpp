/*
 * Converts decimal text to 16, 32 and 64-bit integers without copying it or needing a terminating
 * null. scanDecimal gathers sign, digits and overflow in one pass and never throws; the three
 * public functions then apply their own limit and sign rule and throw with their own texts. Each
 * tests hasDigits first, so text without digits is an invalid argument, not zero.
 */
#include "app/core/NumberConversion.h"

#include <limits>
#include <stdexcept>

namespace vemra::tallymark::tallymarker::parsers {

namespace {

struct DecimalScan {
    bool negative = false;
    bool hasDigits = false;
    bool overflows64 = false;
    std::uint64_t magnitude = 0;
};

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

DecimalScan scanDecimal(std::string_view text) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    DecimalScan scan;
    std::size_t at = 0;
    while (at < text.size() && isCSpace(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        scan.negative = text[at] == '-';
        ++at;
    }
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        scan.hasDigits = true;
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        // Tested before multiplying, so the magnitude cannot wrap. With 1844674407370955161 so
        // far, a digit 5 gives exactly the 64-bit maximum and a 6 sets the flag. After that the
        // magnitude stays frozen, even if a later smaller digit would pass the test.
        if (scan.magnitude > (kMax - digit) / 10) {
            scan.overflows64 = true;
        } else if (!scan.overflows64) {
            scan.magnitude = scan.magnitude * 10 + digit;
        }
    }
    return scan;
}

}  // namespace

std::int16_t toInt16(std::string_view text) {
    const DecimalScan scan = scanDecimal(text);
    if (!scan.hasDigits) {
        throw std::invalid_argument(kInvalidStoiText);
    }
    constexpr auto kLargestMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int16_t>::max());
    // The negative side reaches one further: "-32768" is accepted and "32768" is out of range.
    const std::uint64_t limit = scan.negative ? kLargestMagnitude + 1 : kLargestMagnitude;
    if (scan.overflows64 || scan.magnitude > limit) {
        throw std::out_of_range(kStoiOutOfRangeText);
    }
    // Held in 32 bits because 32768 does not fit std::int16_t until it is negated.
    const auto magnitude = static_cast<std::int32_t>(scan.magnitude);
    return static_cast<std::int16_t>(scan.negative ? -magnitude : magnitude);
}

std::uint32_t toUInt32(std::string_view text) {
    const DecimalScan scan = scanDecimal(text);
    if (!scan.hasDigits) {
        throw std::invalid_argument(kInvalidStoulText);
    }
    // The limit applies to the magnitude before the sign, so "-4294967296" is out of range too.
    if (scan.overflows64 || scan.magnitude > std::numeric_limits<std::uint32_t>::max()) {
        throw std::out_of_range(kStoulOutOfRangeText);
    }
    const auto magnitude = static_cast<std::uint32_t>(scan.magnitude);
    // Subtracting from unsigned zero wraps by definition: "-5" gives 4294967291.
    return scan.negative ? 0U - magnitude : magnitude;
}

std::uint64_t toUInt64(std::string_view text) {
    const DecimalScan scan = scanDecimal(text);
    if (!scan.hasDigits) {
        throw std::invalid_argument(kInvalidStoullText);
    }
    if (scan.overflows64) {
        throw std::out_of_range(kStoullOutOfRangeText);
    }
    // 0U is widened to 64 bits before the subtraction, so "-1" gives the largest 64-bit value.
    return scan.negative ? 0U - scan.magnitude : scan.magnitude;
}

}  // namespace vemra::tallymark::tallymarker::parsers
