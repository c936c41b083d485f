/*
 * Converts between numbers and text with from_chars and to_chars, which ignore the C locale. Both
 * readers first strip white space and one sign by hand, then work on the remainder and put the
 * sign back at the end. Both writers share one template, so float and double differ in the type
 * handed to to_chars.
 */
#include "engine/base/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace engine {

namespace {

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view withoutLeadingSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

struct Signed {
    bool negative = false;
    std::string_view rest;
};

// from_chars accepts a minus but no plus; the C conversions accept both.
Signed splitSign(std::string_view text) {
    Signed result{false, text};
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        result.negative = text.front() == '-';
        result.rest = text.substr(1);
    }
    return result;
}

bool exponentIsNegative(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
}

template <typename T>
std::string fixedTextOf(T value, int digits) {
    // Room for the largest finite magnitude of a double in fixed notation plus the digits.
    std::array<char, 400> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
    // Reached when the text does not fit: the largest double has 309 integer digits, which with
    // sign and point leaves room for 89 decimals.
    if (ec != std::errc{}) {
        return {};
    }
    return std::string(buffer.data(), end);
}

}  // namespace

std::int32_t integerFromText(std::string_view text) {
    const Signed sign = splitSign(withoutLeadingSpace(text));
    std::uint64_t magnitude = 0;
    // 2147483648, one above the positive limit, because the negative range reaches that far.
    constexpr std::uint64_t kCap = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (const char c : sign.rest) {
        if (c < '0' || c > '9') {
            break;
        }
        // Capping after each digit keeps the product far below the 64-bit limit, however long the
        // run of digits is.
        magnitude = std::min<std::uint64_t>(magnitude * 10 + static_cast<std::uint64_t>(c - '0'), kCap);
    }
    if (sign.negative) {
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    return static_cast<std::int32_t>(std::min<std::uint64_t>(magnitude, kCap - 1));
}

double doubleFromText(std::string_view text) {
    const Signed sign = splitSign(withoutLeadingSpace(text));
    // splitSign removed one sign; from_chars would accept a further minus, so "+-5" is turned away
    // here and gives 0.
    if (!sign.rest.empty() && (sign.rest.front() == '+' || sign.rest.front() == '-')) {
        return 0.0;
    }
    double value = 0.0;
    const char* first = sign.rest.data();
    const char* last = first + sign.rest.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) {
        return 0.0;
    }
    // from_chars leaves the value untouched in this case, so the exponent decides: "1e999" becomes
    // infinity and "1e-999" zero.
    if (ec == std::errc::result_out_of_range) {
        const bool underflow =
            exponentIsNegative(std::string_view(first, static_cast<std::size_t>(end - first)));
        value = underflow ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return sign.negative ? -value : value;
}

std::string fixedText(double value, int digits) { return fixedTextOf(value, digits); }

std::string fixedText(float value, int digits) { return fixedTextOf(value, digits); }

}  // namespace engine
