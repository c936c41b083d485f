#include <string>

#include <gtest/gtest.h>

#include "app/core/ControlCharacters.h"

namespace parsers = vemra::tallymark::tallymarker::parsers;

namespace {

TEST(ControlCharactersTest, FoundAtEveryPositionOfLongAndShortTexts) {
    const std::string clean = "Зоряна,Zoë,Ærwen,5°";
    ASSERT_FALSE(parsers::containsControlCharacter(clean));
    const std::string controls[] = {"\n",       "\r",       "\t",      std::string(1, '\0'), "\x1F", "\x7F",
                                    "\xC2\x80", "\xC2\x85", "\xC2\x9F"};
    for (const std::string& control : controls) {
        for (std::size_t at = 0; at <= clean.size(); ++at) {
            SCOPED_TRACE(testing::Message()
                         << "byte " << static_cast<int>(static_cast<unsigned char>(control[0])) << " at "
                         << at);
            EXPECT_TRUE(parsers::containsControlCharacter(clean.substr(0, at) + control + clean.substr(at)));
            EXPECT_TRUE(parsers::containsControlCharacter(control + clean.substr(0, at % 9)));
        }
    }
}

TEST(ControlCharactersTest, PrintableTextsPass) {
    for (const char* text : {"", "A", "Bo", "Ann", "Anna", "Annathil", "\xC2\xA0", "\xC2\xB0\xC2\xBF",
                             " ~!#[]", "\xC3\x86rwen", "\xE2\x80\xA8"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parsers::containsControlCharacter(text));
    }
}

}  // namespace
