#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/CsvParserRegistry.h"
#include "app/core/EntryTexts.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDirectory.h"

namespace core = vemra::tallymark::tallymarker;
using core::testing::expectError;
using core::testing::historyEntry;

namespace {

TEST(RegistryTypeTextTest, Texts) {
    EXPECT_EQ(core::parsers::xmlTypeText(core::parsers::XmlType::dkpHistory), "dkphistory");
    EXPECT_EQ(core::parsers::xmlTypeText(core::parsers::XmlType::lootHistory), "loothistory");
    EXPECT_EQ(core::parsers::xmlTypeText(static_cast<core::parsers::XmlType>(2)), "unknown");
    EXPECT_EQ(core::parsers::csvTypeText(core::parsers::CsvType::namesTranslation), "namesTranslation");
    EXPECT_EQ(core::parsers::csvTypeText(static_cast<core::parsers::CsvType>(1)), "unknown");
}

class XmlParserRegistryTest : public ::testing::Test {
protected:
    std::string commandsOfFile(const std::string& name, const std::string& bytes) const {
        return core::data::joinCommands(_registry.parse(_directory.write(name, bytes)).entries);
    }

    engine::testing::TempDirectory _directory;
    core::parsers::NamesTableHolder _names;
    core::parsers::XmlParserRegistry _registry{&_names};
};

TEST_F(XmlParserRegistryTest, TheRootElementChoosesTheParser) {
    const std::string entry = historyEntry("Anna", "1", "DKP Adjust");
    struct Case {
        const char* name;
        std::string bytes;
        const char* commands;
    };
    const Case cases[] = {
        {"points history", "<dkphistory>" + entry + "</dkphistory>",
         "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n"},
        {"declaration first",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<dkphistory>" + entry + "</dkphistory>",
         "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n"},
        {"comments and byte-order mark first",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- exported --><!DOCTYPE dkphistory><dkphistory>" + entry +
             "</dkphistory><!-- end -->",
         "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n"},
        {"empty loot history", "<loothistory></loothistory>", ""},
        {"self-closed points history", "<dkphistory/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandsOfFile("export.xml", c.bytes), c.commands);
    }
}

TEST_F(XmlParserRegistryTest, RefusedFiles) {
    // The path as the platform writes it: its separators differ on Windows.
    const std::string file = (_directory.path() / "export.xml").string();
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", "", "Missing first element of XML under path '" + file + "'."},
        {"blank file", " \r\n\t\r\n", "Missing first element of XML under path '" + file + "'."},
        {"only a declaration and a comment", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n",
         "Missing first element of XML under path '" + file + "'."},
        {"other case", "<DKPHISTORY></DKPHISTORY>",
         "No parser for XML of type 'DKPHISTORY' from file '" + file + "'."},
        {"other root", "<?xml version=\"1.0\"?><raids/>",
         "No parser for XML of type 'raids' from file '" + file + "'."},
        {"mismatched element",
         "<dkphistory>\n<historyentry>\n<dkp>1</reason>\n</historyentry>\n</dkphistory>",
         "The file '" + file + "' is not well-formed XML: XML_ERROR_MISMATCHED_ELEMENT at line 3."},
        {"unclosed root", "<dkphistory>\r\n<historyentry>\r\n",
         "The file '" + file + "' is not well-formed XML: XML_ERROR_PARSING at line 2."},
        {"not XML at all", "playerstring,dkp\nAnna,10\n",
         "The file '" + file + "' is not well-formed XML: XML_ERROR_PARSING_TEXT at line 1."},
        {"two exports pasted together",
         "<dkphistory>\n" + historyEntry("Anna", "1", "x") + "\n</dkphistory>\n<dkphistory>\n" +
             historyEntry("Bo", "2", "x") + "\n</dkphistory>\n",
         "The file '" + file +
             "' is not well-formed XML: a second root element ('dkphistory') at "
             "line 4."},
        {"points history followed by a loot history", "<dkphistory/><!-- next -->\r\n\r\n<loothistory/>",
         "The file '" + file +
             "' is not well-formed XML: a second root element ('loothistory') at "
             "line 3."},
        {"NUL byte after the root", std::string("<dkphistory/>\n\0<dkphistory/>", 28),
         "The file '" + file + "' is not well-formed XML: a NUL byte at line 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = _directory.write("export.xml", c.bytes);
        expectError<std::logic_error>([&] { _registry.parse(path); }, c.text);
    }
}

TEST_F(XmlParserRegistryTest, MissingFilesHaveNoFirstElement) {
    const std::string missing = (_directory.path() / "missing.xml").string();
    expectError<std::logic_error>([&] { _registry.parse(missing); },
                                  "Missing first element of XML under path '" + missing + "'.");
    expectError<std::logic_error>([&] { _registry.parse(""); },
                                  "Missing first element of XML under path ''.");
    const std::string directory = _directory.path().string();
    expectError<std::logic_error>([&] { _registry.parse(directory); },
                                  "Missing first element of XML under path '" + directory + "'.");
}

// Links, named pipes and the system's error texts are POSIX's.
#if !defined(_WIN32)
TEST_F(XmlParserRegistryTest, UnreadableFilesLogTheirCauseFirst) {
    const std::string missing = (_directory.path() / "missing.xml").string();
    const std::string loop = (_directory.path() / "loop.xml").string();
    std::filesystem::create_symlink(loop, loop);
    const std::string directory = _directory.path().string();
    struct Case {
        const char* name;
        std::string path;
        std::string log;
    };
    const Case cases[] = {
        {"no such file", missing,
         "FileUtils::readContents: cannot open '" + missing + "': No such file or directory\n"},
        {"a directory", directory,
         "FileUtils::readContents: cannot open '" + directory + "': it is a directory\n"},
        {"a loop of links", loop,
         "FileUtils::readContents: cannot open '" + loop + "': Too many levels of symbolic links\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::LogCapture log;
        expectError<std::logic_error>([&] { _registry.parse(c.path); },
                                      "Missing first element of XML under path '" + c.path + "'.");
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST_F(XmlParserRegistryTest, PipesReadLikeFilesAndHugeFilesAreRefused) {
    const std::string fifo = (_directory.path() / "export.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    expectError<std::logic_error>([&] { _registry.parse(fifo); },
                                  "Missing first element of XML under path '" + fifo + "'.");

    std::string xml = "<dkphistory>";
    while (xml.size() < 300000) {
        xml += historyEntry("Anna", "1", "x");
    }
    xml += "</dkphistory>";
    // The writer holds its end open before the read starts, as a shell pipeline's writer
    // does; one that never comes reads as the end at once (above).
    const int writeEnd = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writeEnd, 0);
    std::thread writer([&] {
        for (std::size_t done = 0; done < xml.size();) {
            const ssize_t put = ::write(writeEnd, xml.data() + done, xml.size() - done);
            if (put <= 0) {
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        ::close(writeEnd);
    });
    core::parsers::ParseResult result;
    try {
        result = _registry.parse(fifo);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    writer.join();
    EXPECT_EQ(core::data::joinCommands(result.entries),
              core::data::joinCommands(_registry.parseText(xml, "memory").entries));
    EXPECT_GT(result.entries.size(), 1000U);

    const std::string huge = _directory.write("huge.xml", "<dkphistory/>");
    std::filesystem::resize_file(huge, (std::uintmax_t{1} << 30) + 1);
    expectError<std::logic_error>([&] { _registry.parse(huge); },
                                  "The file '" + huge + "' is larger than 1 GiB, the most an import reads.");
    const std::string atLimit = _directory.write("limit.csv", "a,b");
    std::filesystem::resize_file(atLimit, (std::uintmax_t{1} << 30) + 1);
    core::parsers::NamesTableHolder names;
    expectError<std::logic_error>(
        [&] {
            core::parsers::CsvParserRegistry(&names).parse(atLimit, core::parsers::CsvType::namesTranslation);
        },
        "The file '" + atLimit + "' is larger than 1 GiB, the most an import reads.");
}
#endif

TEST_F(XmlParserRegistryTest, InMemoryTextReadsLikeAFile) {
    const auto result = _registry.parseText(
        "<!-- c --><dkphistory>" + historyEntry("Bo", "2", "x") + "</dkphistory>", "memory");
    EXPECT_EQ(core::data::joinCommands(result.entries), "!dkp [add] [Bo] [2] [-] [unknown]\n");
    expectError<std::logic_error>([&] { _registry.parseText("", "memory"); },
                                  "Missing first element of XML under path 'memory'.");
}

// The library stops at a closing tag after the root's end and reports success; whatever
// follows must be an error, wherever the pieces of a large export are cut.
class ContentAfterRootTest : public ::testing::Test {
protected:
    static constexpr std::size_t kEntries = 40;

    // A points history of one entry per line, with `inserted` on a line of its own before
    // entry `position` (or before the root's closing tag when `position` is kEntries).
    static std::string historyWith(std::size_t position, std::string_view inserted) {
        std::string xml = "<dkphistory>\n";
        for (std::size_t index = 0; index <= kEntries; ++index) {
            if (index == position) {
                xml.append(inserted).append("\n");
            }
            if (index < kEntries) {
                xml += historyEntry("Player" + std::to_string(index), "1", "On Time Bonus") + "\n";
            }
        }
        return xml + "</dkphistory>\n";
    }

    // Every conversion path refuses `xml` with `expected`, whatever the piece size.
    void expectRefused(const std::string& xml, const std::string& expected) const {
        // Entries take about a hundred bytes: these cut before, after and between them.
        for (const std::size_t pieceSize : {std::size_t{16}, std::size_t{250}, std::size_t{1000},
                                            core::parsers::XmlParserRegistry::kDefaultPieceSize}) {
            SCOPED_TRACE(pieceSize);
            const core::parsers::XmlParserRegistry registry(&_names, pieceSize);
            expectError<std::logic_error>([&] { registry.parseText(xml, "memory"); }, expected);
            expectError<std::logic_error>([&] { registry.convertTextToCommands(xml, "memory"); }, expected);
        }
    }

    core::parsers::NamesTableHolder _names;
};

TEST_F(ContentAfterRootTest, StrayClosingTagsAreRefusedWhereverThePiecesAreCut) {
    const std::string prefix = "The file 'memory' is not well-formed XML: ";
    for (std::size_t position = 0; position <= kEntries; ++position) {
        SCOPED_TRACE(position);
        const std::string line = std::to_string(position + 2);
        expectRefused(
            historyWith(position, "</dkphistory></historyentry>"),
            prefix + "a closing tag ('</historyentry>') after the root element's end at line " + line + ".");
        expectRefused(historyWith(position, "</dkphistory><!-- c --> <x/>"),
                      prefix + "a second root element ('x') at line " + line + ".");
        expectRefused(historyWith(position, "</dkphistory>"),
                      position < kEntries
                          ? prefix + "a second root element ('historyentry') at line " +
                                std::to_string(position + 3) + "."
                          : prefix + "a closing tag ('</dkphistory>') after the root element's end at line " +
                                std::to_string(position + 3) + ".");
    }
}

TEST_F(ContentAfterRootTest, OnlyWhiteSpaceAndCommentsMayFollowTheRoot) {
    const std::string entry = historyEntry("Anna", "1", "x");
    const std::string prefix = "The file 'memory' is not well-formed XML: ";
    struct Case {
        const char* name;
        std::string xml;
        std::string error;
    };
    const Case cases[] = {
        {"the reproducer found by fuzzing",
         "<dkphistory>ent</dkphistory></historyentry><historyentry><playerstring>a</playerstring><dkp>3</dkp>"
         "</historyentry></dkphistory>",
         prefix + "a closing tag ('</historyentry>') after the root element's end at line 1."},
        {"a loot history after a stray tag",
         "<dkphistory>" + entry + "</dkphistory>\n</x><loothistory>" +
             core::testing::lootEntry("Bo", "Eye", "1", "5") + "</loothistory>",
         prefix + "a closing tag ('</x>') after the root element's end at line 2."},
        {"text", "<?xml version=\"1.0\"?>\n<dkphistory>" + entry + "</dkphistory>\n\n  more text<!-- c -->\n",
         prefix + "text after the root element's end at line 4."},
        {"character data", "<dkphistory/>\r\n<![CDATA[x]]>",
         prefix + "text after the root element's end at line 2."},
        {"a document type", "<dkphistory/><!DOCTYPE dkphistory>",
         prefix + "markup ('<!DOCTYPE dkphistory>') after the root element's end at line 1."},
        {"long tags shown short", "<dkphistory/></" + std::string(80, 'a') + ">",
         prefix + "a closing tag ('</" + std::string(58, 'a') +
             "...') after the root element's end at line 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.xml, c.error);
    }

    const core::parsers::XmlParserRegistry registry(&_names, 16);
    for (const std::string& xml :
         {// The library reads a closing tag that ends in "/>" as an empty element.
          "<dkphistory>" + entry + "</x/></dkphistory>",
          "<dkphistory>" + entry + "</dkphistory>\r\n<!-- exported -->\n\t \n",
          "<!-- a > b --><dkphistory a=\"/>\" b='>'>" + entry +
              "<!-- </dkphistory> --><![CDATA[</dkphistory>]]>" + entry + "</dkphistory >"}) {
        SCOPED_TRACE(xml);
        const std::string commands = core::data::joinCommands(registry.parseText(xml, "memory").entries);
        EXPECT_EQ(commands.substr(0, commands.find('\n') + 1), "!dkp [add] [Anna] [1] [-] [unknown]\n");
    }
}

class CsvParserRegistryTest : public ::testing::Test {
protected:
    engine::testing::TempDirectory _directory;
    core::parsers::NamesTableHolder _names;
    core::parsers::CsvParserRegistry _registry{&_names};
};

TEST_F(CsvParserRegistryTest, ImportReplacesTheNamesTable) {
    const std::string path = _directory.write("names.csv", "anna.k,Anna\r\nbo,Bo\r\n");
    const auto entries = _registry.parse(path, core::parsers::CsvType::namesTranslation);
    EXPECT_EQ(core::data::joinDescriptions(entries),
              "Name translation entry:\nDiscord name - anna.k\nIn-game name - Anna\n"
              "Name translation entry:\nDiscord name - bo\nIn-game name - Bo\n");
    EXPECT_EQ(core::data::joinCommands(entries), "");
    EXPECT_EQ(core::parsers::translateName("Bo", &_names), "bo");
}

TEST_F(CsvParserRegistryTest, RefusedFilesLeaveTheTableAlone) {
    _registry.parse(_directory.write("names.csv", "anna.k,Anna"), core::parsers::CsvType::namesTranslation);
    const core::parsers::NamesTable* before = _names.get();

    const std::string empty = _directory.write("empty.csv", "");
    const std::string onlyByteOrderMark = _directory.write("bom.csv", "\xEF\xBB\xBF");
    const std::string good = _directory.write("good.csv", "bo,Bo");
    const std::string missing = (_directory.path() / "missing.csv").string();
    const auto wrongType = static_cast<core::parsers::CsvType>(1);
    struct Case {
        const char* name;
        std::string path;
        core::parsers::CsvType type;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", empty, core::parsers::CsvType::namesTranslation, "CSV is empty."},
        {"only a byte-order mark", onlyByteOrderMark, core::parsers::CsvType::namesTranslation,
         "CSV is empty."},
        {"missing file", missing, core::parsers::CsvType::namesTranslation, "CSV is empty."},
        {"empty path", "", core::parsers::CsvType::namesTranslation, "CSV is empty."},
        {"a directory", _directory.path().string(), core::parsers::CsvType::namesTranslation,
         "CSV is empty."},
        {"empty before type", empty, wrongType, "CSV is empty."},
        {"wrong type", good, wrongType, "No parser for CSV of type 'unknown' from file '" + good + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { _registry.parse(c.path, c.type); }, c.text);
        EXPECT_EQ(_names.get(), before);
    }
}

TEST_F(CsvParserRegistryTest, RowsThatLikelyMeanSomethingElseAreWarnedAbout) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"tabs in a comma file, blank lines counted",
         "anna.k,Anna\n\n\nbo\tBo",
         {"names row 4 ('bo\\x09Bo') has no comma, so it maps the name to itself; the other rows "
          "separate the chat name and the in-game name by a comma."}},
        {"quoted fields", "\"anna.k\",\"Anna\"", {}},
        {"old Mac line breaks",
         "a,A\rb;B",
         {"names row 2 ('b;B') has no comma, so it maps the name to itself; the other rows separate the chat "
          "name and the in-game name by a comma."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        _registry.parse(_directory.write("names.csv", c.bytes), core::parsers::CsvType::namesTranslation,
                        &warnings);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// What a spreadsheet on Windows in a European locale saves: semicolons and the code page.
TEST_F(CsvParserRegistryTest, ASemicolonFileInWindows1252Translates) {
    std::vector<std::string> warnings;
    _registry.parse(
        _directory.write("names.csv", "discordName;inGameName\r\nzoe;Zo\xEB\r\naerwen;\xC6rwen\r\n"),
        core::parsers::CsvType::namesTranslation, &warnings);
    EXPECT_EQ(core::parsers::translateName("Zoë", &_names), "zoe");
    EXPECT_EQ(core::parsers::translateName("Ærwen", &_names), "aerwen");
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_TRUE(warnings[0].starts_with("The names CSV is not UTF-8 text, so it was read as Windows-1252"))
        << warnings[0];
}

TEST_F(CsvParserRegistryTest, UnicodeTextAndFilesWithoutATable) {
    for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(mark[0])));
        const bool littleEndian = mark[0] == '\xFF';
        const std::string utf16 =
            std::string(mark) + (littleEndian ? std::string("a\0;\0A\0", 6) : std::string("\0a\0;\0A", 6));
        _registry.parse(_directory.write("utf16.csv", utf16), core::parsers::CsvType::namesTranslation);
        EXPECT_EQ(core::parsers::translateName("A", &_names), "a");
    }

    const core::parsers::NamesTable* before = _names.get();
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"only a UTF-16 byte-order mark", "\xFF\xFE", "CSV is empty."},
        {"blank lines", "\r\n\r\n",
         "The names CSV holds only blank lines, so it has no names; the names table in use stays as it was."},
        {"no separator", "anna\r\nbo",
         "No row of the names CSV has a comma, a semicolon or a tab between a chat name and an in-game name, "
         "so it has no names; the names table in use stays as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>(
            [&] {
                _registry.parse(_directory.write("refused.csv", c.bytes),
                                core::parsers::CsvType::namesTranslation);
            },
            c.error);
        EXPECT_EQ(_names.get(), before);
    }
}

}  // namespace
