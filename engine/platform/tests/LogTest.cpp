/*
 * Checks how writeLog formats a line and splits it, by installing a sink that records what it is
 * handed. The sink is a plain function, so its results go to file-wide variables that the fixture
 * clears before each test. The tests compare the joined text, which shows that nothing is lost or
 * doubled, and the single pieces, which shows where the cuts fall.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace {

std::string captured;
std::size_t largestPiece = 0;
std::vector<std::string> pieces;

// A string_view owns no characters, so the text is copied into both the joined string and the list
// of pieces.
void capture(std::string_view piece) {
    captured.append(piece);
    largestPiece = std::max(largestPiece, piece.size());
    pieces.emplace_back(piece);
}

// The top two bits of a UTF-8 continuation byte are 10: 0xA9 & 0xC0 is 0x80, so it matches, while
// the lead byte 0xC3 gives 0xC0 and 'x' gives 0x40.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured.clear();
        largestPiece = 0;
        pieces.clear();
        engine::setLogSink(&capture);
    }
    // Takes capture out again so that later tests in the same program do not log into these
    // variables.
    void TearDown() override { engine::setLogSink(nullptr); }
};

TEST_F(LogTest, AppendsExactlyOneLineFeed) {
    engine::writeLog("read %d entries from '%s'", 3, "a.csv");
    EXPECT_EQ(captured, "read 3 entries from 'a.csv'\n");
}

// The line feed is added without looking at how the format ends, so a caller who supplies one gets
// two.
TEST_F(LogTest, FormatEndingInLineFeedGivesAnEmptyLineAfterIt) {
    engine::writeLog("done\n");
    EXPECT_EQ(captured, "done\n\n");
}

TEST_F(LogTest, LongLineIsWrittenInFullInBoundedPieces) {
    const std::string longText(40000, 'x');
    engine::writeLog("%s", longText.c_str());
    EXPECT_EQ(captured, longText + "\n");
    EXPECT_LE(largestPiece, engine::kLogPieceSize);
}

// With the added line feed the output is 16382 bytes; losing either the last y or the line feed at
// this size would fail the comparison.
TEST_F(LogTest, TextOfExactlyTheFirstBufferLimitIsNotCut) {
    const std::string text(16381, 'y');
    engine::writeLog("%s", text.c_str());
    EXPECT_EQ(captured, text + "\n");
}

TEST_F(LogTest, PiecesNeverEndInsideAUtf8Character) {
    struct Case {
        const char* name;
        const char* character;
    };
    const Case cases[] = {
        {"two bytes", "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string character = c.character;
        // Places the character so that it straddles the limit at each possible split. For three
        // bytes, before is kLogPieceSize - 2 and then kLogPieceSize - 1, so two bytes or one would
        // still fit, and the first piece has to stop at before instead.
        for (std::size_t before = engine::kLogPieceSize - character.size() + 1;
             before < engine::kLogPieceSize; ++before) {
            // SetUp runs once for the whole test, so each round has to clear the records itself.
            captured.clear();
            pieces.clear();
            const std::string text = std::string(before, 'x') + character + std::string(20000, 'y');
            engine::writeLog("%s", text.c_str());
            EXPECT_EQ(captured, text + "\n");
            ASSERT_GE(pieces.size(), 2u);
            EXPECT_EQ(pieces[0].size(), before);
            for (const std::string& piece : pieces) {
                EXPECT_FALSE(isContinuationByte(piece.front()));
            }
        }
    }
}

// Each byte here looks like a continuation byte, so stepping back finds no character start. The
// first piece must then be full size rather than shrink to nothing.
TEST_F(LogTest, TextThatIsNotUtf8IsCutAtTheLimit) {
    const std::string text(40000, '\x80');
    engine::writeLog("%s", text.c_str());
    EXPECT_EQ(captured, text + "\n");
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), engine::kLogPieceSize);
}

}  // namespace
