/*
 * Checks that the identity of an imported record follows from the entry's kind and the texts of
 * its fields, and that it stays put when field order, layout, names table or parser settings
 * change. Short exports go through XmlParserRegistry, and the identities of the resulting records
 * are compared in result order. One test drives EntryIdentityBuilder directly, so that the kind
 * can vary while the element stays the same. The remaining tests cover the occurrence number that
 * separates equal entries, one pinned identity, and the text form with its reader.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "app/core/EntryIdentity.h"
#include "app/core/SentEntries.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"

namespace core = vemra::tallymark::tallymarker;
namespace data = core::data;
namespace parsers = core::parsers;

namespace {

// Collects one identity per record in the order of the parse result. Warnings are dropped, so an
// entry that gave no record shows only as a shorter vector; tests that index into the result
// therefore check its size first. The registry receives the address of names, which stays valid
// because even a default argument lives until the calling expression ends.
std::vector<data::EntryIdentity> identitiesOf(
    const std::string& xml, const parsers::NamesTableHolder& names = nullptr,
    std::size_t pieceSize = parsers::XmlParserRegistry::kDefaultPieceSize) {
    const parsers::ParseResult result =
        parsers::XmlParserRegistry(&names, pieceSize).parseText(xml, parsers::ImportSource::file("test.xml"));
    std::vector<data::EntryIdentity> identities;
    for (const auto& entry : result.entries) {
        identities.push_back(entry->identity());
    }
    return identities;
}

// The &amp; is here so that a case can swap it for another spelling of the same character. The
// zone is split over two literals, which the compiler joins, so a search for "Molten Core" finds
// it.
const std::string kLoot =
    "<lootentry><player>Zoë</player><itemname>Eye &amp; Flame</itemname><itemnumber>17204</itemnumber>"
    "<zone>Molten "
    "Core</zone><boss>Ragnaros</boss><timestamp>1700003700</timestamp><cost>250</cost></lootentry>";
// The digits 1700000000 occur twice, first in the timestamp and then in the index. A replacement
// of the bare digits reaches the timestamp; one that starts with "Anna-" reaches the index.
const std::string kPoints =
    "<historyentry><playerstring>Anna,Bo</playerstring><dkp>10</dkp><timestamp>1700000000</timestamp>"
    "<reason>On Time Bonus</reason><zone>Molten Core</zone><index>Anna-1700000000</index></historyentry>";

// Changes the first occurrence in a copy of the text, so the shared constants stay intact. The
// fragment has to occur: otherwise find gives npos and std::string::replace throws
// std::out_of_range, which fails the test instead of comparing two equal entries.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(EntryIdentityTest, TheKindAndEveryFieldTextMakeTheIdentity) {
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        // Whether the two entries must have equal identities. A reordered field or other white
        // space between fields keeps the identity, while white space inside a field or an added
        // field changes it, even when the added boss field is empty.
        bool same;
    };
    const Case cases[] = {
        {"loot fields in another order", kLoot,
         replaced(replaced(kLoot, "<player>Zoë</player>", ""), "<cost>250</cost>",
                  "<cost>250</cost><player>Zoë</player>"),
         true},
        {"points fields in another order", kPoints,
         replaced(replaced(kPoints, "<dkp>10</dkp>", ""), "<index>", "<dkp>10</dkp><index>"), true},
        {"a changed loot timestamp", kLoot, replaced(kLoot, "1700003700", "1700003701"), false},
        {"a changed points timestamp, which no command shows", kPoints,
         replaced(kPoints, "1700000000<", "1700000001<"), false},
        {"a changed zone", kLoot, replaced(kLoot, "Molten Core", "Onyxia's Lair"), false},
        {"a changed points index", kPoints, replaced(kPoints, "Anna-1700000000", "Bo-1700000000"), false},
        {"a field added", kPoints, replaced(kPoints, "</historyentry>", "<boss></boss></historyentry>"),
         false},
        {"white space in a field", kLoot, replaced(kLoot, "<boss>Ragnaros", "<boss> Ragnaros"), false},
        {"a field's text moved to another field", kLoot,
         replaced(replaced(kLoot, "<zone>Molten Core", "<zone>Molten"), "<boss>Ragnaros",
                  "<boss>CoreRagnaros"),
         false},
        {"an entity and the character reference for the same character", kLoot,
         replaced(kLoot, "&amp;", "&#38;"), true},
        {"white space between the fields", kLoot, replaced(kLoot, "<cost>", "\n\t\t<cost>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root element is chosen from the first text and used for both, so the two entries of
        // a case have to be of the same kind.
        const bool loot = c.first.starts_with("<lootentry>");
        const auto wrap = [&](const std::string& entry) {
            return loot ? core::testing::lootHistory(entry) : core::testing::dkpHistory(entry);
        };
        const auto first = identitiesOf(wrap(c.first));
        const auto second = identitiesOf(wrap(c.second));
        ASSERT_EQ(first.size(), 1U);
        ASSERT_EQ(second.size(), 1U);
        EXPECT_EQ(first[0] == second[0], c.same);
        // Rules out a default identity for the first entry. Without this, a parser that never
        // filled in identities would still pass the cases that expect equality.
        EXPECT_NE(first[0], data::EntryIdentity{});
    }
}

TEST(EntryIdentityTest, TheKindIsPartOfTheIdentity) {
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<entry><player>Anna</player><cost>5</cost></entry>"), tinyxml2::XML_SUCCESS);
    data::EntryIdentityBuilder builder;
    // The kind is passed apart from the element, which is named neither lootentry nor
    // historyentry, so the kind argument is all that differs between the builds.
    builder.startEntry("lootentry", *document.RootElement());
    const data::EntryIdentity loot = builder.nextRecord();
    builder.startEntry("historyentry", *document.RootElement());
    const data::EntryIdentity points = builder.nextRecord();
    // Going back to the first kind shows that startEntry leaves nothing behind from the points
    // entry built in between.
    builder.startEntry("lootentry", *document.RootElement());
    EXPECT_EQ(builder.nextRecord(), loot);
    EXPECT_NE(loot, points);
}

TEST(EntryIdentityTest, EqualEntriesShareAnIdentityAndCountAsTwo) {
    // Differs from kPoints in the dkp value alone and stands between its two copies, so the copies
    // are not neighbours.
    const std::string other = replaced(kPoints, "<dkp>10</dkp>", "<dkp>11</dkp>");
    const auto identities = identitiesOf(core::testing::dkpHistory(kPoints + other + kPoints));
    ASSERT_EQ(identities.size(), 3U);
    EXPECT_EQ(identities[0], identities[2]);
    EXPECT_NE(identities[0], identities[1]);

    const parsers::NamesTableHolder names = nullptr;
    const parsers::ParseResult result = parsers::XmlParserRegistry(&names).parseText(
        core::testing::dkpHistory(kPoints + other + kPoints), parsers::ImportSource::file("t.xml"));
    // The occurrence counts from 1 for each identity separately. For the order A, B, A the keys
    // get 1, 1 and 2: the B in between neither restarts the count of A nor shares it.
    const std::vector<data::SentKey> keys = data::sentKeysOf(result.entries);
    ASSERT_EQ(keys.size(), 3U);
    EXPECT_EQ(keys[0].occurrence, 1U);
    EXPECT_EQ(keys[1].occurrence, 1U);
    EXPECT_EQ(keys[2].occurrence, 2U);
}

// Players with values of their own give several records from one entry; each is an entry
// of the memory of its own.
TEST(EntryIdentityTest, TheRecordsOfOneEntryDiffer) {
    // Anna and Cy share the value 5 and Bo has 7, so three players give two records, which must
    // not be taken for the same one.
    const auto identities = identitiesOf(
        core::testing::dkpHistory(core::testing::historyEntry("Anna,Bo,Cy", "5,7,5", "DKP Adjust")));
    ASSERT_EQ(identities.size(), 2U);
    EXPECT_NE(identities[0], identities[1]);
}

TEST(EntryIdentityTest, NeitherTheNamesTableNorTheWayOfParsingChangesIt) {
    const std::string xml = core::testing::dkpHistory(kPoints + core::testing::historyEntry("Cy", "3", "x"));
    const auto plain = identitiesOf(xml);
    // The table changes the name that Anna gets in a command, but the identity has to come from
    // the text of the export. If it did not, editing the table would make known entries look new.
    EXPECT_EQ(identitiesOf(xml, core::testing::namesTableOf({{"anna.k", "Anna"}})), plain);
    EXPECT_EQ(identitiesOf(xml, nullptr, 16), plain);
    // A declaration sends the export to the whole-document conversion.
    EXPECT_EQ(identitiesOf("<?xml version=\"1.0\"?>" + xml), plain);
}

// Memory files written earlier must keep meaning the same entries: the identity of a fixed
// entry is fixed.
TEST(EntryIdentityTest, AFixedEntryHasAFixedIdentity) {
    // The expected text belongs to kLoot exactly as it stands. Changing a field of kLoot makes
    // this test fail although the calculation of identities is untouched.
    const auto identities = identitiesOf(core::testing::lootHistory(kLoot));
    ASSERT_EQ(identities.size(), 1U);
    EXPECT_EQ(data::identityText(identities[0]), "6812764d1f46d77882901ad0eb64bd70");
}

TEST(EntryIdentityTest, TextFormRoundTrips) {
    // The first number gives the first 16 digits and the second the last 16. The leading 0 of the
    // first must be kept, or the text would be one digit short.
    const data::EntryIdentity identity{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
    EXPECT_EQ(data::identityText(identity), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(data::identityFromText("0123456789abcdeffedcba9876543210"), identity);
    // Reading is strict: 31 or 33 digits, capital hexadecimal letters and the letter g each give
    // no identity rather than a partial one.
    for (const char* bad : {"", "0123456789abcdeffedcba987654321", "0123456789abcdeffedcba98765432100",
                            "0123456789ABCDEFfedcba9876543210", "0123456789abcdegfedcba9876543210"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(data::identityFromText(bad).has_value());
    }
}

}  // namespace
