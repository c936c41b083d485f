#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/core/CsvParserRegistry.h"
#include "app/core/EntryTexts.h"
#include "app/core/XmlParserRegistry.h"
#include "app/core/tests/CoreTestSupport.h"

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

    core::testing::TemporaryDirectory _directory;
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
    const std::string directory = _directory.path().string();
    struct Case {
        const char* name;
        const char* bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", "", "Missing first element of XML under path '" + directory + "/export.xml'."},
        {"blank file", " \r\n\t\r\n",
         "Missing first element of XML under path '" + directory + "/export.xml'."},
        {"only a declaration and a comment", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n",
         "Missing first element of XML under path '" + directory + "/export.xml'."},
        {"other case", "<DKPHISTORY></DKPHISTORY>",
         "No parser for XML of type 'DKPHISTORY' from file '" + directory + "/export.xml'."},
        {"other root", "<?xml version=\"1.0\"?><raids/>",
         "No parser for XML of type 'raids' from file '" + directory + "/export.xml'."},
        {"mismatched element",
         "<dkphistory>\n<historyentry>\n<dkp>1</reason>\n</historyentry>\n</dkphistory>",
         "The file '" + directory +
             "/export.xml' is not well-formed XML: XML_ERROR_MISMATCHED_ELEMENT at line 3."},
        {"unclosed root", "<dkphistory>\r\n<historyentry>\r\n",
         "The file '" + directory + "/export.xml' is not well-formed XML: XML_ERROR_PARSING at line 2."},
        {"not XML at all", "playerstring,dkp\nAnna,10\n",
         "The file '" + directory + "/export.xml' is not well-formed XML: XML_ERROR_PARSING_TEXT at line 1."},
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

TEST_F(XmlParserRegistryTest, InMemoryTextReadsLikeAFile) {
    const auto result = _registry.parseText(
        "<!-- c --><dkphistory>" + historyEntry("Bo", "2", "x") + "</dkphistory>", "memory");
    EXPECT_EQ(core::data::joinCommands(result.entries), "!dkp [add] [Bo] [2] [-] [unknown]\n");
    expectError<std::logic_error>([&] { _registry.parseText("", "memory"); },
                                  "Missing first element of XML under path 'memory'.");
}

class CsvParserRegistryTest : public ::testing::Test {
protected:
    core::testing::TemporaryDirectory _directory;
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

}  // namespace
