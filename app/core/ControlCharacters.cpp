#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

// 0xC2 leads every C1 control; it also leads harmless characters such as U+00B0, which the
// exact check below tells apart.
bool mayHoldControlCharacter(std::string_view text) {
    bool suspicious = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        suspicious |= byte < 0x20 || byte == 0x7F || byte == 0xC2;
    }
    return suspicious;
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
