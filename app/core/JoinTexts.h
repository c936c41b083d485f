// Joins names into one text the way the bot commands and the descriptions list them: every
// name followed by the separator, then separators and white space trimmed off the end, so a
// trailing empty name ("Anna,Bo," in the export) leaves no dangling separator.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::data {

// A join that has not been written yet; formats with {fmt} without building a temporary.
struct JoinedTexts {
    std::span<const std::string> items;
    std::string_view separator;
};

std::string joinTexts(std::span<const std::string> items, std::string_view separator);

// Appends the join to `out` in one resize and straight copies.
void appendJoinedTexts(std::string& out, const JoinedTexts& join);

namespace detail {

// Where the trimmed join ends, counted in the virtual sequence item 0, separator, item 1,
// separator, ...: the pieces before `piece` are kept whole, `piece` keeps `length` bytes.
struct JoinEnd {
    std::size_t piece = 0;
    std::size_t length = 0;
};

JoinEnd findJoinEnd(const JoinedTexts& join);

// Calls `write(text)` for every piece of the trimmed join, in order.
template <typename Write>
void forEachJoinedPiece(const JoinedTexts& join, Write&& write) {
    const JoinEnd end = findJoinEnd(join);
    for (std::size_t piece = 0; piece <= end.piece && piece < 2 * join.items.size(); ++piece) {
        const std::string_view text =
            piece % 2 == 0 ? std::string_view(join.items[piece / 2]) : join.separator;
        write(piece == end.piece ? text.substr(0, end.length) : text);
    }
}

}  // namespace detail

}  // namespace vemra::tallymark::tallymarker::data

template <>
struct fmt::formatter<vemra::tallymark::tallymarker::data::JoinedTexts> {
    constexpr auto parse(format_parse_context& context) { return context.begin(); }

    // Pieces go out through the string formatter, which copies them in bulk.
    template <typename FormatContext>
    auto format(const vemra::tallymark::tallymarker::data::JoinedTexts& join, FormatContext& context) const {
        vemra::tallymark::tallymarker::data::detail::forEachJoinedPiece(join, [&](std::string_view piece) {
            context.advance_to(_pieceFormatter.format(piece, context));
        });
        return context.out();
    }

private:
    formatter<std::string_view> _pieceFormatter;
};
