#include "app/core/ControlCharacters.h"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes at a time: is any byte below 0x20, equal to 0x7F, 0xC2, 0xE2 or 0xEF? 0xC2
// leads every C1 control, 0xE2 the separators, bidirectional and zero-width characters, and
// 0xEF U+FEFF, but they also lead harmless characters such as U+00B0 or U+20AC, which the
// exact check below tells apart.
bool wordMayHoldControlCharacter(std::uint64_t word) {
    const auto hasZeroByte = [](std::uint64_t value) { return ((value - kOnes) & ~value & kHighBits) != 0; };
    const bool below0x20 = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    return below0x20 || hasZeroByte(word ^ (kOnes * 0x7F)) || hasZeroByte(word ^ (kOnes * 0xC2)) ||
           hasZeroByte(word ^ (kOnes * 0xE2)) || hasZeroByte(word ^ (kOnes * 0xEF));
}

bool byteMayBeControlCharacter(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xE2 || byte == 0xEF;
}

// The refused characters of three bytes, by code point.
bool isRefusedThreeByteCharacter(std::uint32_t codePoint) {
    return (codePoint >= 0x200B && codePoint <= 0x200F) || (codePoint >= 0x2028 && codePoint <= 0x202E) ||
           codePoint == 0x2060 || (codePoint >= 0x2066 && codePoint <= 0x2069) || codePoint == 0xFEFF;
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
    if ((byte == 0xE2 || byte == 0xEF) && at + 2 < text.size()) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
            const std::uint32_t codePoint =
                ((byte & 0x0FU) << 12) | ((second & 0x3FU) << 6) | (third & 0x3FU);
            if (isRefusedThreeByteCharacter(codePoint)) {
                return {codePoint, 3};
            }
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
