// UTF-8 as the exports and the commands hold it: writing a code point, and finding where a
// text stops being UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF) to `out`.
void appendUtf8(std::uint32_t codePoint, std::string& out);

// The offset of the first byte of `text` that does not belong to a well-formed UTF-8
// sequence (no overlong forms, no surrogates, nothing above U+10FFFF), or npos when every
// byte does.
std::size_t firstInvalidUtf8Byte(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::parsers
