/*
 * Follows the bytes of an export from the check of their encoding to the finished commands. The
 * first tests take the steps one at a time: finding the first byte that is not UTF-8, reading the
 * encoding from the XML declaration, and decoding single-byte text. The fixture then sends whole
 * exports through XmlParserRegistry, once as records and once as command text, with two piece
 * sizes. A case states either the commands or the error, and all four runs must agree on it.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/EntryTexts.h"
#include "app/core/ExportEncoding.h"
#include "app/core/Utf8.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"

namespace core = vemra::tallymark::tallymarker;
using core::parsers::ExportEncoding;
using core::testing::expectError;
using core::testing::historyEntry;

namespace {

TEST(Utf8ValidityTest, TheFirstByteOutsideAWellFormedSequenceIsFound) {
    // npos stands for a text that is valid throughout.
    constexpr std::size_t kNone = std::string::npos;
    struct Case {
        const char* name;
        std::string text;
        std::size_t bad;
    };
    // The expected offset is where the broken sequence starts, not the byte that breaks it: "abc"
    // followed by E2 82 gives 3, although the text only runs out at 5. F4 8F BF BF is U+10FFFF,
    // the last code point, so it passes, while F4 90 80 80, one further, is refused at 0.
    const Case cases[] = {
        {"empty", "", kNone},
        {"ASCII past a word", "Annathil,Bodrak,Cy", kNone},
        {"every length", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", kNone},
        {"a Latin-1 letter", "Zo\xEB", 2},
        {"a lone continuation byte after a word", "Annathil\x80", 8},
        {"overlong two bytes", "\xC0\xAF", 0},
        {"overlong three bytes", "a\xE0\x9F\xBF", 1},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
        {"a surrogate", "ab\xED\xA0\x80", 2},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead bytes no sequence has", "\xF5\x80\x80\x80", 0},
        {"cut at the end", "abc\xE2\x82", 3},
        {"cut before ASCII", "\xE2\x82z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::parsers::firstInvalidUtf8Byte(c.text), c.bad);
    }
}

TEST(ExportEncodingTest, TheDeclarationNamesTheEncoding) {
    struct Case {
        const char* name;
        const char* xml;
        ExportEncoding encoding;
    };
    // Only the two single-byte encodings are told apart, whatever the case of their names or the
    // kind of quotes. Everything else gives utf8, including Shift_JIS and a declaration that never
    // closes. A byte-order mark outweighs the declaration behind it, and an encoding attribute
    // counts only in the declaration itself.
    const Case cases[] = {
        {"no declaration", "<dkphistory/>", ExportEncoding::utf8},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dkphistory/>", ExportEncoding::utf8},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", ExportEncoding::iso88591},
        {"any case, single quotes, spaces", "\r\n<?xml version='1.0' encoding = 'iso-8859-1' ?>",
         ExportEncoding::iso88591},
        {"Windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", ExportEncoding::windows1252},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", ExportEncoding::utf8},
        {"a byte-order mark says UTF-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
         ExportEncoding::utf8},
        {"only in the root", "<dkphistory encoding=\"ISO-8859-1\"/>", ExportEncoding::utf8},
        {"a processing instruction of another name", "<?xml-stylesheet encoding=\"ISO-8859-1\"?>",
         ExportEncoding::utf8},
        {"unclosed", "<?xml encoding=\"ISO-8859-1", ExportEncoding::utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::parsers::declaredEncoding(c.xml), c.encoding);
    }
}

TEST(ExportEncodingTest, SingleByteEncodingsDecodeToUtf8) {
    // Chosen where the two encodings part: they differ for 0x80 and 0x9F and agree on the rest.
    const std::string bytes = "Zo\xEB \x80\x81\x9F\xA0\xFF";
    // ISO-8859-1 turns each byte into the code point of the same value, so 0x80 becomes U+0080,
    // written C2 80.
    EXPECT_EQ(core::parsers::decodeToUtf8(bytes, ExportEncoding::iso88591),
              "Zo\xC3\xAB \xC2\x80\xC2\x81\xC2\x9F\xC2\xA0\xC3\xBF");
    // Windows-1252 has the euro sign at 0x80 (E2 82 AC) and U+0178 at 0x9F (C5 B8). It assigns no
    // character to 0x81, which is expected to stay U+0081.
    EXPECT_EQ(core::parsers::decodeToUtf8(bytes, ExportEncoding::windows1252),
              "Zo\xC3\xAB \xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xBF");
}

// Checks both public conversions of the registry against one expectation, so a difference between
// them shows up here.
class ExportTextEncodingTest : public ::testing::Test {
protected:
    // Every conversion path gives `commands`, or refuses with `error`, whatever the pieces.
    void expectConverted(const std::string& xml, const std::string& commands,
                         const std::string& error) const {
        // Pieces of 16 bytes are smaller than one entry of these exports, while the default size
        // is larger than any whole export here.
        for (const std::size_t pieceSize :
             {std::size_t{16}, core::parsers::XmlParserRegistry::kDefaultPieceSize}) {
            SCOPED_TRACE(pieceSize);
            const core::parsers::XmlParserRegistry registry(&_names, pieceSize);
            // A non-empty error selects the refusal, and `commands` is then not looked at.
            if (!error.empty()) {
                expectError<std::logic_error>(
                    [&] { registry.parseText(xml, core::parsers::ImportSource::file("export.xml")); }, error);
                expectError<std::logic_error>(
                    [&] {
                        registry.convertTextToCommands(xml, core::parsers::ImportSource::file("export.xml"));
                    },
                    error);
                continue;
            }
            EXPECT_EQ(core::data::joinCommands(
                          registry.parseText(xml, core::parsers::ImportSource::file("export.xml")).entries),
                      commands);
            EXPECT_EQ(
                registry.convertTextToCommands(xml, core::parsers::ImportSource::file("export.xml")).commands,
                commands);
        }
    }

    // Stays empty, so no name is translated and the commands show the decoded names themselves.
    core::parsers::NamesTableHolder _names;
};

TEST_F(ExportTextEncodingTest, BytesThatAreNotUtf8AreRefusedUnlessTheDeclarationNamesTheirEncoding) {
    const std::string latin1Entries = "\n" + historyEntry("Zo\xEB", "1", "x") + "\n" +
                                      historyEntry("\x80uro,Bj\xF6rn", "2", "x") + "\n</dkphistory>\n";
    const std::string notUtf8 =
        "The file 'export.xml' is not UTF-8 text: line 2 holds the byte 0xEB, which UTF-8 does not allow "
        "there. "
        "Export it again, or name its encoding (ISO-8859-1 or Windows-1252) in its XML declaration.";
    struct Case {
        const char* name;
        std::string xml;
        std::string commands;
        std::string error;
    };
    // The same entries are declared in two ways. As Windows-1252 their 0x80 is the euro sign and
    // both entries convert; as ISO-8859-1 it is the control U+0080, so the second entry is refused
    // and the first yields no output either. The UTF-16 text passes its length of 10 because it
    // holds NUL bytes, and already fails at 0xFF, its first byte.
    const Case cases[] = {
        {"undeclared", "<dkphistory>" + latin1Entries, "", notUtf8},
        {"declared UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dkphistory>" + historyEntry("Zo\xEB", "1", "x") +
             "</dkphistory>",
         "",
         "The file 'export.xml' is not UTF-8 text: line 2 holds the byte 0xEB, which UTF-8 does not allow "
         "there. "
         "Export it again, or name its encoding (ISO-8859-1 or Windows-1252) in its XML declaration."},
        {"a UTF-16 export", std::string("\xFF\xFE<\0d\0/\0>\0", 10), "",
         "The file 'export.xml' is not UTF-8 text: line 1 holds the byte 0xFF, which UTF-8 does not allow "
         "there. "
         "Export it again, or name its encoding (ISO-8859-1 or Windows-1252) in its XML declaration."},
        {"Windows-1252", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><dkphistory>" + latin1Entries,
         "!dkp [add] [Zo\xC3\xAB] [1] [-] [unknown]\n!dkp [add] [\xE2\x82\xACuro,Bj\xC3\xB6rn] [2] [-] "
         "[unknown]\n",
         ""},
        {"ISO-8859-1, whose 0x80 is a control",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><dkphistory>" + latin1Entries, "",
         "historyentry 2: the text from 'playerstring' holds a control character (such as a line break), "
         "which "
         "would break the bot command."},
        {"ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><dkphistory>" + historyEntry("Zo\xEB", "1", "x") +
             "</dkphistory>",
         "!dkp [add] [Zo\xC3\xAB] [1] [-] [unknown]\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectConverted(c.xml, c.commands, c.error);
    }
}

}  // namespace
