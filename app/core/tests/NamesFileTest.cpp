// The names CSV as spreadsheets and editors save it: separators, quoting, line ends and
// encodings, and the files that give no table.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/core/NameTranslationParser.h"
#include "app/core/NamesTable.h"
#include "app/testing/CoreTestSupport.h"

namespace core = vemra::tallymark::tallymarker;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;
using Warnings = std::vector<std::string>;

// Expected once per file, however many characters were converted.
constexpr const char* kWindows1252Warning =
    "The names CSV is not UTF-8 text, so it was read as Windows-1252, the code page of a spreadsheet's CSV "
    "on Windows; if a name looks wrong, save the file as UTF-8 and import it again.";

// Takes the names out of the parser's generic entries. The cast is to a reference, so an entry of
// another type throws std::bad_cast and fails the test instead of being passed over.
Rows rowsOf(const core::data::EntryList& entries) {
    Rows rows;
    for (const auto& entry : entries) {
        const auto& row = dynamic_cast<const core::data::NameTranslationEntry&>(*entry);
        rows.emplace_back(row.discordName(), row.inGameName());
    }
    return rows;
}

// Gives the table's rows in the same form, so both places a parse delivers its rows to can be
// compared with one expected list.
Rows rowsOf(const core::parsers::NamesTable& table) {
    Rows rows;
    for (const auto& row : table.entries()) {
        rows.emplace_back(row->discordName(), row->inGameName());
    }
    return rows;
}

