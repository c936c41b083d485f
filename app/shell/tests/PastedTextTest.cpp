/*
 * Table-driven checks of the messages shown when the clipboard lacks an export: each text goes
 * through notAnExportMessage and the whole result is compared, so any change of wording, quoting
 * or cut-off shows up here.
 */
#include "app/shell/PastedText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vemra::tallymark::scenes {
namespace {

// Needed for characters of several bytes, since std::string's fill constructor repeats a single
// char; zero times gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(PastedTextTest, TextThatIsNotAnExportIsShownByTheStartOfItsFirstLine) {
    const std::string copy = std::string(" ") + kCopyAnExport;
    struct Case {
        const char* name;
        std::string text;
        // nullopt means the text passes as an export, so there is no message to show.
        std::optional<std::string> expected;
    };
    // The quote limit counts characters, not bytes: 41 two-byte characters take 82 bytes, and the
    // expected quote keeps 40 of them, 80 bytes, before the dots. Dots also appear when later
    // lines are dropped, even if the first is short.
    const Case cases[] = {
        {"an export", "<dkphistory><historyentry/></dkphistory>", std::nullopt},
        {"an XML declaration first", "<?xml version=\"1.0\"?>\n<loothistory/>", std::nullopt},
        {"after a byte-order mark and white space", "\xEF\xBB\xBF \t\r\n<loothistory/>", std::nullopt},
        {"a short line, whole", "Hello", "The clipboard holds text that is not an export: \"Hello\"." + copy},
        {"the first of several lines", "first line\r\nsecond line",
         "The clipboard holds text that is not an export: \"first line...\"." + copy},
        {"forty characters, whole", std::string(40, 'x'),
         "The clipboard holds text that is not an export: \"" + std::string(40, 'x') + "\"." + copy},
        {"forty-one characters, cut", std::string(41, 'x'),
         "The clipboard holds text that is not an export: \"" + std::string(40, 'x') + "...\"." + copy},
        {"cut after whole characters of two bytes", repeated("\xC3\xAB", 41),
         "The clipboard holds text that is not an export: \"" + repeated("\xC3\xAB", 40) + "...\"." + copy},
        {"only white space", " \r\n", "The clipboard holds only an empty text." + copy},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "The clipboard holds only an empty text." + copy},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ carries on after a failure, so the case name tells which rows failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notAnExportMessage(c.text), c.expected);
    }
    EXPECT_EQ(noTextOnClipboardMessage(), "The clipboard holds no text." + copy);
}

}  // namespace
}  // namespace vemra::tallymark::scenes
