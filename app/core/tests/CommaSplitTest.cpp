/*
 * Runs both comma splitters over one table of texts, reusing a single vector, so that their
 * differences stand side by side.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/CommaSplit.h"

namespace parsers = vemra::tallymark::tallymarker::parsers;

namespace {

std::vector<std::string> asStrings(const std::vector<std::string_view>& pieces) {
    return {pieces.begin(), pieces.end()};
}

TEST(CommaSplitTest, PlainAndMergingModes) {
    struct Case {
        const char* text;
        std::vector<std::string> plain;
        std::vector<std::string> merging;
    };
    // Merging takes a run of commas as one separator but keeps the empty piece at either end:
    // ",,A,,B,," gives "", "A", "B", "". Empty text gives no piece at all, while "," gives two.
    const Case cases[] = {
        {"A,B", {"A", "B"}, {"A", "B"}},
        {"A,,B", {"A", "", "B"}, {"A", "B"}},
        {"A,", {"A", ""}, {"A", ""}},
        {",A", {"", "A"}, {"", "A"}},
        {"A,,,", {"A", "", "", ""}, {"A", ""}},
        {"", {}, {}},
        {"A", {"A"}, {"A"}},
        {",", {"", ""}, {"", ""}},
        {",,,", {"", "", "", ""}, {"", ""}},
        {",,A,,B,,", {"", "", "A", "", "B", "", ""}, {"", "A", "B", ""}},
        {" A , B ", {" A ", " B "}, {" A ", " B "}},
    };
    // Starts filled, and is never cleared between calls, so a splitter that appended instead of
    // replacing would fail.
    std::vector<std::string_view> pieces{"left over"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parsers::splitOnEveryComma(c.text, pieces);
        EXPECT_EQ(asStrings(pieces), c.plain);
        parsers::splitOnCommaRuns(c.text, pieces);
        EXPECT_EQ(asStrings(pieces), c.merging);
    }
}

}  // namespace