// `text` as UTF-16 bytes after the byte-order mark of the byte order.
std::string utf16(const std::u16string& text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // Units are written as they come, with no check of surrogate pairs, which lets the refusal
    // cases build broken text. 'A' (0x0041) becomes 41 00 in little-endian order and 00 41 in
    // big-endian.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

struct Case {
    const char* name;
    std::string bytes;
    Rows rows;
    Warnings warnings;
};

// Parses into an empty holder and expects the rows twice: in the result, and in the table the
// parser put into the holder. The warnings must match exactly, so an empty list means that none
// may be given.
void expectRead(const Case& c) {
    SCOPED_TRACE(c.name);
    core::parsers::NamesTableHolder holder;
    const auto result = core::parsers::NameTranslationParser(&holder).parse(c.bytes);
    EXPECT_EQ(rowsOf(result.entries), c.rows);
    // Stops here when no table was set, because the next line dereferences the holder.
    ASSERT_TRUE(holder);
    EXPECT_EQ(rowsOf(*holder), c.rows);
    EXPECT_EQ(result.warnings, c.warnings);
}

TEST(NamesFileTest, TheSeparatorIsTheFilesOwn) {
    // One separator is chosen for the whole file from what stands outside quotes: a comma wins
    // over a semicolon, and a semicolon over a tab. So "a;b,A" makes a comma file, and its later
    // row "c;C" maps to itself with a warning. Of three fields the first and the last are used.
    // Blank lines give no row but are counted, which puts 'Bo' at row 3.
    const Case cases[] = {
        {"commas", "anna.k,Anna\r\nbo,Bo", {{"anna.k", "Anna"}, {"bo", "Bo"}}, {}},
        {"semicolons", "anna.k;Anna\r\nbo;Bo\r\n", {{"anna.k", "Anna"}, {"bo", "Bo"}}, {}},
        {"tabs", "anna.k\tAnna\nbo\tBo", {{"anna.k", "Anna"}, {"bo", "Bo"}}, {}},
        {"semicolons, a middle field ignored", "anna.k;x;Anna", {{"anna.k", "Anna"}}, {}},
        {"a comma anywhere makes it a comma file",
         "a;b,A\nc;C",
         {{"a;b", "A"}, {"c;C", "c;C"}},
         {"names row 2 ('c;C') has no comma, so it maps the name to itself; the other rows separate the chat "
          "name and the in-game name by a comma."}},
        {"a comma in quotes is no separator",
         "\"Smith, Anna\";Annathil\nbo;Bo",
         {{"Smith, Anna", "Annathil"}, {"bo", "Bo"}},
         {}},
        {"a semicolon anywhere makes a tab file a semicolon file", "a\tb;A", {{"a\tb", "A"}}, {}},
        {"a row without the file's separator",
         "anna.k;Anna\n\nBo",
         {{"anna.k", "Anna"}, {"Bo", "Bo"}},
         {"names row 3 ('Bo') has no semicolon, so it maps the name to itself; the other rows separate the "
          "chat name and the in-game name by a semicolon."}},
        {"a tab file's row without a tab",
         "anna.k\tAnna\r\nBo",
         {{"anna.k", "Anna"}, {"Bo", "Bo"}},
         {"names row 2 ('Bo') has no tab, so it maps the name to itself; the other rows separate the chat "
          "name and the in-game name by a tab."}},
    };
    for (const Case& c : cases) {
        expectRead(c);
    }
}

TEST(NamesFileTest, QuotedFieldsAreUnquotedAsSpreadsheetsWriteThem) {
    const Case cases[] = {
        {"quoted names", "\"anna.k\",\"Anna\"", {{"anna.k", "Anna"}}, {}},
        {"a separator inside quotes", "\"anna, k\",Anna", {{"anna, k", "Anna"}}, {}},
        {"doubled quotes are one quote", "\"the \"\"bold\"\"\";Bo", {{"the \"bold\"", "Bo"}}, {}},
        {"a quote inside a field is a character", "O\"Neil,Oneil", {{"O\"Neil", "Oneil"}}, {}},
        {"text after the closing quote is kept", "\"a\"b,B", {{"ab", "B"}}, {}},
        {"a space before a quote makes it a character", "anna.k, \"Anna\"", {{"anna.k", " \"Anna\""}}, {}},
        {"an empty quoted name skips its row", "\"\",Anna\nbo,Bo", {{"bo", "Bo"}}, {}},
        {"a quoted line break, and the rows after it counted on",
         "\"an\nna\",Anna\r\nbo,Bo\nCy",
         {{"an\nna", "Anna"}, {"bo", "Bo"}, {"Cy", "Cy"}},
         {"names row 4 ('Cy') has no comma, so it maps the name to itself; the other rows separate the chat "
          "name and the in-game name by a comma."}},
        {"a quote nothing closes swallows no row",
         "bo,Bo\n\"anna.k,Anna\ncy,Cy",
         {{"bo", "Bo"}, {"\"anna.k", "Anna"}, {"cy", "Cy"}},
         {"names row 2 opens a double quote that nothing closes, so the quote is read as part of a name."}},
    };
    for (const Case& c : cases) {
        expectRead(c);
    }
}

TEST(NamesFileTest, MixedLineEndsAndDuplicateNames) {
    const Case cases[] = {
        {"CR LF, LF and CR in one file",
         "a,A\r\nb,B\nc,C\rd,D\r\n\rE",
         {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"E", "E"}},
         {"names row 6 ('E') has no comma, so it maps the name to itself; the other rows separate the chat "
          "name and the in-game name by a comma."}},
        {"an in-game name mapped twice, and a row repeated",
         "anna.k,Anna\nannie,Anna\r\nanna.k,Anna\nbo;x,Bo\rbodrak,Bo",
         {{"anna.k", "Anna"}, {"annie", "Anna"}, {"anna.k", "Anna"}, {"bo;x", "Bo"}, {"bodrak", "Bo"}},
         {"names rows 1 and 2 give the in-game name 'Anna' two chat names, 'anna.k' and 'annie'; "
          "row 1 is the one used.",
          "names rows 4 and 5 give the in-game name 'Bo' two chat names, 'bo;x' and 'bodrak'; "
          "row 4 is the one used."}},
    };
    for (const Case& c : cases) {
        expectRead(c);
    }
    // The warnings say that the first row is the one used; this lookup shows it, with 'anna.k'
    // from row 1 and not 'annie' from row 2.
    core::parsers::NamesTableHolder holder;
    core::parsers::NameTranslationParser(&holder).parse("anna.k;Anna\r\nannie;Anna");
    EXPECT_EQ(core::parsers::translateName("Anna", &holder), "anna.k");
}

