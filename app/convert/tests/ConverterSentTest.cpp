/*
 * Checks the memory file given with --sent, through which one run of the converter tells the next
 * which entries it has already printed. A typical test runs the converter several times on the
 * same memory path and compares standard output and the count on standard error, so the order of
 * the runs is part of the test. Other tests start from a damaged memory or one that cannot be
 * written, where the commands must still be printed. The usage errors check that refused arguments
 * leave no memory file behind.
 */
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert/ConverterCommand.h"
#include "app/convert/tests/RunConverter.h"
#include "app/core/SentEntriesFile.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/TempDirectory.h"

namespace converter = vemra::tallymark::converter;
namespace core = vemra::tallymark::tallymarker;
using core::testing::dkpHistory;
using core::testing::historyEntry;
using core::testing::readFileBytes;
using core::testing::sourcePath;

namespace {

const std::string kSamples = sourcePath("data/samples").string();

converter::ConverterOutput run(const std::vector<std::string>& arguments) {
    return converter::testing::runOn(arguments);
}

// Takes the number left out first, then the number in the export: leftOut(2, 4) gives 'info: 2 of
// the 4 entries were printed before and are left out'. The converter writes this line even when
// the first number is 0.
std::string leftOut(std::size_t sent, std::size_t all) {
    return "info: " + std::to_string(sent) + " of the " + std::to_string(all) +
           " entries were printed before and are left out\n";
}

class ConverterSentTest : public ::testing::Test {
protected:
    engine::testing::TempDirectory _directory;
    // Only a path; no file is made here, so a test begins without a memory unless it writes one.
    // The initializer reads _directory, which must stay declared above it.
    std::string _sent = (_directory.path() / "sent-entries.txt").string();
};

TEST_F(ConverterSentTest, ASecondRunLeavesOutWhatTheFirstPrinted) {
    const std::string names = kSamples + "/names.csv";
    const std::string xml = kSamples + "/dkp-history.xml";
    const converter::ConverterOutput first = run({"--names", names, "--sent", _sent, xml});
    EXPECT_EQ(first.status, converter::kSuccess);
    EXPECT_EQ(first.standardOutput, readFileBytes(kSamples + "/dkp-history.clipboard"));
    EXPECT_EQ(first.standardError, leftOut(0, 6));
    // Reads the file back through the core code, to show that the six entries are really on disk
    // and not just counted in the message.
    const core::data::SentFileRead memory = core::data::readSentEntriesFile(_sent);
    EXPECT_EQ(memory.status, core::data::SentFileStatus::read);
    EXPECT_EQ(memory.entries.entries().size(), 6U);

    // The form with an equals sign must reach the same memory.
    const converter::ConverterOutput second = run({"--names", names, "--sent=" + _sent, xml});
    EXPECT_EQ(second.status, converter::kSuccess);
    EXPECT_EQ(second.standardOutput, "");
    EXPECT_EQ(second.standardError, leftOut(6, 6));
}

// A history grows at its end and keeps its old entries: only the new ones, and the second
// of two equal entries, are printed.
TEST_F(ConverterSentTest, AGrownExportPrintsOnlyItsNewEntries) {
    // These two entries come first in both exports. The later one adds Cy and then an entry equal
    // to Anna's first.
    const std::string raid =
        historyEntry("Anna", "10", "On Time Bonus") + historyEntry("Bo", "5", "DKP Adjust");
    const std::string before = _directory.write("before.xml", dkpHistory(raid));
    // Stored under another file name, yet the old entries are recognised: the memory goes by
    // entries, not by the export's path.
    const std::string after =
        _directory.write("after.xml", dkpHistory(raid + historyEntry("Cy", "3", "DKP Adjust") +
                                                 historyEntry("Anna", "10", "On Time Bonus")));
    ASSERT_EQ(run({"--sent", _sent, before}).status, converter::kSuccess);

    const converter::ConverterOutput grown = run({"--sent", _sent, after});
    EXPECT_EQ(grown.status, converter::kSuccess);
    // The memory holds Anna's entry once and the export has it twice, so one is left out and one
    // printed. With Bo's entry that makes 2 of 4 left out.
    EXPECT_EQ(grown.standardOutput,
              "!dkp [add] [Cy] [3] [-] [DKP Adjust]\n!dkp [add] [Anna] [10] [-] [On Time Bonus]\n");
    EXPECT_EQ(grown.standardError, leftOut(2, 4));
    // Now both equal entries are remembered, so nothing remains.
    EXPECT_EQ(run({"--sent", _sent, after}).standardOutput, "");
}

// With --part only that part's entries count as printed, so part 1 of each run is the next.
TEST_F(ConverterSentTest, APartRecordsOnlyItsOwnEntries) {
    std::string entries;
    for (int i = 0; i < 5; ++i) {
        entries += historyEntry("Anna", std::to_string(i), "DKP Adjust");
    }
    const std::string xml = _directory.write("export.xml", dkpHistory(entries));
    // Each command has 39 characters with its newline. Two make 78 and fit 80, three would make
    // 117, so the five entries are cut into parts of 2, 2 and 1.
    const std::vector<std::string> partOne = {"--sent", _sent, "--part-size", "80", "--part", "1", xml};
    const converter::ConverterOutput first = run(partOne);
    EXPECT_EQ(first.standardOutput,
              "!dkp [add] [Anna] [0] [-] [DKP Adjust]\n!dkp [add] [Anna] [1] [-] [DKP Adjust]\n");
    EXPECT_EQ(first.standardError, leftOut(0, 5) + "info: part 1 of 3 (at most 80 characters each)\n");
    const converter::ConverterOutput second = run(partOne);
    EXPECT_EQ(second.standardOutput,
              "!dkp [add] [Anna] [2] [-] [DKP Adjust]\n!dkp [add] [Anna] [3] [-] [DKP Adjust]\n");
    // Entries are left out before the cut: the three that remain make two parts, and the old part
    // 2 has become part 1.
    EXPECT_EQ(second.standardError, leftOut(2, 5) + "info: part 1 of 2 (at most 80 characters each)\n");

    // A part past the last prints nothing and marks nothing.
    const converter::ConverterOutput beyond = run({"--sent", _sent, "--part-size", "80", "--part", "2", xml});
    // One entry is left, which makes one part, so part 2 does not exist. The next run still prints
    // that entry, which shows that the refused run did not record it.
    EXPECT_EQ(beyond.status, converter::kUsageError);
    EXPECT_EQ(beyond.standardOutput, "");
    EXPECT_EQ(run({"--sent", _sent, xml}).standardOutput, "!dkp [add] [Anna] [4] [-] [DKP Adjust]\n");
}

TEST_F(ConverterSentTest, ADamagedMemoryIsWarnedAboutKeptAsideAndStartedAfresh) {
    // Writes to the path in _sent. The text stops in the middle of a line, with no newline at its
    // end, which is the damage the warning describes.
    _directory.write("sent-entries.txt", "pointbridge sent entries, version 1\n0123");
    const std::string xml = kSamples + "/loot-history.xml";
    const converter::ConverterOutput output = run({"--sent", _sent, xml});
    EXPECT_EQ(output.status, converter::kSuccess);
    // A run without --sent gives the full output to compare with, since every entry counts as new.
    EXPECT_EQ(output.standardOutput, run({xml}).standardOutput);
    EXPECT_EQ(output.standardError,
              "warning: The memory of entries sent, '" + _sent +
                  "', is damaged: it ends before its last line. Every entry counts as new; "
                  "the file is kept as '" +
                  _sent + ".damaged' when the memory is next written.\n" + leftOut(0, 4));
    // The run above printed entries and so wrote the memory anew. The old bytes must survive
    // unchanged under the other name.
    EXPECT_EQ(readFileBytes(_sent + ".damaged"), "pointbridge sent entries, version 1\n0123");
    // Equality with the count alone also shows that the damage warning is gone.
    EXPECT_EQ(run({"--sent", _sent, xml}).standardError, leftOut(4, 4));
}

TEST_F(ConverterSentTest, AMemoryThatCannotBeWrittenStillPrints) {
    // A regular file stands where the path needs a folder, so the write fails whatever rights the
    // user running the tests has.
    _directory.write("file", "x");
    const std::string unwritable = (_directory.path() / "file" / "sent-entries.txt").string();
    const std::string xml = kSamples + "/loot-history.xml";
    const converter::ConverterOutput output = run({"--sent", unwritable, xml});
    EXPECT_EQ(output.status, converter::kSuccess);
    EXPECT_EQ(output.standardOutput, run({xml}).standardOutput);
    // The warning names the memory itself and also the '.new' file beside it that could not be
    // written. The count follows after it.
    EXPECT_EQ(output.standardError,
              "warning: The memory of entries sent, '" + unwritable + "', cannot be written: '" + unwritable +
                  ".new' cannot be written. Entries put on the clipboard from now on are "
                  "remembered only until the program ends.\n" +
                  leftOut(0, 4));
}

TEST_F(ConverterSentTest, UsageErrors) {
    const std::string xml = kSamples + "/loot-history.xml";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* problem;
    };
    // Two spellings of the option still count as giving it twice, and '--sentfile' is not taken
    // for '--sent'.
    const Case cases[] = {
        {"without a file", {xml, "--sent"}, "--sent needs the path of the memory file of entries sent"},
        {"twice", {"--sent", "a", "--sent=b", xml}, "--sent is given more than once"},
        {"with descriptions",
         {"--describe", "--sent", "a", xml},
         "--describe writes descriptions, which mark no entry as sent"},
        {"an option that only begins like it", {"--sentfile", xml}, "unknown option '--sentfile'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const converter::ConverterOutput output = run(c.arguments);
        EXPECT_EQ(output.status, converter::kUsageError);
        EXPECT_EQ(output.standardOutput, "");
        // Compares only the first line; the usage text after it is left out here.
        EXPECT_TRUE(output.standardError.starts_with(std::string("pointbridge-convert: ") + c.problem + "\n"))
            << output.standardError;
    }
    // Several cases name 'a' as the memory. A refused command line must not create it in the
    // working directory, where no file of that name may exist beforehand.
    EXPECT_FALSE(std::filesystem::exists("a"));
}

}  // namespace
