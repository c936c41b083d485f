/*
 * Puts each text the bot would misread at each byte offset of a harmless text and expects
 * findMisreading to name it, then checks how a finding is worded as a warning.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/core/BotMisreading.h"

namespace parsers = vemra::tallymark::tallymarker::parsers;

namespace {

TEST(BotMisreadingTest, FoundAtEveryPositionOfLongAndShortTexts) {
    // Look-alikes with "<" are the history tests': one before an inserted "@" makes a mention.
    const std::string clean = "Зоряна,Zoë,Anna@home,@Everyone,x@her,5°";
    ASSERT_FALSE(parsers::findMisreading(clean));
    for (const char* found : {"[", "]", "@everyone", "@here", "<@", "<#", "<:"}) {
        // The bound includes clean.size(), so the text is also tried at the very end.
        for (std::size_t at = 0; at <= clean.size(); ++at) {
            SCOPED_TRACE(testing::Message() << found << " at " << at);
            const auto inside = parsers::findMisreading(clean.substr(0, at) + found + clean.substr(at));
            ASSERT_TRUE(inside);
            EXPECT_EQ(inside->found, found);
            // Here the text comes first and "]" follows, so the earlier finding must win. The tail
            // is cut to 0 to 8 bytes (at = 10 leaves one) to cover short inputs.
            const auto first = parsers::findMisreading(std::string(found) + "]" + clean.substr(0, at % 9));
            ASSERT_TRUE(first);
            EXPECT_EQ(first->found, found);
        }
    }
}

TEST(BotMisreadingTest, TheWarningNamesTheSubjectTheFieldAndTheEscapedText) {
    // The line feed comes before "]" but is no misreading; the message shows it as \x0a.
    const auto misreading = parsers::findMisreading("a\nb]");
    ASSERT_TRUE(misreading);
    EXPECT_EQ(
        parsers::misreadingWarning("lootentry 7", "the 'itemname' text", "a\nb]", *misreading),
        "lootentry 7 skipped: the 'itemname' text 'a\\x0ab]' holds ']', which the bot reads as the end of "
        "a field.");
}

}  // namespace
