/*
 * Both splitters walk the text once from comma to comma and differ only in where the next piece
 * starts; the text must outlive the pieces.
 */
#include "app/core/CommaSplit.h"

namespace vemra::tallymark::tallymarker::parsers {

void splitOnEveryComma(std::string_view text, std::vector<std::string_view>& pieces) {
    pieces.clear();
    if (text.empty()) {
        return;
    }
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(text.substr(start));
}

void splitOnCommaRuns(std::string_view text, std::vector<std::string_view>& pieces) {
    pieces.clear();
    if (text.empty()) {
        return;
    }
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        pieces.push_back(text.substr(start, comma - start));
        start = text.find_first_not_of(',', comma);
        // The text ends in a comma run. Moving start to the end makes the final push add one empty
        // piece, so "a,,b,," gives "a", "b" and "".
        if (start == std::string_view::npos) {
            start = text.size();
            break;
        }
    }
    pieces.push_back(text.substr(start));
}

}  // namespace vemra::tallymark::tallymarker::parsers
