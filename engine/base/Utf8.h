// Decoding UTF-8 byte strings into code points, for text that is drawn or measured.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Every malformed sequence (a stray continuation byte, a cut-off sequence, an overlong form,
// a surrogate, a value past U+10FFFF) becomes one U+FFFD, and decoding resumes at the first
// byte that cannot continue it.
std::u32string decodeUtf8Replacing(std::string_view text);

// Empty when the text is not valid UTF-8.
std::optional<std::u32string> decodeUtf8Strict(std::string_view text);

}  // namespace engine
