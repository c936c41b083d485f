/*
 * Turns UTF-8 bytes into code points one sequence at a time. leadByteOf classifies a first byte,
 * and decodeNext uses the result to check the rest and move the position on. Both public functions
 * loop over decodeNext to the end of the text and differ in how they take a failure: one writes
 * U+FFFD and goes on, the other drops all it has decoded.
 */
#include "engine/base/Utf8.h"

#include <cstddef>
#include <cstdint>

namespace engine {
namespace {

struct LeadByte {
    int continuationBytes;
    char32_t initialBits;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
};

// C0, C1, F5 and above, and continuation bytes cannot start a sequence and get nullopt. ED must be
// tested before the E1 to EF range, which would let surrogates through.
std::optional<LeadByte> leadByteOf(std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return LeadByte{1, byte & 0x1Fu, 0x80, 0xBF};
    if (byte == 0xE0) return LeadByte{2, byte & 0x0Fu, 0xA0, 0xBF};
    if (byte == 0xED) return LeadByte{2, byte & 0x0Fu, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return LeadByte{2, byte & 0x0Fu, 0x80, 0xBF};
    if (byte == 0xF0) return LeadByte{3, byte & 0x07u, 0x90, 0xBF};
    if (byte == 0xF4) return LeadByte{3, byte & 0x07u, 0x80, 0x8F};
    if (byte >= 0xF1 && byte <= 0xF3) return LeadByte{3, byte & 0x07u, 0x80, 0xBF};
    return std::nullopt;
}

// Decodes the sequence at `position` and moves past it; on a malformed one moves past the
// bytes that belonged to it (at least one) and returns false.
bool decodeNext(std::string_view text, std::size_t& position, char32_t& codePoint) {
    const auto first = static_cast<std::uint8_t>(text[position++]);
    if (first < 0x80) {
        codePoint = first;
        return true;
    }
    const std::optional<LeadByte> lead = leadByteOf(first);
    if (!lead) return false;
    char32_t value = lead->initialBits;
    for (int index = 0; index < lead->continuationBytes; ++index) {
        if (position >= text.size()) return false;
        const auto byte = static_cast<std::uint8_t>(text[position]);
        const std::uint8_t low = index == 0 ? lead->secondLow : 0x80;
        const std::uint8_t high = index == 0 ? lead->secondHigh : 0xBF;
        // The offending byte is not consumed, so it is decoded next as a possible start: E2 82 41
        // gives U+FFFD, then 'A'.
        if (byte < low || byte > high) return false;
        // Each continuation byte appends six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3Fu);
        ++position;
    }
    codePoint = value;
    return true;
}

}  // namespace

std::u32string decodeUtf8Replacing(std::string_view text) {
    std::u32string decoded;
    // Each code point takes at least one byte, so this is always enough.
    decoded.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t codePoint = 0;
        decoded.push_back(decodeNext(text, position, codePoint) ? codePoint : kReplacementCharacter);
    }
    return decoded;
}

std::optional<std::u32string> decodeUtf8Strict(std::string_view text) {
    std::u32string decoded;
    decoded.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t codePoint = 0;
        if (!decodeNext(text, position, codePoint)) return std::nullopt;
        decoded.push_back(codePoint);
    }
    return decoded;
}

}  // namespace engine
