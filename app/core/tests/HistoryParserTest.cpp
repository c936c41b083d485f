/*
 * Checks how points and loot histories become bot commands, and what happens to entries that
 * cannot become one. An export goes through convert, and the tests then look at one of three
 * outcomes: records joined into command lines, an entry or value left out with a warning while the
 * rest is converted, or an exception that ends the whole parse. Tests that need translated names
 * assign _names before they convert. Expected messages are compared in full, including the number
 * of the entry and the name of the element.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/core/DataEntry.h"
#include "app/core/EntryTexts.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"

namespace core = vemra::tallymark::tallymarker;
using core::testing::dkpHistory;
using core::testing::expectError;
using core::testing::historyEntry;
using core::testing::lootEntry;
using core::testing::lootHistory;

namespace {

class HistoryParserTest : public ::testing::Test {
protected:
    // Builds a new registry for each call and hands it the address of _names, so a table assigned
    // between two calls takes effect at the second. Exceptions pass through to the caller, which
    // the error tests rely on.
    core::parsers::ParseResult convert(const std::string& xml) const {
        return core::parsers::XmlParserRegistry(&_names).parseText(
            xml, core::parsers::ImportSource::file("history.xml"));
    }
    // Drops the warnings, so a skipped entry shows here only as a missing line. Tests about
    // skipping call convert and look at both.
    std::string commandsOf(const std::string& xml) const {
        return core::data::joinCommands(convert(xml).entries);
    }

    // Starts without a table, in which case players keep the names the export gives.
    core::parsers::NamesTableHolder _names;
};

TEST_F(HistoryParserTest, PointsEntries) {
    struct Case {
        const char* name;
        std::string entry;
        const char* commands;
    };
    // A single value goes to all players, while several are paired with the players by position
    // and grouped. For Anna,Bo,Cy with 10,20,10, Anna opens the record for 10, Bo opens the one
    // for 20 and Cy joins Anna, so the command for Anna,Cy comes first. A run of commas between
    // values counts as one, so 1,,,2 gives two values. A trailing comma in the players gives an
    // empty name, which the command leaves out. The number in -10% ends at the percent sign and
    // reads as -10.
    const Case cases[] = {
        {"one value for all players", historyEntry("Anna,Bo", "10", "On Time Bonus"),
         "!dkp [add] [Anna,Bo] [10] [-] [On Time Bonus]\n"},
        {"one value per player, grouped by first appearance",
         historyEntry("Anna,Bo,Cy", "10,20,10", "DKP Adjust"),
         "!dkp [add] [Anna,Cy] [10] [-] [DKP Adjust]\n!dkp [add] [Bo] [20] [-] [DKP Adjust]\n"},
        {"one value per player, all equal", historyEntry("Anna,Bo", "5,5", "DKP Adjust"),
         "!dkp [add] [Anna,Bo] [5] [-] [DKP Adjust]\n"},
        {"comma runs in dkp merge", historyEntry("Anna,Bo", "1,,,2", "DKP Adjust"),
         "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n!dkp [add] [Bo] [2] [-] [DKP Adjust]\n"},
        {"space after a comma stays in the name", historyEntry("Anna, Bo", "3", "DKP Adjust"),
         "!dkp [add] [Anna, Bo] [3] [-] [DKP Adjust]\n"},
        {"trailing comma gives an empty last player", historyEntry("Anna,Bo,", "5", "Weekly Decay"),
         "!dkp [add] [Anna,Bo] [5] [-] [Weekly Decay]\n"},
        {"decay percentage", historyEntry("Anna,Bo,", "-10%", "Weekly Decay"),
         "!dkp [add] [Anna,Bo] [-10] [-] [Weekly Decay]\n"},
        {"negative value", historyEntry("Anna", "-5", "DKP Adjust"),
         "!dkp [add] [Anna] [-5] [-] [DKP Adjust]\n"},
        {"other reason", historyEntry("Anna", "1", "Boss Kill Bonus"),
         "!dkp [add] [Anna] [1] [-] [unknown]\n"},
        {"missing reason reads as unknown",
         "<historyentry><dkp>2</dkp><playerstring>Anna</playerstring></historyentry>",
         "!dkp [add] [Anna] [2] [-] [unknown]\n"},
        {"children in any order, other children ignored",
         "<historyentry><index>x</index><reason>DKP Adjust</reason><dkp>4</dkp><zone>MC</zone>"
         "<playerstring>Anna</playerstring></historyentry>",
         "!dkp [add] [Anna] [4] [-] [DKP Adjust]\n"},
        {"the first of two elements counts",
         "<historyentry><playerstring>Anna</playerstring><playerstring>Bo</playerstring><dkp>1</dkp><dkp>2</"
         "dkp>"
         "</historyentry>",
         "!dkp [add] [Anna] [1] [-] [unknown]\n"},
        {"entities replaced, non-ASCII names unchanged",
         historyEntry("Zo&#235;,&#198;rwen,Зоряна", "7", "DKP Adjust"),
         "!dkp [add] [Zoë,Ærwen,Зоряна] [7] [-] [DKP Adjust]\n"},
        {"empty root", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandsOf(dkpHistory(c.entry)), c.commands);
    }
}

TEST_F(HistoryParserTest, RecordsCarryTheFieldsOfTheEntry) {
    const auto result = convert(dkpHistory(historyEntry("Anna,Bo,Cy", "10,20,10", "Weekly Decay")));
    ASSERT_EQ(result.entries.size(), 2U);
    // The cast to a reference throws if the record is of another type, so the checks below it
    // never run on the wrong kind of entry. This first record is the one for 10, shared by Anna
    // and Cy; the value 20 of Bo is in the second.
    const auto& first = dynamic_cast<const core::data::DkpEntry&>(*result.entries[0]);
    EXPECT_EQ(first.value(), 10);
    EXPECT_EQ(first.players(), (std::vector<std::string>{"Anna", "Cy"}));
    EXPECT_EQ(first.reason(), core::data::ReasonKind::weeklyDecay);
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(HistoryParserTest, WalkVisitsEveryEntryPastCommentsTextAndOtherElements) {
    // Comments, stray text, a foreign element and a CDATA section stand between the entries. The
    // walk has to step over each of them and go on, since stopping at the first node that is not
    // an entry would lose the later commands.
    const std::string xml =
        dkpHistory("\r\n\t<!-- first raid -->\r\n\t" + historyEntry("Anna", "1", "DKP Adjust") +
                   "<!-- between -->stray text<note>x</note>" + historyEntry("Bo", "2", "DKP Adjust") +
                   "<![CDATA[cdata]]>" + historyEntry("Cy", "3", "DKP Adjust") + "\r\n");
    EXPECT_EQ(commandsOf(xml),
              "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n!dkp [add] [Bo] [2] [-] [DKP Adjust]\n"
              "!dkp [add] [Cy] [3] [-] [DKP Adjust]\n");

    // A historyentry inside a loot history is passed over like any foreign element. In a points
    // history the same empty element would be an error for its missing playerstring, so the root
    // decides which entries are read.
    const std::string loot = lootHistory("<!-- c -->" + lootEntry("Anna", "Sword", "1", "5") +
                                         "<historyentry/>" + lootEntry("Bo", "Shield", "2", "6"));
    EXPECT_EQ(commandsOf(loot), "!dkp [add] [Anna] [5] [1] [Sword]\n!dkp [add] [Bo] [6] [2] [Shield]\n");
}

TEST_F(HistoryParserTest, MismatchedValueCountSkipsTheEntryWithAWarning) {
    // Two values cannot be shared out among three players, so the middle entry gives no command
    // while its neighbours still do. The comment before it is not counted, which is why the
    // warning calls it entry 2.
    const auto result = convert(dkpHistory(historyEntry("Anna", "1", "DKP Adjust") + "<!-- c -->" +
                                           historyEntry("Anna,Bo,Cy", "10,20", "DKP Adjust") +
                                           historyEntry("Bo", "2", "DKP Adjust")));
    EXPECT_EQ(core::data::joinCommands(result.entries),
              "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n!dkp [add] [Bo] [2] [-] [DKP Adjust]\n");
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"historyentry 2 skipped: its dkp '10,20' holds 2 values for "
                                        "the 3 players of playerstring 'Anna,Bo,Cy'."}));
}

TEST_F(HistoryParserTest, LootEntries) {
    // The second entry sits at the limits: 4294967295 is the largest item number that fits 32
    // bits, and its last argument is a timestamp of -1.
    const auto result = convert(lootHistory(lootEntry("Zoë", "Band of Sulfuras &amp; Flame", "17063", "120") +
                                            lootEntry("Bo", "Onslaught Girdle", "4294967295", "-15", "-1")));
    EXPECT_EQ(core::data::joinCommands(result.entries),
              "!dkp [add] [Zoë] [120] [17063] [Band of Sulfuras & Flame]\n"
              "!dkp [add] [Bo] [-15] [4294967295] [Onslaught Girdle]\n");
    ASSERT_EQ(result.entries.size(), 2U);
    const auto& second = dynamic_cast<const core::data::LootEntry&>(*result.entries[1]);
    // A minus sign is accepted for the unsigned timestamp, and the value wraps around as
    // std::stoull defines it: -1 becomes 2 to the power of 64 minus 1.
    EXPECT_EQ(second.timestamp(), 18446744073709551615U);
    EXPECT_EQ(second.zone(), "Molten Core");
    EXPECT_EQ(second.boss(), "Ragnaros");
}

TEST_F(HistoryParserTest, LootEntryOptionalElementsDefault) {
    // The timestamp is present but empty, while zone and boss are absent. These three fields fall
    // back to 0 or an empty text, unlike player, itemname, itemnumber and cost, where a missing or
    // empty element is an error.
    const auto result = convert(lootHistory(
        "<lootentry><player>Anna</player><itemname>Sword</itemname><itemnumber>9</itemnumber><cost>1</cost>"
        "<timestamp></timestamp></lootentry>"));
    ASSERT_EQ(result.entries.size(), 1U);
    const auto& entry = dynamic_cast<const core::data::LootEntry&>(*result.entries[0]);
    EXPECT_EQ(entry.timestamp(), 0U);
    EXPECT_EQ(entry.zone(), "");
    EXPECT_EQ(entry.boss(), "");
}

TEST_F(HistoryParserTest, NumberErrorsStopTheParseAndSayWhereTheNumberStands) {
    const std::string good = historyEntry("Anna", "1", "DKP Adjust");
    struct Case {
        const char* name;
        std::string xml;
        // Chooses the expected exception: std::invalid_argument when the text does not begin with
        // a number, std::out_of_range when the number does not fit the field.
        bool invalid;
        const char* text;
    };
    // The limits are those of the field, not of the conversion function named in the message:
    // 32768 is one above the largest signed 16-bit value and -32769 one below the smallest. When
    // there are several values, the message quotes the failing piece, so 1,x reports 'x'. The text
    // 10, for two players counts as two values with an empty second one, which fails as a number.
    // Eleven good entries stand before the failing one in the case that reports entry 12, which
    // shows that good entries do not save the parse.
    const Case cases[] = {
        {"dkp letters", dkpHistory(historyEntry("Anna", "abc", "DKP Adjust")), true,
         "historyentry 1, element 'dkp' ('abc'): invalid stoi argument"},
        {"dkp piece letters", dkpHistory(historyEntry("Anna,Bo", "1,x", "DKP Adjust")), true,
         "historyentry 1, element 'dkp' ('x'): invalid stoi argument"},
        {"dkp trailing comma with two players", dkpHistory(historyEntry("Anna,Bo", "10,", "DKP Adjust")),
         true, "historyentry 1, element 'dkp' (''): invalid stoi argument"},
        {"dkp above 16 bits, twelfth entry",
         dkpHistory(good + good + good + good + good + good + good + good + good + good + good +
                    historyEntry("Anna", "32768", "DKP Adjust")),
         false, "historyentry 12, element 'dkp' ('32768'): stoi argument out of range"},
        {"dkp piece above 16 bits", dkpHistory(historyEntry("Anna,Bo", "1,70000", "DKP Adjust")), false,
         "historyentry 1, element 'dkp' ('70000'): stoi argument out of range"},
        {"control character in the number is escaped", dkpHistory(historyEntry("Anna", "&#27;]2J", "x")),
         true, "historyentry 1, element 'dkp' ('\\x1b]2J'): invalid stoi argument"},
        {"cost letters", lootHistory(lootEntry("Anna", "Sword", "1", "abc")), true,
         "lootentry 1, element 'cost' ('abc'): invalid stoi argument"},
        {"cost below 16 bits", lootHistory(lootEntry("Anna", "Sword", "1", "-32769")), false,
         "lootentry 1, element 'cost' ('-32769'): stoi argument out of range"},
        {"itemnumber letters", lootHistory(lootEntry("Anna", "Sword", "sword", "1")), true,
         "lootentry 1, element 'itemnumber' ('sword'): invalid stoul argument"},
        {"itemnumber above 32 bits", lootHistory(lootEntry("Anna", "Sword", "4294967296", "1")), false,
         "lootentry 1, element 'itemnumber' ('4294967296'): stoul argument out of range"},
        {"timestamp letters", lootHistory(lootEntry("Anna", "Sword", "1", "1", "now")), true,
         "lootentry 1, element 'timestamp' ('now'): invalid stoull argument"},
        {"timestamp above 64 bits", lootHistory(lootEntry("Anna", "Sword", "1", "1", "18446744073709551616")),
         false, "lootentry 1, element 'timestamp' ('18446744073709551616'): stoull argument out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapped in a lambda so that the conversion runs inside expectError, where its exception
        // can be caught and compared.
        const auto run = [&] { convert(c.xml); };
        if (c.invalid) {
            expectError<std::invalid_argument>(run, c.text);
        } else {
            expectError<std::out_of_range>(run, c.text);
        }
    }
}

TEST_F(HistoryParserTest, MissingOrEmptyElementsNameTheEntryAndElement) {
    // Good entries placed before the faulty one move its number, so two of them in front make the
    // message say entry 3.
    const std::string goodDkp = historyEntry("Anna", "1", "DKP Adjust");
    const std::string goodLoot = lootEntry("Anna", "Sword", "1", "1");
    struct Case {
        const char* name;
        std::string xml;
        const char* text;
    };
    // An absent element, an empty one and a self-closed one are treated alike. Points entries need
    // playerstring and dkp; loot entries need player, itemname, itemnumber and cost. The message
    // names the first field that could not be read, and no command is given for the good entries
    // of the same export.
    const Case cases[] = {
        {"no playerstring", dkpHistory(goodDkp + "<historyentry><dkp>1</dkp></historyentry>"),
         "historyentry 2: the element 'playerstring' is missing or empty."},
        {"empty playerstring",
         dkpHistory("<historyentry><playerstring></playerstring><dkp>1</dkp></historyentry>"),
         "historyentry 1: the element 'playerstring' is missing or empty."},
        {"no dkp",
         dkpHistory(goodDkp + goodDkp + "<historyentry><playerstring>Anna</playerstring></historyentry>"),
         "historyentry 3: the element 'dkp' is missing or empty."},
        {"self-closed dkp",
         dkpHistory("<historyentry><playerstring>Anna</playerstring><dkp/></historyentry>"),
         "historyentry 1: the element 'dkp' is missing or empty."},
        {"no itemnumber",
         lootHistory(goodLoot +
                     "<lootentry><player>A</player><itemname>S</itemname><cost>1</cost></lootentry>"),
         "lootentry 2: the element 'itemnumber' is missing or empty."},
        {"no cost",
         lootHistory(
             "<lootentry><player>A</player><itemname>S</itemname><itemnumber>1</itemnumber></lootentry>"),
         "lootentry 1: the element 'cost' is missing or empty."},
        {"empty itemname", lootHistory(lootEntry("Anna", "", "1", "1")),
         "lootentry 1: the element 'itemname' is missing or empty."},
        {"no player",
         lootHistory("<lootentry><itemname>S</itemname><itemnumber>1</itemnumber><cost>1</cost></lootentry>"),
         "lootentry 1: the element 'player' is missing or empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { convert(c.xml); }, c.text);
    }
}

TEST_F(HistoryParserTest, ControlCharactersBoundForACommandAreRefused) {
    // The name that replaces Bo holds a tab. The two cases that use Bo have no control character
    // in their XML, so they fail only if names are checked after translation.
    _names = core::testing::namesTableOf({{"bo\tthe bold", "Bo"}});
    struct Case {
        const char* name;
        std::string xml;
        const char* text;
    };
    // Commands are joined one per line, so a line feed inside a name would begin a second command:
    // the first case would otherwise put a !dkp line for Eve on the clipboard. The parse ends with
    // an error here instead of skipping the entry. The delete character and the next-line
    // character, 127 and 133, count as control characters too, and the check covers both the
    // single value and the value-per-player form.
    const Case cases[] = {
        {"line feed in a player name",
         dkpHistory(historyEntry("Anna&#10;!dkp [add] [Eve] [999],Bo2", "1", "x")),
         "historyentry 1: the text from 'playerstring' holds a control character (such as a line break), "
         "which would "
         "break the bot command."},
        {"carriage return in one of several values' players",
         dkpHistory(historyEntry("Anna,B&#13;o", "1,2", "x")),
         "historyentry 1: the text from 'playerstring' holds a control character (such as a line break), "
         "which would "
         "break the bot command."},
        {"control character from the names table", dkpHistory(historyEntry("Anna,Bo", "1", "x")),
         "historyentry 1: the text from 'playerstring' holds a control character (such as a line break), "
         "which would "
         "break the bot command."},
        {"line feed in an item name", lootHistory(lootEntry("Anna", "Sword&#10;!dkp [add]", "1", "1")),
         "lootentry 1: the text from 'itemname' holds a control character (such as a line break), which "
         "would break "
         "the bot command."},
        {"next-line character in an item name", lootHistory(lootEntry("Anna", "Sword&#133;x", "1", "1")),
         "lootentry 1: the text from 'itemname' holds a control character (such as a line break), which "
         "would break "
         "the bot command."},
        {"delete character in a loot player", lootHistory(lootEntry("An&#127;na", "Sword", "1", "1")),
         "lootentry 1: the text from 'player' holds a control character (such as a line break), which would "
         "break "
         "the bot command."},
        {"translated loot player", lootHistory(lootEntry("Bo", "Sword", "1", "1")),
         "lootentry 1: the text from 'player' holds a control character (such as a line break), which would "
         "break "
         "the bot command."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { convert(c.xml); }, c.text);
    }
}

TEST_F(HistoryParserTest, ControlCharactersInTextsThatReachNoCommandAreAccepted) {
    // Zone and boss are not part of a loot command, so the line feed and the tab in them cannot
    // split one and need not be refused.
    const std::string xml = lootHistory(
        "<lootentry><player>Anna</player><itemname>Sword</itemname><itemnumber>1</itemnumber><cost>1</cost>"
        "<zone>Molten&#10;Core</zone><boss>Rag&#9;naros</boss></lootentry>");
    EXPECT_EQ(commandsOf(xml), "!dkp [add] [Anna] [1] [1] [Sword]\n");
    // The reason is compared with the known reasons and only the result is written. With a line
    // feed in place of the space it matches none of them, so the command says unknown and the line
    // feed goes no further.
    EXPECT_EQ(commandsOf(dkpHistory(historyEntry("Anna", "1", "DKP&#10;Adjust"))),
              "!dkp [add] [Anna] [1] [-] [unknown]\n");
}

TEST_F(HistoryParserTest, ControlCharactersAreJudgedAfterTranslation) {
    // The reverse of a table that brings in a control character: here the name in the export ends
    // with a tab and its replacement is plain. Checking before translation would refuse an entry
    // whose command is harmless.
    _names = core::testing::namesTableOf({{"bo", "Bo\t"}});
    EXPECT_EQ(commandsOf(dkpHistory(historyEntry("Anna,Bo&#9;", "1", "x"))),
              "!dkp [add] [Anna,bo] [1] [-] [unknown]\n");
    // The degree sign and the angle quotes lie just above the control characters 128 to 159. In
    // UTF-8 they start with the same byte, C2, as the refused next-line character, so the check
    // has to look at the whole character and not at its first byte.
    EXPECT_EQ(commandsOf(lootHistory(lootEntry("Bo&#9;", "Ring of 5\u00B0 &#171;Frost&#187;", "1", "1"))),
              "!dkp [add] [bo] [1] [1] [Ring of 5\u00B0 \u00ABFrost\u00BB]\n");
}

TEST_F(HistoryParserTest, NamesAreTranslatedThroughTheTable) {
    // Six pieces, chosen for how they meet the table: two names to translate, one that already is
    // a replacement name, one with a leading space, a non-ASCII name and an empty last one.
    const std::string xml = dkpHistory(historyEntry("Anna,Bo,anna.k, Bo,Zoë,", "1", "DKP Adjust"));
    EXPECT_EQ(commandsOf(xml), "!dkp [add] [Anna,Bo,anna.k, Bo,Zoë] [1] [-] [DKP Adjust]\n");

    // Each row gives the replacement first and the name in the export second. Two rows name Bo,
    // and the earlier one wins, so Bo becomes bo and not bo2. The piece " Bo" keeps its space and
    // therefore finds no row. The name anna.k stands in no second column and stays as it is, next
    // to the anna.k that came from Anna; the repeated name is not merged.
    _names = core::testing::namesTableOf({{"anna.k", "Anna"}, {"bo", "Bo"}, {"bo2", "Bo"}, {"zoe", "Zoë"}});
    EXPECT_EQ(commandsOf(xml), "!dkp [add] [anna.k,bo,anna.k, Bo,zoe] [1] [-] [DKP Adjust]\n");
    EXPECT_EQ(commandsOf(lootHistory(lootEntry("Zoë", "Sword", "1", "1"))),
              "!dkp [add] [zoe] [1] [1] [Sword]\n");
}

TEST_F(HistoryParserTest, AFieldIsAllItsTextAndCdataWithReferencesReplaced) {
    struct Case {
        const char* name;
        std::string entry;
        const char* commands;
    };
    // A comment splits the text of a field into several nodes, and reading only the first would
    // turn 10,20 into a single 10 for both players. References are replaced in plain text but not
    // in CDATA, where A&amp;B keeps its five extra characters. Names of entities are
    // case-sensitive, and so is the x of a hexadecimal reference. A reference stays as written
    // when it names no character: D800 is a surrogate, and 1114112 is one above the largest code
    // point, 1114111.
    const Case cases[] = {
        {"comment inside the values",
         "<historyentry><playerstring>Anna,Bo</playerstring><dkp>10<!--x-->,20</dkp>"
         "</historyentry>",
         "!dkp [add] [Anna] [10] [-] [unknown]\n!dkp [add] [Bo] [20] [-] [unknown]\n"},
        {"comment inside the players", historyEntry("Anna<!--x-->,Bo", "10", "x"),
         "!dkp [add] [Anna,Bo] [10] [-] [unknown]\n"},
        {"CDATA inside the players", historyEntry("Anna,<![CDATA[Bo]]>", "10", "x"),
         "!dkp [add] [Anna,Bo] [10] [-] [unknown]\n"},
        {"CDATA keeps references as written", historyEntry("<![CDATA[A&amp;B]]>", "1", "x"),
         "!dkp [add] [A&amp;B] [1] [-] [unknown]\n"},
        {"reason split by a comment", historyEntry("Anna", "1", "On Time<!-- -->&#32;Bonus"),
         "!dkp [add] [Anna] [1] [-] [On Time Bonus]\n"},
        {"entities and character references",
         historyEntry("&lt;A&gt;&amp;&quot;&apos;&#65;&#x42;&#x1F600;", "1", "x"),
         "!dkp [add] [<A>&\"'AB\xF0\x9F\x98\x80] [1] [-] [unknown]\n"},
        // The largest code point, and leading zeros past the eight digits of any code point.
        {"references at the limits",
         historyEntry("&#x10FFFF;&#1114111;&#x000000041;&#00000000066;", "1", "x"),
         "!dkp [add] [\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF"
         "AB] [1] [-] [unknown]\n"},
        {"references that name no character stay as written",
         historyEntry("&foo;&#;&#x;&#xD800;&#1114112;&#65x;&AMP;&#X41;a&amp", "1", "x"),
         "!dkp [add] [&foo;&#;&#x;&#xD800;&#1114112;&#65x;&AMP;&#X41;a&amp] [1] [-] [unknown]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandsOf(dkpHistory(c.entry)), c.commands);
    }
    // Joining the pieces applies to loot fields and to numbers as well: the comment inside
    // itemnumber disappears, so 1 and 7 read as 17.
    EXPECT_EQ(commandsOf(
                  lootHistory("<lootentry><player>Anna</player><itemname>Band<!-- c --> of <![CDATA[<Fire>]]>"
                              "</itemname><itemnumber>1<!---->7</itemnumber><cost>5</cost></lootentry>")),
              "!dkp [add] [Anna] [5] [17] [Band of <Fire>]\n");
}

TEST_F(HistoryParserTest, FieldsHoldingAnElementOrNulAreRefused) {
    struct Case {
        const char* name;
        std::string xml;
        const char* text;
    };
    // An element inside a field is an error rather than being dropped, since leaving it out would
    // silently change a name. NUL is the exception among references that cannot be used: it is
    // refused instead of kept as written, and the message shows it as &#0; however it was spelled,
    // such as &#x00; in the last case.
    const Case cases[] = {
        {"element among the players", dkpHistory(historyEntry("Anna<b/>,Bo", "1", "x")),
         "historyentry 1: the element 'playerstring' holds the element 'b'; only text is read there."},
        {"element in a loot field", lootHistory(lootEntry("Anna", "<i>Sword</i>", "1", "1")),
         "lootentry 1: the element 'itemname' holds the element 'i'; only text is read there."},
        {"decimal reference to NUL",
         dkpHistory(historyEntry("Anna", "1", "x") + historyEntry("Anna&#0;,Bo", "1", "x")),
         "historyentry 2: the element 'playerstring' refers to the character NUL (&#0;), which no text of a "
         "command may hold."},
        {"hexadecimal reference to NUL", dkpHistory(historyEntry("Anna", "10&#x00;,20", "x")),
         "historyentry 1: the element 'dkp' refers to the character NUL (&#0;), which no text of a command "
         "may "
         "hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { convert(c.xml); }, c.text);
    }
}

TEST_F(HistoryParserTest, AValueForOnlyEmptyNamesGivesAWarningInsteadOfACommand) {
    struct Case {
        const char* name;
        std::string entries;
        const char* commands;
        // Expected in the order of the entries; commands and warnings can come from the same
        // entry.
        std::vector<std::string> warnings;
    };
    // A value that falls to empty names only is reported and left out, while the other values of
    // the entry still give commands. In the first case four values meet three names and the empty
    // piece after the last comma, so the counts agree and -10% belongs to the empty name. The
    // warning quotes the value as written, with its percent sign. In the last case Anna and Bo
    // share 1, and the 2 between them belongs to nobody.
    const Case cases[] = {
        {"weekly decay of the addon",
         historyEntry("Anna,Bo,Cid,", "-5,-3,-12,-10%", "Weekly Decay"),
         "!dkp [add] [Anna] [-5] [-] [Weekly Decay]\n!dkp [add] [Bo] [-3] [-] [Weekly Decay]\n"
         "!dkp [add] [Cid] [-12] [-] [Weekly Decay]\n",
         {"historyentry 1: its dkp value '-10%' belongs to no player (only empty names), so it gives no "
          "command."}},
        {"one value, only empty names",
         historyEntry("Anna", "1", "x") + historyEntry(",", "5", "x"),
         "!dkp [add] [Anna] [1] [-] [unknown]\n",
         {"historyentry 2: its dkp value '5' belongs to no player (only empty names), so it gives no "
          "command."}},
        {"an empty name beside others keeps its group",
         historyEntry("Anna,,Bo", "1,2,1", "x"),
         "!dkp [add] [Anna,Bo] [1] [-] [unknown]\n",
         {"historyentry 1: its dkp value '2' belongs to no player "
          "(only empty names), so it gives no command."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = convert(dkpHistory(c.entries));
        EXPECT_EQ(core::data::joinCommands(result.entries), c.commands);
        EXPECT_EQ(result.warnings, c.warnings);
    }
}

TEST_F(HistoryParserTest, ManyDistinctValuesKeepTheOrderOfFirstAppearance) {
    std::string players;
    std::string values;
    std::string expected;
    for (int index = 0; index < 3000; ++index) {
        // Because 7919 is odd, it shares no factor with 65536, so the 3000 remainders are all
        // different and each player gets a value of their own. Subtracting 32768 moves them into
        // the signed 16-bit range: index 0 gives -32768 and index 1 gives -24849. The largest
        // product, 2999 times 7919, is below 24 million and fits an int.
        const int value = (index * 7919) % 65536 - 32768;
        players += fmt::format("{}P{}", index == 0 ? "" : ",", index);
        values += fmt::format("{}{}", index == 0 ? "" : ",", value);
        expected += fmt::format("!dkp [add] [P{}] [{}] [-] [unknown]\n", index, value);
    }
    // Makes 3001 players for 3000 different values. The loop wrote the first expected line without
    // Last, so the comparison spells that line out and takes the rest of expected from after its
    // first line feed.
    players += ",Last";
    values += ",-32768";
    // P0's value comes back for the last player, who joins P0's record, the first.
    EXPECT_EQ(commandsOf(dkpHistory(historyEntry(players, values, "x"))),
              "!dkp [add] [P0,Last] [-32768] [-] [unknown]\n" + expected.substr(expected.find('\n') + 1));
}

TEST_F(HistoryParserTest, LineAndParagraphSeparatorsAreRefusedLikeControls) {
    const char* text =
        "historyentry 1: the text from 'playerstring' holds a control character (such as a line break), "
        "which would break the bot command.";
    // Written as a reference here, as raw UTF-8 bytes for U+2029 in the next check and as the
    // decimal 8232, which is U+2028 again, in the item name. The result must not depend on the
    // spelling, so the check has to see the text after references are replaced.
    expectError<std::logic_error>(
        [&] { convert(dkpHistory(historyEntry("Eve&#x2028;!dkp [add] [Eve] [999]", "1", "x"))); }, text);
    expectError<std::logic_error>(
        [&] { convert(dkpHistory(historyEntry("Eve\xE2\x80\xA9!dkp [add] [Eve] [999]", "1", "x"))); }, text);
    expectError<std::logic_error>(
        [&] { convert(lootHistory(lootEntry("Anna", "Sword&#8232;!dkp", "1", "1"))); },
        "lootentry 1: the text from 'itemname' holds a control character (such as a line break), which would "
        "break the bot command.");
}

TEST_F(HistoryParserTest, BidirectionalAndZeroWidthCharactersAreRefusedLikeControls) {
    const char* points =
        "historyentry 1: the text from 'playerstring' holds a control character (such as a line break), "
        "which would break the bot command.";
    const char* itemName =
        "lootentry 1: the text from 'itemname' holds a control character (such as a line break), which would "
        "break the bot command.";
    // These characters show nothing themselves or reorder the text around them, so somebody
    // reading the command could not tell that they are there. The list takes several from each
    // group, such as U+202A and U+202E or U+2066 and U+2069, and gives three as raw bytes: U+202E,
    // U+2067 and U+FEFF. The points entry has the character in the middle of a name, the loot
    // entry at the end of the text.
    for (const char* character : {"&#x202A;", "&#x202E;", "&#x2066;", "&#x2069;", "&#x200B;", "&#x200F;",
                                  "&#x2060;", "&#xFEFF;", "\xE2\x80\xAE", "\xE2\x81\xA7", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(character);
        expectError<std::logic_error>(
            [&] { convert(dkpHistory(historyEntry(std::string("Eve") + character + "Bo", "1", "x"))); },
            points);
        expectError<std::logic_error>(
            [&] { convert(lootHistory(lootEntry("Anna", std::string("Sword") + character, "1", "1"))); },
            itemName);
    }
}

TEST_F(HistoryParserTest, TextsTheBotWouldMisreadSkipTheirEntry) {
    // Good entries on both sides of the doubtful one show that the import goes on after a skip and
    // that the skipped entry is counted, which makes it number 2.
    const std::string before = historyEntry("Anna", "1", "x");
    const std::string after = historyEntry("Cy", "3", "x");
    const std::string pointsCommands =
        "!dkp [add] [Anna] [1] [-] [unknown]\n!dkp [add] [Cy] [3] [-] [unknown]\n";
    const std::string endOfField = "which the bot reads as the end of a field.";
    const std::string ping = "which pings the whole channel when the command is posted.";
    const std::string mention = "which the chat turns into a mention or a link when the command is posted.";
    struct Case {
        const char* name;
        std::string xml;
        std::string commands;
        // Left empty to mark a case that must end in an error instead of a warning.
        std::string warning;
    };
    // Unlike control characters, these texts cost only the entry that holds them. The whole entry
    // goes: with values 1 and 2 for Bo and [Bo, the harmless Bo gets no command either. The search
    // looks at text whose references are already replaced, so &lt;@1234&gt; is found as <@ and
    // quoted that way. The warning names one mark even if there are more, as with ']' in the first
    // case, where '[' follows it.
    const Case cases[] = {
        {"a closing bracket in a player",
         dkpHistory(before + historyEntry("Anna] [9999] [-] [x]", "5", "x") + after), pointsCommands,
         "historyentry 2 skipped: the 'playerstring' name 'Anna] [9999] [-] [x]' holds ']', " + endOfField},
        {"an opening bracket in a player with values of their own",
         dkpHistory(before + historyEntry("Bo,[Bo", "1,2", "x") + after), pointsCommands,
         "historyentry 2 skipped: the 'playerstring' name '[Bo' holds '[', which the bot reads as the start "
         "of a field."},
        {"everyone", dkpHistory(before + historyEntry("Bo,@everyone", "2", "x") + after), pointsCommands,
         "historyentry 2 skipped: the 'playerstring' name '@everyone' holds '@everyone', " + ping},
        {"here", dkpHistory(before + historyEntry("hi @here", "2", "x") + after), pointsCommands,
         "historyentry 2 skipped: the 'playerstring' name 'hi @here' holds '@here', " + ping},
        {"a user mention written as references",
         dkpHistory(before + historyEntry("&lt;@1234&gt;", "2", "x") + after), pointsCommands,
         "historyentry 2 skipped: the 'playerstring' name '<@1234>' holds '<@', " + mention},
        {"a bracket in an item name",
         lootHistory(lootEntry("Anna", "Sword", "1", "1") + lootEntry("Bo", "Sword] [1", "2", "2") +
                     lootEntry("Cy", "Axe", "3", "3")),
         "!dkp [add] [Anna] [1] [1] [Sword]\n!dkp [add] [Cy] [3] [3] [Axe]\n",
         "lootentry 2 skipped: the 'itemname' text 'Sword] [1' holds ']', " + endOfField},
        {"a channel link as the player", lootHistory(lootEntry("&lt;#general&gt;", "Sword", "1", "1")), "",
         "lootentry 1 skipped: the 'player' text '<#general>' holds '<#', " + mention},
        {"an emoji in an item name", lootHistory(lootEntry("Bo", "Eye &lt;:fire:12&gt;", "1", "1")), "",
         "lootentry 1 skipped: the 'itemname' text 'Eye <:fire:12>' holds '<:', " + mention},
        {"a control character beside a bracket is an error",
         lootHistory(lootEntry("Bo", "[&#x1b;]", "1", "1")), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For an item name with both a bracket and a control character the error wins over the
        // skip, so the control character cannot hide behind a mere warning.
        if (c.warning.empty()) {
            expectError<std::logic_error>([&] { convert(c.xml); },
                                          "lootentry 1: the text from 'itemname' holds a control character "
                                          "(such as a line break), which "
                                          "would break the bot command.");
            continue;
        }
        const auto result = convert(c.xml);
        EXPECT_EQ(core::data::joinCommands(result.entries), c.commands);
        EXPECT_EQ(result.warnings, std::vector<std::string>{c.warning});
    }
}

TEST_F(HistoryParserTest, ATranslatedNameTheBotWouldMisreadSkipsItsEntry) {
    // The name Bo is harmless in the export, and the bracket comes from the table. The second
    // entry is skipped for it, including the 2 points for Anna, while the first still shows that
    // Anna is translated.
    _names = core::testing::namesTableOf({{"bo]", "Bo"}, {"anna.k", "Anna"}});
    const auto result =
        convert(dkpHistory(historyEntry("Anna", "1", "x") + historyEntry("Anna,Bo", "2", "x")));
    EXPECT_EQ(core::data::joinCommands(result.entries), "!dkp [add] [anna.k] [1] [-] [unknown]\n");
    EXPECT_EQ(result.warnings, std::vector<std::string>{
                                   "historyentry 2 skipped: the 'playerstring' name 'bo]' holds ']', which "
                                   "the bot reads as the end of a field."});
}

// Close to the refused texts but not equal to them: @Everyone differs in its capital letter, x@her
// is one letter short of @here, and an @ alone is no mark. A < counts only together with the
// character after it, so a<b and <3 pass where <@, <# and <: do not.
TEST_F(HistoryParserTest, LookAlikesOfMisreadTextsPass) {
    // The reason's text never reaches the command: only its kind does.
    EXPECT_EQ(commandsOf(dkpHistory(historyEntry("Anna@home,a&lt;b,@Everyone,x@her", "1", "[Raid] @here"))),
              "!dkp [add] [Anna@home,a<b,@Everyone,x@her] [1] [-] [unknown]\n");
    EXPECT_EQ(commandsOf(lootHistory(lootEntry("Bo", "Eye &lt;3 (2)", "1", "1"))),
              "!dkp [add] [Bo] [1] [1] [Eye <3 (2)]\n");
}

TEST_F(HistoryParserTest, WarningsShowControlCharactersEscaped) {
    const auto result = convert(dkpHistory(historyEntry("A&#27;]0;pwned&#7;,B&#x2028;", "1,2,3", "x")));
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"historyentry 1 skipped: its dkp '1,2,3' holds 3 values "
                                        "for the 2 players of playerstring "
                                        "'A\\x1b]0;pwned\\x07,B\\u2028'."}));
}

// The warning is about the table and the history, not about an entry: no entry is skipped.
TEST_F(HistoryParserTest, ATableThatTranslatesNoPlayerIsWarnedAbout) {
    // Gives the 3 of the expected message: Anna, Bo and Bo again. Repeated names count each time,
    // and the empty name after the last comma does not count.
    const std::string points = dkpHistory(historyEntry("Anna,Bo,", "1", "x") + historyEntry("Bo", "2", "x"));
    const std::string loot = lootHistory(lootEntry("Anna", "Sword", "1", "1"));
    const std::string warning =
        "Not one of the 3 player names in the export is an in-game name of the names table (2 rows), so "
        "every "
        "player keeps the name the export gives.";
    // Without a table there is nothing that could have matched, so the same history gives no
    // warning.
    EXPECT_TRUE(convert(points).historyWarnings.empty());

    // The second texts are what players are looked up by, and neither equals a name in the export:
    // bo differs from Bo in its capital letter, and the lookup respects case.
    _names = core::testing::namesTableOf({{"Annathil", "anna.k"}, {"Bodrak", "bo"}});
    EXPECT_EQ(convert(points).historyWarnings, std::vector<std::string>{warning});
    // The message belongs to historyWarnings alone, and both entries still give their records with
    // the names unchanged.
    EXPECT_TRUE(convert(points).warnings.empty());
    EXPECT_EQ(convert(points).entries.size(), 2U);
    EXPECT_EQ(convert(loot).historyWarnings,
              std::vector<std::string>{
                  "Not one of the 1 player names in the export is an in-game name of the names "
                  "table (2 rows), so every player keeps the name the export gives."});
    // A history without players has no name that failed to match, so the table is not blamed.
    EXPECT_TRUE(convert(dkpHistory("")).historyWarnings.empty());

    // One matching name is enough to silence the warning: Bo is found, and Anna, who has no row,
    // is not reported.
    _names = core::testing::namesTableOf({{"bo", "Bo"}});
    EXPECT_TRUE(convert(points).historyWarnings.empty());
}

}  // namespace
