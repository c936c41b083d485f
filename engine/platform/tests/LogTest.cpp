#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Log.h"

namespace {

std::string captured;
std::size_t largestPiece = 0;

void capture(std::string_view piece) {
    captured.append(piece);
    largestPiece = std::max(largestPiece, piece.size());
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured.clear();
        largestPiece = 0;
        engine::setLogSink(&capture);
    }
    void TearDown() override { engine::setLogSink(nullptr); }
};

TEST_F(LogTest, AppendsExactlyOneLineFeed) {
    engine::writeLog("read %d entries from '%s'", 3, "a.csv");
    EXPECT_EQ(captured, "read 3 entries from 'a.csv'\n");
}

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

TEST_F(LogTest, TextOfExactlyTheFirstBufferLimitIsNotCut) {
    const std::string text(16381, 'y');
    engine::writeLog("%s", text.c_str());
    EXPECT_EQ(captured, text + "\n");
}

}  // namespace
