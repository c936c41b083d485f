/*
 * Checks that an export converts to the same result whichever way it goes through the registry: as
 * records joined into commands, or straight to command text, and cut into pieces of different
 * sizes. Each run is reduced to one comparable outcome of commands, warnings and error, and
 * compared with a run whose piece size no text can reach. Agreement alone does not prove the
 * output right, so other tests compare with golden files and written-out outcomes. The registry's
 * counter shows which exports were converted as one whole document.
 */
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/CsvParserRegistry.h"
#include "app/core/EntryTexts.h"
#include "app/core/NameTranslationParser.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"

namespace core = vemra::tallymark::tallymarker;
using core::testing::dkpHistory;
using core::testing::historyEntry;
using core::testing::lootEntry;
using core::testing::lootHistory;
using core::testing::readFileBytes;
using core::testing::sourcePath;

namespace {

// Everything a conversion tells its caller: the commands and warnings (those about the history
// as a whole last), or the error.
struct Outcome {
    // A conversion that throws leaves commands and warnings empty and fills the two error texts;
    // one that succeeds leaves the error texts empty.
    std::string commands;
    std::vector<std::string> warnings;
    std::string errorType;
    std::string errorText;

    // Compares all four members, so the order of the warnings counts as well as their text.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows readable text
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "commands:\n" << outcome.commands << "warnings:";
    for (const std::string& warning : outcome.warnings) {
        out << "\n  " << warning;
    }
    return out << "\nerror: " << outcome.errorType << ": " << outcome.errorText;
}

// The order of the handlers matters: invalid_argument and out_of_range derive from logic_error and
// would be reported under that name if it came first. A handler replaces the whole outcome, so
// commands collected before the throw are dropped. Exceptions of other types pass through and fail
// the test.
template <typename Convert>
Outcome outcomeOf(Convert&& convert) {
    Outcome outcome;
    try {
        convert(outcome);
    } catch (const std::invalid_argument& error) {
        outcome = {{}, {}, "invalid_argument", error.what()};
    } catch (const std::out_of_range& error) {
        outcome = {{}, {}, "out_of_range", error.what()};
    } catch (const std::logic_error& error) {
        outcome = {{}, {}, "logic_error", error.what()};
    }
    return outcome;
}

// Takes the way through records: parses into entries first and joins their commands afterwards.
Outcome throughRecords(const core::parsers::XmlParserRegistry& registry, const std::string& xml) {
    return outcomeOf([&](Outcome& outcome) {
        auto result = registry.parseText(xml, core::parsers::ImportSource::file("export.xml"));
        outcome.commands = core::data::joinCommands(result.entries);
        outcome.warnings = std::move(result.warnings);
        // Warnings about the history as a whole go after those about entries, here and in
        // throughText, since the comparison depends on order.
        outcome.warnings.insert(outcome.warnings.end(), result.historyWarnings.begin(),
                                result.historyWarnings.end());
    });
}

// Takes the direct way, in which the registry returns finished command text and no entries are
// seen here.
Outcome throughText(const core::parsers::XmlParserRegistry& registry, const std::string& xml) {
    return outcomeOf([&](Outcome& outcome) {
        auto result = registry.convertTextToCommands(xml, core::parsers::ImportSource::file("export.xml"));
        outcome.commands = std::move(result.commands);
        outcome.warnings = std::move(result.warnings);
        outcome.warnings.insert(outcome.warnings.end(), result.historyWarnings.begin(),
                                result.historyWarnings.end());
    });
}

// Every fixture kind: plain entries, warnings, and each error the conversion can raise.
std::vector<std::string> exports() {
    // The ë takes two bytes in UTF-8, so sizes in bytes and in letters differ for this entry.
    const std::string good = historyEntry("Anna,Bo,Zoë", "10", "On Time Bonus");
    const std::string loot = lootEntry("Bo", "Band &amp; Ring", "17063", "120");
    // The loot id 18446744073709551616 is 2 to the power of 64, one more than an unsigned 64-bit
    // integer can hold. The NUL byte is added through std::string(1, '\0') because a plain literal
    // would end there when turned into a string. Other texts put a byte order mark, a declaration,
    // a second root or a comment around otherwise good entries.
    return {
        dkpHistory(good + historyEntry("Anna,Bo,Cy", "10,20,10", "DKP Adjust") + good),
        dkpHistory(good + "<!-- c --> stray <x/>" +
                   historyEntry("Anna,Bo,Cid,", "-5,-3,-12,-10%", "Weekly Decay")),
        dkpHistory(good + historyEntry("Anna,Bo", "1,2,3", "x") + historyEntry(",", "5", "x") + good),
        dkpHistory(good + historyEntry("Anna<!--x-->,<![CDATA[Bo]]>", "1<!---->0", "x") + good),
        dkpHistory(good + historyEntry("Anna", "many", "x")),
        dkpHistory(good + historyEntry("Anna", "40000", "x")),
        dkpHistory(good + "<historyentry><dkp>1</dkp></historyentry>"),
        dkpHistory(good + historyEntry("Anna&#10;!dkp", "1", "x")),
        dkpHistory(good + historyEntry("Anna<b/>", "1", "x")),
        dkpHistory(good + historyEntry("Anna&#0;", "1", "x")),
        dkpHistory(""),
        "\r\n" + dkpHistory(good) + "\r\n\t \r\n",
        lootHistory(loot + "<!-- c -->" + loot + lootEntry("Anna", "Sword", "x", "1")),
        lootHistory(loot + loot + lootEntry("Anna", "Sword", "1", "1", "18446744073709551616")),
        lootHistory(loot + loot),
        "<?xml version=\"1.0\"?>" + dkpHistory(good + good),
        "\xEF\xBB\xBF" + lootHistory(loot + loot),
        dkpHistory(good) + lootHistory(loot),
        dkpHistory(good + "</dkphistory><dkphistory>" + good),
        dkpHistory(good + good) + "<!-- after -->",
        std::string("<dkphistory>") + good + std::string(1, '\0') + good + "</dkphistory>",
        "<raids>" + good + "</raids>",
        dkpHistory(good + "<historyentry>" + good),
        "",
    };
}

class SinkEquivalenceTest : public ::testing::Test {
protected:
    // The reference is made with the largest possible piece size, so its text is not cut for size.
    // Four smaller sizes then go both ways, eight comparisons for each export. A size of 1 is
    // below the length of an entry, which makes cuts as frequent as they can be.
    void expectTheSameEverywhere(const std::string& xml) {
        const Outcome reference = throughRecords(
            core::parsers::XmlParserRegistry(&_names, std::numeric_limits<std::size_t>::max()), xml);
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{40}, std::size_t{200},
                                            core::parsers::XmlParserRegistry::kDefaultPieceSize}) {
            SCOPED_TRACE(::testing::Message() << "pieces of " << pieceSize);
            const core::parsers::XmlParserRegistry registry(&_names, pieceSize);
            EXPECT_EQ(throughRecords(registry, xml), reference);
            EXPECT_EQ(throughText(registry, xml), reference);
        }
    }

    // Registries and parsers get the address of this holder, so a test fills or resets it first
    // and then builds the registries that use it.
    core::parsers::NamesTableHolder _names;
};

