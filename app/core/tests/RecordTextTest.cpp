/*
 * Checks the texts that records turn into: the names of reasons, joined lists of names, and the
 * command and description of three kinds of entry. The pieces build on each other: a points
 * entry's command holds the joined players and the reason's text, and the list functions put the
 * texts of entries one after another. Expected strings are compared in full, so a changed space,
 * bracket or line break in the output fails a test.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/DataEntry.h"
#include "app/core/EntryTexts.h"
#include "app/core/JoinTexts.h"
#include "app/core/ReasonKind.h"

namespace data = vemra::tallymark::tallymarker::data;

namespace {

TEST(ReasonKindTest, TextsAndOutOfRangeValues) {
    EXPECT_EQ(data::reasonKindText(data::ReasonKind::dkpAdjust), "DKP Adjust");
    EXPECT_EQ(data::reasonKindText(data::ReasonKind::onTimeBonus), "On Time Bonus");
    EXPECT_EQ(data::reasonKindText(data::ReasonKind::weeklyDecay), "Weekly Decay");
    EXPECT_EQ(data::reasonKindText(data::ReasonKind::otherReason), "unknown");
    // The casts to 7 and -1 try values above and below the named reasons; both must give the
    // fallback text, so a lookup by position needs a check at both ends.
    EXPECT_EQ(data::reasonKindText(static_cast<data::ReasonKind>(7)), "unknown");
    EXPECT_EQ(data::reasonKindText(static_cast<data::ReasonKind>(-1)), "unknown");
}

TEST(ReasonKindTest, FromTextIsExactAndCaseSensitive) {
    struct Case {
        const char* text;
        data::ReasonKind expected;
    };
    // Text that is not an exact match gives otherReason and raises no error. "unknown" lands there
    // too, so the fallback text reads back as the value that wrote it.
    const Case cases[] = {
        {"DKP Adjust", data::ReasonKind::dkpAdjust},        {"On Time Bonus", data::ReasonKind::onTimeBonus},
        {"Weekly Decay", data::ReasonKind::weeklyDecay},    {"", data::ReasonKind::otherReason},
        {"unknown", data::ReasonKind::otherReason},         {"dkp adjust", data::ReasonKind::otherReason},
        {" DKP Adjust", data::ReasonKind::otherReason},     {"Weekly Decay ", data::ReasonKind::otherReason},
        {"Boss Kill Bonus", data::ReasonKind::otherReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(data::reasonKindFromText(c.text), c.expected);
    }
}

TEST(JoinTextsTest, TrimsTrailingSeparatorsAndWhiteSpaceOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        const char* separator;
        const char* expected;
    };
    // The result is as if the texts were joined first and the end trimmed afterwards: "Anna", "",
    // "" with ", " gives "Anna, , ", and the loss of trailing commas and spaces leaves "Anna". An
    // empty name in the middle keeps its place, so "Anna,,Bo" still shows three fields.
    const Case cases[] = {
        {"two names", {"Anna", "Bo"}, ",", "Anna,Bo"},
        {"comma and space", {"Anna", "Bo"}, ", ", "Anna, Bo"},
        {"trailing empty name", {"Anna", ""}, ",", "Anna"},
        {"middle empty name", {"Anna", "", "Bo"}, ",", "Anna,,Bo"},
        {"middle empty name, spaced", {"Anna", "", "Bo"}, ", ", "Anna, , Bo"},
        {"trailing spaces of the last name", {"Anna", "Bo  "}, ",", "Anna,Bo"},
        {"all empty", {"", ""}, ",", ""},
        {"no items", {}, ",", ""},
        {"trailing comma inside the last name", {"Anna", "Bo,,"}, ",", "Anna,Bo"},
        {"trailing line break", {"Anna\r\n"}, ",", "Anna"},
        {"trailing tab, vertical tab and form feed", {"Anna", "Bo\t\v\f"}, ",", "Anna,Bo"},
        {"a trailing control character that is not white space is kept",
         {"Anna", "Bo\x1f"},
         ",",
         "Anna,Bo\x1f"},
        {"leading white space kept", {" Anna", "Bo"}, ",", " Anna,Bo"},
        {"several trailing empty names, spaced", {"Anna", "", ""}, ", ", "Anna"},
        {"empty separator trims white space", {"Anna ", "Bo "}, "", "Anna Bo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(data::joinTexts(c.items, c.separator), c.expected);
        // The same join written through fmt must agree with the returned string; the brackets show
        // that trimming stays within the joined text and leaves alone what the format string puts
        // around it.
        EXPECT_EQ(fmt::format("[{}]", data::JoinedTexts{c.items, c.separator}),
                  std::string("[") + c.expected + "]");
    }
}

TEST(DkpEntryTest, CommandAndDescription) {
    struct Case {
        const char* name;
        std::int16_t value;
        std::vector<std::string> players;
        data::ReasonKind reason;
        const char* command;
        const char* description;
    };
    // The command joins players with "," and the description with ", ", so the middle empty name
    // appears as "Anna,,Bo" in one and "Anna, , Bo" in the other. The "-" stands in the bracket
    // where a loot command has the item id. The rows reach both ends of the 16-bit value.
    const Case cases[] = {
        {"example",
         -25,
         {"Anna", "Bo"},
         data::ReasonKind::onTimeBonus,
         "!dkp [add] [Anna,Bo] [-25] [-] [On Time Bonus]\n",
         "Dkp entry:\nplayers - Anna, Bo\nvalue - -25\nreason - On Time Bonus\n"},
        {"zero",
         0,
         {"Anna"},
         data::ReasonKind::dkpAdjust,
         "!dkp [add] [Anna] [0] [-] [DKP Adjust]\n",
         "Dkp entry:\nplayers - Anna\nvalue - 0\nreason - DKP Adjust\n"},
        {"smallest",
         -32768,
         {"Anna"},
         data::ReasonKind::weeklyDecay,
         "!dkp [add] [Anna] [-32768] [-] [Weekly Decay]\n",
         "Dkp entry:\nplayers - Anna\nvalue - -32768\nreason - Weekly Decay\n"},
        {"largest, other reason",
         32767,
         {"Anna"},
         data::ReasonKind::otherReason,
         "!dkp [add] [Anna] [32767] [-] [unknown]\n",
         "Dkp entry:\nplayers - Anna\nvalue - 32767\nreason - unknown\n"},
        {"middle empty name kept",
         5,
         {"Anna", "", "Bo"},
         data::ReasonKind::dkpAdjust,
         "!dkp [add] [Anna,,Bo] [5] [-] [DKP Adjust]\n",
         "Dkp entry:\nplayers - Anna, , Bo\nvalue - 5\nreason - DKP Adjust\n"},
        {"trailing empty name dropped",
         5,
         {"Anna", "Bo", ""},
         data::ReasonKind::dkpAdjust,
         "!dkp [add] [Anna,Bo] [5] [-] [DKP Adjust]\n",
         "Dkp entry:\nplayers - Anna, Bo\nvalue - 5\nreason - DKP Adjust\n"},
        {"all names empty",
         5,
         {"", ""},
         data::ReasonKind::dkpAdjust,
         "!dkp [add] [] [5] [-] [DKP Adjust]\n",
         "Dkp entry:\nplayers - \nvalue - 5\nreason - DKP Adjust\n"},
        {"non-ASCII names pass through",
         1,
         {"Zoë", "Ærwen", "Зоряна"},
         data::ReasonKind::onTimeBonus,
         "!dkp [add] [Zoë,Ærwen,Зоряна] [1] [-] [On Time Bonus]\n",
         "Dkp entry:\nplayers - Zoë, Ærwen, Зоряна\nvalue - 1\nreason - On Time Bonus\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const data::DkpEntry entry(c.value, c.players, c.reason);
        EXPECT_EQ(entry.command(), c.command);
        EXPECT_EQ(entry.description(), c.description);
    }
}

TEST(LootEntryTest, CommandAndDescriptionWriteFieldsUnchanged) {
    // The item name holds a comma and brackets, the very characters that structure a command, and
    // they are written without escaping. The id is the largest 32-bit unsigned value, which a
    // signed conversion would print as -1.
    const data::LootEntry entry("Zoë", "Lok'delar, Stave [of] the Keepers", 4294967295U, "Molten Core",
                                "Ragnaros", 1700000000, -15);
    EXPECT_EQ(entry.command(), "!dkp [add] [Zoë] [-15] [4294967295] [Lok'delar, Stave [of] the Keepers]\n");
    EXPECT_EQ(
        entry.description(),
        "Loot entry:\nplayer - Zoë\ncost - -15\nitem id - 4294967295\nitem name - Lok'delar, Stave [of] the "
        "Keepers\n");
    // Zone, boss and timestamp appear in neither text, so the accessors are what shows that the
    // constructor stored them.
    EXPECT_EQ(entry.zone(), "Molten Core");
    EXPECT_EQ(entry.boss(), "Ragnaros");
    EXPECT_EQ(entry.timestamp(), 1700000000U);
}

TEST(NameTranslationEntryTest, NoCommandAndADescription) {
    const data::NameTranslationEntry entry("anna.k", "Anna");
    // An empty command lets a translation sit in a list with other entries without adding a line
    // to the joined commands.
    EXPECT_EQ(entry.command(), "");
    EXPECT_EQ(entry.description(), "Name translation entry:\nDiscord name - anna.k\nIn-game name - Anna\n");
}

TEST(EntryTextsTest, JoinsInListOrderWithNothingBetween) {
    data::EntryList entries;
    entries.push_back(
        std::make_unique<data::DkpEntry>(10, std::vector<std::string>{"Anna"}, data::ReasonKind::dkpAdjust));
    entries.push_back(std::make_unique<data::NameTranslationEntry>("anna.k", "Anna"));
    entries.push_back(std::make_unique<data::LootEntry>("Bo", "Sword", 7, "", "", 0, 3));

    // Three entries give two command lines, because the translation contributes nothing. Each
    // non-empty text brings its own line break; a join that added one would leave blank lines.
    EXPECT_EQ(data::joinCommands(entries),
              "!dkp [add] [Anna] [10] [-] [DKP Adjust]\n!dkp [add] [Bo] [3] [7] [Sword]\n");
    EXPECT_EQ(data::joinDescriptions(entries),
              "Dkp entry:\nplayers - Anna\nvalue - 10\nreason - DKP Adjust\n"
              "Name translation entry:\nDiscord name - anna.k\nIn-game name - Anna\n"
              "Loot entry:\nplayer - Bo\ncost - 3\nitem id - 7\nitem name - Sword\n");
    // An empty list gives an empty string, not a line break.
    EXPECT_EQ(data::joinCommands({}), "");
    EXPECT_EQ(data::joinDescriptions({}), "");
}

}  // namespace
