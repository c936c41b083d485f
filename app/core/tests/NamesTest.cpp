/*
 * Tests reading the names CSV into a table and looking names up in it. NameTranslationParser
 * returns the rows as entries and puts a NamesTable into the holder it was given; translateName
 * and NameTranslator read that holder to turn an in-game name into a chat name, and give the name
 * back unchanged when it is not found. The holder is the shared state: a parse that yields rows
 * replaces its table, and one that yields none or throws leaves it alone. The last tests try the
 * lookup with tables of many sizes.
 */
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

Rows rowsOf(const core::data::EntryList& entries) {
    Rows rows;
    for (const auto& entry : entries) {
        const auto& row = dynamic_cast<const core::data::NameTranslationEntry&>(*entry);
        rows.emplace_back(row.discordName(), row.inGameName());
    }
    return rows;
}

Rows rowsOf(const core::parsers::NamesTable& table) {
    Rows rows;
    for (const auto& row : table.entries()) {
        rows.emplace_back(row->discordName(), row->inGameName());
    }
    return rows;
}

TEST(NameTranslationParserTest, RowsOfTheFile) {
    struct Case {
        const char* name;
        const char* text;
        Rows rows;
    };
    // Fields keep their spaces, and a row whose first or last field is empty is dropped. A second
    // byte-order mark becomes the first three bytes of the name. The literals are split after \xBF
    // because the A of Anna is a hex digit and would be read into the escape.
    const Case cases[] = {
        {"two rows", "Anna,Annathil\r\nBo,Bodrak", {{"Anna", "Annathil"}, {"Bo", "Bodrak"}}},
        {"final line break", "Anna,Annathil\r\nBo,Bodrak\r\n", {{"Anna", "Annathil"}, {"Bo", "Bodrak"}}},
        {"middle field ignored", "Anna,x,Annathil", {{"Anna", "Annathil"}}},
        {"header is an ordinary row",
         "discordName,inGameName\nAnna,Annathil",
         {{"discordName", "inGameName"}, {"Anna", "Annathil"}}},
        {"spaces kept", "Anna, Annathil", {{"Anna", " Annathil"}}},
        {"quotes are unquoted", "\"Anna\",\"Annathil\"", {{"Anna", "Annathil"}}},
        {"LF only and blank lines",
         "\n\nAnna,Annathil\n\n\r\nBo,Bodrak\r\r",
         {{"Anna", "Annathil"}, {"Bo", "Bodrak"}}},
        {"byte-order mark dropped",
         "\xEF\xBB\xBF"
         "Anna,Annathil",
         {{"Anna", "Annathil"}}},
        {"only one byte-order mark dropped",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "Anna,Annathil",
         {{"\xEF\xBB\xBF"
           "Anna",
           "Annathil"}}},
        {"empty last field skipped", "Anna,\r\nBo,Bodrak", {{"Bo", "Bodrak"}}},
        {"empty first field skipped", ",Annathil\r\nBo,Bodrak", {{"Bo", "Bodrak"}}},
        {"non-ASCII names", "zoe,Zoë\r\nvova,Владимир", {{"zoe", "Zoë"}, {"vova", "Владимир"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::parsers::NamesTableHolder holder;
        core::parsers::NameTranslationParser parser(&holder);
        const auto result = parser.parse(c.text);
        EXPECT_EQ(rowsOf(result.entries), c.rows);
        ASSERT_TRUE(holder);
        EXPECT_EQ(rowsOf(*holder), c.rows);
    }
}

TEST(NameTranslationParserTest, EachImportReplacesTheWholeTable) {
    core::parsers::NamesTableHolder holder;
    core::parsers::NameTranslationParser parser(&holder);
    parser.parse("anna.k,Anna\nbo,Bo");
    const core::parsers::NamesTable* first = holder.get();

    // "Anna" is missing from this second import and must now come back unchanged, which shows that
    // tables are replaced and not merged.
    auto result = parser.parse("bodrak,Bo");
    // Clearing the returned entries must not touch the table: the lookup of "Bo" below still finds
    // 'bodrak'.
    result.entries.clear();
    EXPECT_NE(holder.get(), first);
    EXPECT_EQ(core::parsers::translateName("Anna", &holder), "Anna");
    EXPECT_EQ(core::parsers::translateName("Bo", &holder), "bodrak");

    const core::parsers::NamesTable* second = holder.get();
    // Empty text is accepted and yields no entries, whereas a lone byte-order mark throws; the
    // second table stays in both cases.
    EXPECT_TRUE(parser.parse("").entries.empty());
    EXPECT_EQ(holder.get(), second);
    EXPECT_THROW(parser.parse("\xEF\xBB\xBF"), std::logic_error);
    EXPECT_EQ(holder.get(), second);
}

TEST(NameTranslationParserTest, ChatNamesTheBotWouldMisreadSkipTheirRow) {
    core::parsers::NamesTableHolder holder;
    // Skipping is per row: rows 2 to 4 go, and the others still form the table. Rows 5 and 6 mark
    // the limits of the rule: brackets are allowed in an in-game name, and an escape character in
    // a chat name.
    const auto result = core::parsers::NameTranslationParser(&holder).parse(
        "anna.k,Anna\r\nbo] [9999,Bo\r\n@here,Cy\r\n<@12>,Dy\r\nbracket,In[Game]\r\nev\x1b,Ev");
    EXPECT_EQ(rowsOf(result.entries), (Rows{{"anna.k", "Anna"}, {"bracket", "In[Game]"}, {"ev\x1b", "Ev"}}));
    ASSERT_TRUE(holder);
    EXPECT_EQ(rowsOf(*holder), rowsOf(result.entries));
    EXPECT_EQ(
        result.warnings,
        (std::vector<std::string>{
            "names row 2 skipped: the chat name 'bo] [9999' holds ']', which the bot reads as the end of a "
            "field.",
            "names row 3 skipped: the chat name '@here' holds '@here', which pings the whole channel when "
            "the command is posted.",
            "names row 4 skipped: the chat name '<@12>' holds '<@', which the chat turns into a mention or a "
            "link when the command is posted."}));
}

TEST(NameTranslationParserTest, ANulByteRefusesTheFileAtOnce) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t line;
    };
    const Case cases[] = {
        {"only NUL bytes", std::string(1 << 20, '\0'), 1},
        {"after two rows", std::string("a,A\r\nb,B\n\0c,C", 13), 3},
        {"lone CRs count as breaks", std::string("a,A\r\rb\0", 8), 3},
        {"after a byte-order mark", std::string("\xEF\xBB\xBF\0", 4), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::parsers::NamesTableHolder holder = core::testing::namesTableOf({{"anna.k", "Anna"}});
        const core::parsers::NamesTable* before = holder.get();
        core::testing::expectError<std::logic_error>(
            [&] { core::parsers::NameTranslationParser(&holder).parse(c.text); },
            fmt::format("The names CSV holds a NUL byte at line {}, so it is not a text file; choose the "
                        "names CSV saved as UTF-8 text and import it again.",
                        c.line));
        EXPECT_EQ(holder.get(), before);
    }
}

TEST(TranslateNameTest, LookupRules) {
    // A missing holder and a holder without a table both mean that names pass through unchanged.
    EXPECT_EQ(core::parsers::translateName("Anna", nullptr), "Anna");
    core::parsers::NamesTableHolder empty;
    EXPECT_EQ(core::parsers::translateName("Anna", &empty), "Anna");

    // Two rows claim "Anna" and one has an empty in-game name: the first must win, and looking up
    // "" must give "" and not "nobody".
    const auto holder = core::testing::namesTableOf(
        {{"anna.k", "Anna"}, {"second", "Anna"}, {"nobody", ""}, {"bo", "Bo"}, {"zoe", "Zoë"}});
    struct Case {
        const char* name;
        const char* inGameName;
        const char* expected;
    };
    const Case cases[] = {
        {"found", "Bo", "bo"},
        {"first row wins", "Anna", "anna.k"},
        {"case-sensitive", "anna", "anna"},
        {"no trimming", " Bo", " Bo"},
        {"a chat name is no in-game name", "anna.k", "anna.k"},
        {"empty name never mapped", "", ""},
        {"non-ASCII", "Zoë", "zoe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::parsers::translateName(c.inGameName, &holder), c.expected);
    }
}

TEST(TranslateNameTest, TheTranslatorHandsOutViewsWithoutCopying) {
    const auto holder = core::testing::namesTableOf({{"anna.k", "Anna"}, {"bo", "Bo"}});
    core::parsers::NameTranslator translate(&holder);
    const std::string name = "Bo";
    // Comparing data() pointers tells a view from a copy: a hit must point into the table's own
    // entry, and a miss into the caller's string. So the table and the string passed in must
    // outlive the view.
    EXPECT_EQ(translate(name).data(), holder->entries()[1]->discordName().data());
    const std::string unknown = "Cy";
    EXPECT_EQ(translate(unknown).data(), unknown.data());
    std::vector<std::string> warnings;
    // One of the two names was found, so no warning is due.
    translate.warnWhenNothingMatched(warnings);
    EXPECT_TRUE(warnings.empty());
}

// The index keeps a free slot for every lookup to end on: a table whose rows would fill it
// exactly (a power of two of at least 16) would look for a missing name forever.
TEST(TranslateNameTest, MissingNamesAreNotFoundInTablesOfEverySize) {
    // 16, 32, 64 and 1024 are such powers of two; 15 and 17 stand on either side of the smallest.
    for (const int rows : {1, 8, 15, 16, 17, 32, 64, 1024}) {
        SCOPED_TRACE(::testing::Message() << rows << " rows");
        std::vector<std::unique_ptr<core::data::NameTranslationEntry>> entries;
        for (int row = 0; row < rows; ++row) {
            entries.push_back(std::make_unique<core::data::NameTranslationEntry>(
                fmt::format("chat{}", row), fmt::format("Player{}", row)));
        }
        const core::parsers::NamesTable table(std::move(entries));
        EXPECT_EQ(table.findDiscordName("Nobody"), nullptr);
        // The names run from Player0 to Player{rows - 1}, so this is one past the end: with 16
        // rows, Player16 is missing and Player15 gives chat15.
        EXPECT_EQ(table.findDiscordName(fmt::format("Player{}", rows)), nullptr);
        // A missing name gives a null pointer, so the test must stop here before the next line
        // dereferences it.
        ASSERT_NE(table.findDiscordName(fmt::format("Player{}", rows - 1)), nullptr);
        EXPECT_EQ(*table.findDiscordName(fmt::format("Player{}", rows - 1)), fmt::format("chat{}", rows - 1));
    }
}

TEST(TranslateNameTest, LargeTablesKeepTheFirstRowOfEveryName) {
    std::string csv;
    for (int row = 0; row < 3000; ++row) {
        // Rows 7, 1007 and 2007 share one in-game name, so Player7, Player1007 and Player2007 are
        // in no row and the check below skips them.
        csv += fmt::format("chat{},{}\n", row,
                           row % 1000 == 7 ? std::string("Зоряна") : fmt::format("Player{}", row));
    }
    // These 1500 later rows repeat the even-numbered players under other chat names. None of them
    // may win, or Player0 would give late0 instead of chat0.
    for (int row = 0; row < 3000; row += 2) {
        csv += fmt::format("late{},Player{}\n", row, row);
    }
    core::parsers::NamesTableHolder holder;
    core::parsers::NameTranslationParser(&holder).parse(csv);
    for (int row = 0; row < 3000; ++row) {
        if (row % 1000 == 7) {
            continue;
        }
        const std::string name = fmt::format("Player{}", row);
        // ASSERT ends the test at the first mismatch, so a broken lookup does not print thousands
        // of failures.
        ASSERT_EQ(core::parsers::translateName(name, &holder), fmt::format("chat{}", row)) << name;
    }
    EXPECT_EQ(core::parsers::translateName("Зоряна", &holder), "chat7");
    // Near misses must not match: a number one past the last, the prefix that the numbered names
    // share, and a name longer than any in the table.
    EXPECT_EQ(core::parsers::translateName("Player3000", &holder), "Player3000");
    EXPECT_EQ(core::parsers::translateName("Player", &holder), "Player");
    EXPECT_EQ(core::parsers::translateName("A much longer in-game name", &holder),
              "A much longer in-game name");
}

}  // namespace