TEST_F(SinkEquivalenceTest, BothSinksAndEveryPieceSizeGiveTheSameOutcome) {
    for (const bool withNames : {false, true}) {
        SCOPED_TRACE(withNames ? "with names" : "without names");
        // Clears the table at the start of both rounds, so the first runs without names and the
        // second holds just the names parsed here.
        _names.reset();
        if (withNames) {
            // A hex escape runs on for as long as hex digits follow; the comma ends \x0b here, so
            // the name is "bo" and one control character.
            core::parsers::NameTranslationParser(&_names).parse("anna.k,Anna\nzoe,Zoë\nbo\x0b,Bo\n");
        }
        for (const std::string& xml : exports()) {
            SCOPED_TRACE(xml);
            expectTheSameEverywhere(xml);
        }
    }
}

TEST_F(SinkEquivalenceTest, GoldenFilesThroughBothSinks) {
    const std::string names = sourcePath("data/samples/names.csv").string();
    // The names are loaded before the loop, so both samples are converted with the same table.
    core::parsers::CsvParserRegistry(&_names).parse(readFileBytes(names),
                                                    core::parsers::ImportSource::file(names),
                                                    core::parsers::CsvType::namesTranslation);
    for (const char* sample : {"dkp-history", "loot-history"}) {
        SCOPED_TRACE(sample);
        const std::string prefix = sourcePath(std::string("data/samples/") + sample).string();
        const std::string xml = readFileBytes(prefix + ".xml");
        expectTheSameEverywhere(xml);
        const core::parsers::XmlParserRegistry registry(&_names, 64);
        // This compares with a stored file byte for byte, so a mistake shared by both ways, which
        // the comparison above cannot see, still fails here.
        EXPECT_EQ(
            registry.convertTextToCommands(xml, core::parsers::ImportSource::file(prefix + ".xml")).commands,
            readFileBytes(prefix + ".clipboard"));
    }
}

