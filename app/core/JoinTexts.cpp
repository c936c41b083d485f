/*
 * Holds the join's untemplated parts: the trimming test and a form that returns a new string.
 */
#include "app/core/JoinTexts.h"

namespace vemra::tallymark::tallymarker::data {

namespace detail {

bool isTrimmedAtJoinEnd(char c, std::string_view separator) {
    const bool whiteSpace = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    // Only the separator's first character counts; with ", " the blank goes as white space.
    return whiteSpace || (!separator.empty() && c == separator.front());
}

}  // namespace detail

std::string joinTexts(std::span<const std::string> items, std::string_view separator) {
    std::string joined;
    appendJoinedTexts(joined, JoinedTexts{items, separator});
    return joined;
}

}  // namespace vemra::tallymark::tallymarker::data
