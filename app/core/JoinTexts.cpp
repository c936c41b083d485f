#include "app/core/JoinTexts.h"

#include <cstring>

namespace vemra::tallymark::tallymarker::data {

namespace {

bool isTrimmedWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

namespace detail {

JoinEnd findJoinEnd(const JoinedTexts& join) {
    const bool hasSeparator = !join.separator.empty();
    const char separatorStart = hasSeparator ? join.separator.front() : '\0';
    const auto isTrimmed = [&](char c) {
        return isTrimmedWhiteSpace(c) || (hasSeparator && c == separatorStart);
    };

    for (std::size_t piece = 2 * join.items.size(); piece-- > 0;) {
        const std::string_view text =
            piece % 2 == 0 ? std::string_view(join.items[piece / 2]) : join.separator;
        for (std::size_t length = text.size(); length > 0; --length) {
            if (!isTrimmed(text[length - 1])) {
                return {piece, length};
            }
        }
    }
    return {};
}

}  // namespace detail

void appendJoinedTexts(std::string& out, const JoinedTexts& join) {
    std::size_t length = 0;
    detail::forEachJoinedPiece(join, [&](std::string_view piece) { length += piece.size(); });
    const std::size_t start = out.size();
    out.resize(start + length);
    char* cursor = out.data() + start;
    detail::forEachJoinedPiece(join, [&](std::string_view piece) {
        std::memcpy(cursor, piece.data(), piece.size());
        cursor += piece.size();
    });
}

std::string joinTexts(std::span<const std::string> items, std::string_view separator) {
    std::string joined;
    appendJoinedTexts(joined, JoinedTexts{items, separator});
    return joined;
}

}  // namespace vemra::tallymark::tallymarker::data
