#include "app/core/ControlCharacters.h"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes at a time: is any byte below 0x20, equal to 0x7F, 0xC2 or 0xE2? 0xC2 leads
// every C1 control and 0xE2 both separators, but also harmless characters such as U+00B0 or
// U+20AC, which the exact check below tells apart.
bool wordMayHoldControlCharacter(std::uint64_t word) {
    const auto hasZeroByte = [](std::uint64_t value) { return ((value - kOnes) & ~value & kHighBits) != 0; };
    const bool below0x20 = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    return below0x20 || hasZeroByte(word ^ (kOnes * 0x7F)) || hasZeroByte(word ^ (kOnes * 0xC2)) ||
           hasZeroByte(word ^ (kOnes * 0xE2));
}

bool byteMayBeControlCharacter(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xE2;
}

bool mayHoldControlCharacter(std::string_view text) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (wordMayHoldControlCharacter(word)) {
            return true;
        }
    }
    for (; at < text.size(); ++at) {
        if (byteMayBeControlCharacter(static_cast<unsigned char>(text[at]))) {
            return true;
        }
    }
    return false;
}

// The control character's code point and its length in bytes at `at`, or a length of 0.
struct ControlAt {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
};

ControlAt controlAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
        return {byte, 1};
    }
    if (byte == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) {
            return {next, 2};
        }
    }
    if (byte == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
        const auto last = static_cast<unsigned char>(text[at + 2]);
        if (last == 0xA8 || last == 0xA9) {
            return {0x2000U + last - 0x80U, 3};
        }
    }
    return {};
}

}  // namespace

bool containsControlCharacter(std::string_view text) {
    if (!mayHoldControlCharacter(text)) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (controlAt(text, at).length != 0) {
            return true;
        }
    }
    return false;
}

std::string escapeControlCharacters(std::string_view text) {
    if (!mayHoldControlCharacter(text)) {
        return std::string(text);
    }
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const ControlAt control = controlAt(text, at);
        if (control.length == 0) {
            escaped += text[at++];
            continue;
        }
        escaped += control.length == 1 ? fmt::format("\\x{:02x}", control.codePoint)
                                       : fmt::format("\\u{:04x}", control.codePoint);
        at += control.length;
    }
    return escaped;
}

}  // namespace vemra::tallymark::tallymarker::parsers
