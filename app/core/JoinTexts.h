// Joins names into one text the way the bot commands and the descriptions list them: every
// name followed by the separator, then separators and white space trimmed off the end, so a
// trailing empty name ("Anna,Bo," in the export) leaves no dangling separator.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::data {

// A join that has not been written yet; formats with {fmt} without building a temporary.
// The items are the records' strings or views into a document.
template <typename Item>
struct BasicJoinedTexts {
    std::span<const Item> items;
    std::string_view separator;
};

using JoinedTexts = BasicJoinedTexts<std::string>;
using JoinedViews = BasicJoinedTexts<std::string_view>;

std::string joinTexts(std::span<const std::string> items, std::string_view separator);

namespace detail {

// Where the trimmed join ends, counted in the virtual sequence item 0, separator, item 1,
// separator, ...: the pieces before `piece` are kept whole, `piece` keeps `length` bytes.
struct JoinEnd {
    std::size_t piece = 0;
    std::size_t length = 0;
};

bool isTrimmedAtJoinEnd(char c, std::string_view separator);

template <typename Item>
std::string_view joinPiece(const BasicJoinedTexts<Item>& join, std::size_t piece) {
    return piece % 2 == 0 ? std::string_view(join.items[piece / 2]) : join.separator;
}

template <typename Item>
JoinEnd findJoinEnd(const BasicJoinedTexts<Item>& join) {
    for (std::size_t piece = 2 * join.items.size(); piece-- > 0;) {
        const std::string_view text = joinPiece(join, piece);
        for (std::size_t length = text.size(); length > 0; --length) {
            if (!isTrimmedAtJoinEnd(text[length - 1], join.separator)) {
                return {piece, length};
            }
        }
    }
    return {};
}

// Calls `write(text)` for every piece of the trimmed join, in order.
template <typename Item, typename Write>
void forEachJoinedPiece(const BasicJoinedTexts<Item>& join, Write&& write) {
    const JoinEnd end = findJoinEnd(join);
    for (std::size_t piece = 0; piece <= end.piece && piece < 2 * join.items.size(); ++piece) {
        const std::string_view text = joinPiece(join, piece);
        write(piece == end.piece ? text.substr(0, end.length) : text);
    }
}

}  // namespace detail

// Appends the join to `out` in one resize and straight copies.
template <typename Item>
void appendJoinedTexts(std::string& out, const BasicJoinedTexts<Item>& join) {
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

}  // namespace vemra::tallymark::tallymarker::data

template <typename Item>
struct fmt::formatter<vemra::tallymark::tallymarker::data::BasicJoinedTexts<Item>> {
    constexpr auto parse(format_parse_context& context) { return context.begin(); }

    // Pieces go out through the string formatter, which copies them in bulk.
    template <typename FormatContext>
    auto format(const vemra::tallymark::tallymarker::data::BasicJoinedTexts<Item>& join,
                FormatContext& context) const {
        vemra::tallymark::tallymarker::data::detail::forEachJoinedPiece(join, [&](std::string_view piece) {
            context.advance_to(_pieceFormatter.format(piece, context));
        });
        return context.out();
    }

private:
    formatter<std::string_view> _pieceFormatter;
};