// The whole-document conversion gives the same output, only slower and in more memory, so
// the registry's count is what shows that a plain export went piece by piece.
TEST_F(SinkEquivalenceTest, PlainExportsGoPieceByPieceAndOnlyTheRestAsOneDocument) {
    const std::string good = historyEntry("Anna,Bo", "10", "On Time Bonus");
    const std::string loot = lootEntry("Bo", "Band &amp; Ring", "17063", "120");
    struct Case {
        const char* name;
        std::string xml;
        std::size_t wholeDocumentConversions;
    };
    // The last three cases cannot be finished piece by piece. An entry in error is among them: the
    // count of 1 shows that the export is converted again as a whole before the error is reported.
    const Case cases[] = {
        {"points", dkpHistory(good + good + good), 0},
        {"loot", lootHistory(loot + loot), 0},
        {"no entries", dkpHistory(""), 0},
        {"white space after the root", dkpHistory(good) + "\r\n\t \r\n", 0},
        {"the points sample", readFileBytes(sourcePath("data/samples/dkp-history.xml").string()), 0},
        {"the loot sample", readFileBytes(sourcePath("data/samples/loot-history.xml").string()), 0},
        {"a declaration before the root", "<?xml version=\"1.0\"?>" + dkpHistory(good), 1},
        {"an entry in error", dkpHistory(good + historyEntry("Anna", "many", "x")), 1},
        {"two roots", dkpHistory(good) + lootHistory(loot), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::parsers::XmlParserRegistry registry(&_names, 64);
        // The outcome is ignored, as only the counter matters. An error ends inside outcomeOf, so
        // the case goes on to the second way.
        throughRecords(registry, c.xml);
        EXPECT_EQ(registry.wholeDocumentConversions(), c.wholeDocumentConversions);
        throughText(registry, c.xml);
        // The counter belongs to one registry and adds up over calls: an export with a declaration
        // gives 1 after the first way and 2 after the second. This is why each case builds a new
        // registry.
        EXPECT_EQ(registry.wholeDocumentConversions(), 2 * c.wholeDocumentConversions);
    }
}

// A piece is cut after an entry's closing tag; where that text stands inside something else
// the piece does not parse, and the whole export is converted as one document.
TEST_F(SinkEquivalenceTest, CutsInsideOtherMarkupFallBackToTheWholeDocument) {
    const std::string entry = historyEntry("Anna", "1", "DKP Adjust");
    const std::string command = "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n";
    struct Case {
        const char* name;
        std::string xml;
        Outcome expected;
    };
    // In the fourth case the entry inside wrap gives no command, so two commands are expected from
    // three full entries. In the fifth, the closing tag inside CDATA is plain text and becomes
    // part of the player's name. The last export is broken as a whole too, so falling back gives
    // its error instead of commands.
    const Case cases[] = {
        {"inside a comment",
         dkpHistory(entry + "<!-- </historyentry> -->" + entry),
         {command + command, {}, {}, {}}},
        {"inside CDATA",
         dkpHistory(entry + "<![CDATA[</historyentry>]]>" + entry),
         {command + command, {}, {}, {}}},
        {"inside an attribute",
         dkpHistory(entry + "<note text=\"</historyentry>\"/>" + entry),
         {command + command, {}, {}, {}}},
        {"inside an unclosed element",
         dkpHistory(entry + "<wrap><historyentry></historyentry>" + entry + "</wrap>" + entry),
         {command + command, {}, {}, {}}},
        {"inside a field",
         dkpHistory("<historyentry><playerstring>Anna<![CDATA[</historyentry>]]></playerstring>"
                    "<dkp>1</dkp><reason>x</reason></historyentry>" +
                    entry),
         {"!dkp [add] [Anna</historyentry>] [1] [-] [unknown]\n" + command, {}, {}, {}}},
        {"an element left open across the cut",
         dkpHistory(entry + "<historyentry><playerstring>Bo</playerstring>" + entry),
         {{},
          {},
          "logic_error",
          "The file 'export.xml' is not well-formed XML: a closing tag that does not match the element it "
          "closes at "
          "line 1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The opening and closing tags of an entry alone take 29 characters, so with its fields an
        // entry is longer than both sizes, and cuts fall at the false closing tags too.
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{30}}) {
            const core::parsers::XmlParserRegistry registry(&_names, pieceSize);
            EXPECT_EQ(throughRecords(registry, c.xml), c.expected);
            EXPECT_EQ(throughText(registry, c.xml), c.expected);
        }
    }
}

// Forty good entries fill many pieces of size 100 before the bad ones come. Numbers must count
// from the start of the export, not of the piece, and a skipped entry keeps its number: the
// mismatch is entry 41 and the points of 40000 are entry 42.
TEST_F(SinkEquivalenceTest, ErrorsNumberEntriesAcrossPieces) {
    std::string entries;
    for (int index = 0; index < 40; ++index) {
        entries += historyEntry("Anna", "1", "x");
    }
    const std::string xml =
        dkpHistory(entries + historyEntry("Anna,Bo", "1,2,3", "x") + historyEntry("Bo", "40000", "x"));
    // The warning about entry 41 is absent here, because an error replaces everything collected
    // before it.
    const Outcome expected{
        {}, {}, "out_of_range", "historyentry 42, element 'dkp' ('40000'): stoi argument out of range"};
    EXPECT_EQ(throughText(core::parsers::XmlParserRegistry(&_names, 100), xml), expected);
    // Without entry 42 the conversion succeeds, and the warning comes through with its number:
    // three values cannot be shared out to two players, so that entry is skipped.
    const std::string warned = dkpHistory(entries + historyEntry("Anna,Bo", "1,2,3", "x"));
    EXPECT_EQ(throughText(core::parsers::XmlParserRegistry(&_names, 100), warned).warnings,
              std::vector<std::string>{
                  "historyentry 41 skipped: its dkp '1,2,3' holds 3 values for the 2 players of "
                  "playerstring 'Anna,Bo'."});
}

}  // namespace
