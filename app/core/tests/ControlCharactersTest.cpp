/*
 * Checks the finding of control characters and their escaping for messages. The first two tests
 * surround the search from both sides, with characters that must be found at any offset and close
 * neighbours that must not be. The last one ties the two functions together: what the escaping
 * returns must pass the search.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/core/ControlCharacters.h"

namespace parsers = vemra::tallymark::tallymarker::parsers;

namespace {

TEST(ControlCharactersTest, FoundAtEveryPositionOfLongAndShortTexts) {
    const std::string clean = "Зоряна,Zoë,Ærwen,5°";
    ASSERT_FALSE(parsers::containsControlCharacter(clean));
    // NUL needs the counted constructor, since a literal "\0" would convert to an empty string.
    // The longer sequences include both ends of ranges, such as C2 80 and C2 9F.
    const std::string controls[] = {"\n", "\r", "\t", std::string(1, '\0'), "\x1F", "\x7F", "\xC2\x80",
                                    "\xC2\x85", "\xC2\x9F", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                    // Bidirectional controls.
                                    "\xE2\x80\xAA", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA9",
                                    // Zero-width characters.
                                    "\xE2\x80\x8B", "\xE2\x80\x8F", "\xE2\x81\xA0", "\xEF\xBB\xBF"};
    for (const std::string& control : controls) {
        // Offsets count bytes, so some insertions split a two-byte letter of the clean text, and
        // the control must be found even then.
        for (std::size_t at = 0; at <= clean.size(); ++at) {
            // The byte is printed as a number because the control itself would be unreadable. The
            // cast through unsigned char keeps 0xC2 at 194 where char is signed.
            SCOPED_TRACE(testing::Message()
                         << "byte " << static_cast<int>(static_cast<unsigned char>(control[0])) << " at "
                         << at);
            EXPECT_TRUE(parsers::containsControlCharacter(clean.substr(0, at) + control + clean.substr(at)));
            // With the control in front and a tail of 0 to 8 bytes, this covers inputs of only a
            // few bytes.
            EXPECT_TRUE(parsers::containsControlCharacter(control + clean.substr(0, at % 9)));
        }
    }
}

TEST(ControlCharactersTest, PrintableTextsPass) {
    // Many of these sit one step outside a refused range: E2 80 A7 comes just before the separator
    // E2 80 A8, and C2 A0 just after the last C1 control C2 9F. The final three are sequences cut
    // short, which are not controls.
    for (const char* text : {"",
                             "A",
                             "Bo",
                             "Ann",
                             "Anna",
                             "Annathil",
                             "\xC2\xA0",
                             "\xC2\xB0\xC2\xBF",
                             " ~!#[]",
                             "\xC3\x86rwen",
                             "\xE2\x80\xA7",
                             "\xE2\x80\x8A",
                             "\xE2\x80\x90",
                             "\xE2\x80\xAF",
                             "\xE2\x81\xA1",
                             "\xE2\x81\xA5",
                             "\xE2\x81\xAA",
                             "\xEF\xBB\xBE",
                             "\xEF\xBC\xA1",
                             "\xE2\x82\xAC",
                             "\xE2\x80",
                             "\xC2",
                             "\xEF\xBB"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parsers::containsControlCharacter(text));
    }
}

TEST(ControlCharactersTest, EscapedForMessages) {
    struct Case {
        const char* name;
        std::string text;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain text unchanged", "Зоряна, Zoë \\ 5\xC2\xB0 \xE2\x82\xAC",
         "Зоряна, Zoë \\ 5\xC2\xB0 \xE2\x82\xAC"},
        {"terminal title sequence", "\x1B]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"line breaks, tab, NUL and DEL", std::string("a\r\nb\tc\0d\x7F", 9),
         "a\\x0d\\x0ab\\x09c\\x00d\\x7f"},
        {"C1 controls", "x\xC2\x85y\xC2\x9B", "x\\u0085y\\u009b"},
        {"separators",
         "A\xE2\x80\xA8"
         "B\xE2\x80\xA9",
         "A\\u2028B\\u2029"},
        {"bidirectional and zero-width characters",
         "\xE2\x80\xAE"
         "evil\xE2\x81\xA6x\xE2\x80\x8By\xEF\xBB\xBF",
         "\\u202eevil\\u2066x\\u200by\\ufeff"},
        {"cut sequences stay", "\xE2\x80", "\xE2\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsers::escapeControlCharacters(c.text), c.escaped);
        EXPECT_FALSE(parsers::containsControlCharacter(parsers::escapeControlCharacters(c.text)));
    }
}

}  // namespace
