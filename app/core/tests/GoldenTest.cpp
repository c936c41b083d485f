/*
 * Imports each sample export with the sample names table and compares the joined commands and
 * descriptions byte for byte with the files stored beside it. A change to the wording, order or
 * line ends of either text therefore needs new expected files.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/core/CsvParserRegistry.h"
#include "app/core/EntryTexts.h"
#include "app/core/ImportFile.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"

namespace core = vemra::tallymark::tallymarker;
using core::testing::readFileBytes;
using core::testing::sourcePath;

namespace {

// The sample exports beside the exact bytes their import puts on the clipboard and in the log.
class GoldenTest : public ::testing::TestWithParam<const char*> {
protected:
    // Fills _names before each test. The table has to be loaded before the export is parsed,
    // because translated names go into the compared texts.
    void SetUp() override {
        const std::string names = sourcePath("data/samples/names.csv").string();
        core::parsers::CsvParserRegistry(&_names).parse(core::parsers::readImportText(names),
                                                        core::parsers::ImportSource::file(names),
                                                        core::parsers::CsvType::namesTranslation);
    }

    core::parsers::NamesTableHolder _names;
};

TEST_P(GoldenTest, ClipboardAndLogBytes) {
    const std::string sample = std::string("data/samples/") + GetParam();
    const std::string path = sourcePath(sample + ".xml").string();
    const auto result = core::parsers::XmlParserRegistry(&_names).parseText(
        core::parsers::readImportText(path), core::parsers::ImportSource::file(path));
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(core::data::joinCommands(result.entries), readFileBytes(sourcePath(sample + ".clipboard")));
    EXPECT_EQ(core::data::joinDescriptions(result.entries), readFileBytes(sourcePath(sample + ".describe")));
}

// Each value is a base name to which the test adds .xml, .clipboard and .describe, so a new sample
// needs all three files.
INSTANTIATE_TEST_SUITE_P(Samples, GoldenTest, ::testing::Values("dkp-history", "loot-history"));

}  // namespace
