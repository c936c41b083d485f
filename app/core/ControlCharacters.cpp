#include "app/core/ControlCharacters.h"

#include <cstdint>
#include <cstring>

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes at a time: is any byte below 0x20, equal to 0x7F, or 0xC2? 0xC2 leads every
// C1 control, and also harmless characters such as U+00B0, which the exact check below
// tells apart.
bool wordMayHoldControlCharacter(std::uint64_t word) {
    const auto hasZeroByte = [](std::uint64_t value) { return ((value - kOnes) & ~value & kHighBits) != 0; };
    const bool below0x20 = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
    return below0x20 || hasZeroByte(word ^ (kOnes * 0x7F)) || hasZeroByte(word ^ (kOnes * 0xC2));
}

bool byteMayBeControlCharacter(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == 0xC2; }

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

}  // namespace

bool containsControlCharacter(std::string_view text) {
    if (!mayHoldControlCharacter(text)) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
        if (byte == 0xC2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace vemra::tallymark::tallymarker::parsers