TEST(NamesFileTest, EncodingsSpreadsheetsSave) {
    const std::u16string names = u"zoe;Zoë\r\nvova;Владимир\r\nsmile;Grin😀\r\n";
    const Rows decodedRows = {{"zoe", "Zoë"}, {"vova", "Владимир"}, {"smile", "Grin😀"}};
    // Windows-1252 is the fallback for bytes that are not valid UTF-8, even after a UTF-8 mark,
    // which is still dropped. C2 80 is valid UTF-8 for U+0080 and must stay as it is. The curly
    // quotes 0x93 and 0x94 are ordinary characters, unlike the straight ones around the field. In
    // UTF-16 the emoji is a surrogate pair, which must be joined in either byte order.
    const Case cases[] = {
        {"Windows-1252",
         "zoe;Zo\xEB\r\naerwen;\xC6rwen\r\neuro;\x80uro\r\nquoted;\"\x93Gil\x94 \"\"G\"\"\"\r\n",
         {{"zoe", "Zoë"}, {"aerwen", "Ærwen"}, {"euro", "€uro"}, {"quoted", "“Gil” \"G\""}},
         {kWindows1252Warning}},
        {"Windows-1252 after a UTF-8 byte-order mark",
         "\xEF\xBB\xBFzoe,Zo\xEB",
         {{"zoe", "Zoë"}},
         {kWindows1252Warning}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFzoe,Zoë", {{"zoe", "Zoë"}}, {}},
        {"UTF-8 C1 controls are UTF-8, not Windows-1252", "c,\xC2\x80", {{"c", "\xC2\x80"}}, {}},
        {"UTF-16 little-endian", utf16(names, true), decodedRows, {}},
        {"UTF-16 big-endian", utf16(names, false), decodedRows, {}},
    };
    for (const Case& c : cases) {
        expectRead(c);
    }
}

TEST(NamesFileTest, FilesThatGiveNoTableLeaveTheTableInUse) {
    struct Refused {
        // Owned, because the names of the Windows-1252 cases are built at run time and pointers to
        // them would dangle.
        std::string name;
        std::string bytes;
        std::string error;
    };
    const std::string blank =
        "The names CSV holds only blank lines, so it has no names; the names table in use stays as it was.";
    const std::string noSeparator =
        "No row of the names CSV has a comma, a semicolon or a tab between a chat name and an in-game "
        "name, so it has no names; the names table in use stays as it was.";
    const std::string utf16WithoutMark =
        "The names CSV looks like UTF-16 text without a byte-order mark (every other byte is a NUL byte). "
        "Save "
        "it as UTF-8, or as UTF-16 with a byte-order mark, and import it again.";
    const auto brokenUtf16 = [](int line) {
        return fmt::format(
            "The names CSV is UTF-16 text with a broken character on line {} (half of a surrogate pair, or a "
            "last byte without its pair). Save the file again, as UTF-8, and import it again.",
            line);
    };
    // Texts with NUL bytes need an explicit length, as a conversion from a plain literal would
    // stop at the first NUL: "a\0,\0A\0\r\0\n\0" is 10 bytes. A file whose rows all lack a name
    // gets a different error from one without a separator.
    std::vector<Refused> cases = {
        {"blank lines only", "\r\n\n\r", blank},
        {"a byte-order mark and blank lines", "\xEF\xBB\xBF\r\n", blank},
        {"UTF-16 of blank lines", utf16(u"\r\n\r\n", true), blank},
        {"no row with a separator", "Anna\r\nBo\n", noSeparator},
        {"separators only inside quotes", "\"anna, k\"\n\"bo;b\"", noSeparator},
        {"no row with both names", ",Anna\nbo,\n,",
         "No row of the names CSV maps a chat name to an in-game name (every row leaves one of them "
         "empty), so it has no names; the names table in use stays as it was."},
        {"UTF-16 little-endian without a mark", std::string("a\0,\0A\0\r\0\n\0", 10), utf16WithoutMark},
        {"UTF-16 big-endian without a mark", std::string("\0a\0;\0A", 6), utf16WithoutMark},
        {"UTF-16 without a mark after a UTF-8 one", std::string("\xEF\xBB\xBF\0a\0,\0A", 9),
         utf16WithoutMark},
        {"UTF-16 with half a surrogate pair", utf16(u"a,A\nb,\xD800", true), brokenUtf16(2)},
        {"UTF-16 with a lone low surrogate", utf16(u"a,\xDC00\nb,B", false), brokenUtf16(1)},
        {"UTF-16 with an odd last byte", utf16(u"a,A", true) + "b", brokenUtf16(1)},
    };
    for (const unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        cases.push_back(
            {fmt::format("Windows-1252 leaves 0x{:02X} undefined", undefined),
             fmt::format("zoe,Zo\xEB\r\nx,x{}", static_cast<char>(undefined)),
             fmt::format("The names CSV is neither UTF-8 nor Windows-1252 text: line 2 holds the "
                         "byte 0x{:02X}, which Windows-1252 leaves undefined. Save the file as UTF-8 "
                         "and import it again.",
                         undefined)});
    }
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        core::parsers::NamesTableHolder holder = core::testing::namesTableOf({{"anna.k", "Anna"}});
        const core::parsers::NamesTable* before = holder.get();
        core::testing::expectError<std::logic_error>(
            [&] { core::parsers::NameTranslationParser(&holder).parse(c.bytes); }, c.error);
        // The same address, not merely equal rows: a refused file must not swap the table.
        EXPECT_EQ(holder.get(), before);
    }
}

}  // namespace
