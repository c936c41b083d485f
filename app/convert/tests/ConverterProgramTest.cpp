/*
 * Runs the built converter as a program of its own and checks its exit status and the bytes on its
 * two output streams. Each test goes through start, which hands the working directory, the
 * arguments and, where needed, an input file to runProgram. The expected text comes mainly from
 * the sample files, and the statuses are written as plain numbers: 0 for success, 1 for a failed
 * conversion, 2 for a usage error. Two tests that depend on POSIX error text and pipes are left
 * out on Windows.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert/tests/ProgramRunner.h"
#include "app/convert/tests/UnicodeNames.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/TempDirectory.h"

namespace {

namespace core = vemra::tallymark::tallymarker;
using core::testing::readFileBytes;
using core::testing::sourcePath;
using vemra::tallymark::converter::testing::ProgramRun;

const std::string kSamples = sourcePath("data/samples").string();

// Goes through char8_t because std::filesystem reads that as UTF-8 on every platform, whereas a
// plain char string is read in the system's narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path utf8Path(const std::string& text) { return std::u8string(text.begin(), text.end()); }

// The built program itself: its streams and exit status, started from another directory.
class ConverterProgramTest : public ::testing::Test {
protected:
    // The last argument is the path of a file whose content becomes the program's standard input,
    // not the content itself. Left empty, it names no file.
    ProgramRun start(const std::string& workingDirectory, const std::vector<std::string>& arguments,
                     const std::string& standardInput = {}) const {
        return vemra::tallymark::converter::testing::runProgram(POINTBRIDGE_CONVERT_BINARY, workingDirectory,
                                                                arguments, _directory.path(), standardInput);
    }

    // GoogleTest builds a new fixture for each test, so files written here, such as the memory of
    // sent entries, are not seen by another test. The runner is given the same directory.
    engine::testing::TempDirectory _directory;
};

TEST_F(ConverterProgramTest, ConvertsWithPathsRelativeToTheWorkingDirectory) {
    // Neither path names a folder, so the files are found only if the program really starts in
    // kSamples.
    const ProgramRun run = start(kSamples, {"--names", "names.csv", "dkp-history.xml"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardOutput, readFileBytes(kSamples + "/dkp-history.clipboard"));
    EXPECT_EQ(run.standardError, "");
}

// Names outside ASCII reach the program intact from its command line, and open.
TEST_F(ConverterProgramTest, ConvertsFilesWithNonAsciiNames) {
    // The folder and both file names lie outside ASCII, so the working directory is tested along
    // with the arguments.
    const std::filesystem::path folder = _directory.path() / utf8Path("Экспорт");
    // Has to come before the copies, because copy_file does not create missing folders.
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(sourcePath("data/samples/names.csv"), folder / utf8Path("Имена.csv"));
    std::filesystem::copy_file(sourcePath("data/samples/loot-history.xml"),
                               folder / utf8Path("Zoë-export.xml"));
    // The runner takes plain strings, so the UTF-8 bytes are copied over unchanged. path::string()
    // would convert them to the narrow encoding on Windows.
    const std::u8string folderText = folder.u8string();

    const ProgramRun run =
        start(std::string(folderText.begin(), folderText.end()), {"--names", "Имена.csv", "Zoë-export.xml"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardOutput, readFileBytes(kSamples + "/loot-history.clipboard"));
    EXPECT_EQ(run.standardError, "");
}

// Redirected, the text is the UTF-8 bytes on every platform, whatever a console would be given.
TEST_F(ConverterProgramTest, ChatNamesOutsideAsciiAreWrittenAsUtf8) {
    // The table must exist before the program starts. The expected text below is a constant that
    // matches the names written here, so the two change together.
    vemra::tallymark::converter::testing::writeUnicodeNames(_directory.path() / "unicode-names.csv");
    const std::u8string directory = _directory.path().u8string();
    // The names table is relative to the temporary directory, while the export is given by its
    // sample path, since the program no longer starts in kSamples.
    const ProgramRun run = start(std::string(directory.begin(), directory.end()),
                                 {"--names", "unicode-names.csv", kSamples + "/loot-history.xml"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardOutput, vemra::tallymark::converter::testing::kLootCommandsWithUnicodeNames);
    EXPECT_EQ(run.standardError, "");
}

TEST_F(ConverterProgramTest, FailureLeavesStandardOutputEmpty) {
    const ProgramRun run = start(kSamples, {"--names", "missing.csv", "dkp-history.xml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardOutput, "");
    // Searches for the line instead of comparing the whole stream, because a line with the
    // system's cause can stand before it, as the test of an unreadable export shows.
    EXPECT_NE(
        run.standardError.find("error: The file 'missing.csv' cannot be read: there is no such file.\n"),
        std::string::npos)
        << run.standardError;
}

// The cause comes from the system's own error text, and a pipe is a POSIX shell's.
#if !defined(_WIN32)
TEST_F(ConverterProgramTest, AnUnreadableExportNamesItsCauseFirst) {
    const ProgramRun run = start(kSamples, {"no-such-export.xml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "FileUtils::readContents: cannot open 'no-such-export.xml': No such file or directory\n"
              "error: The file 'no-such-export.xml' cannot be read: there is no such file.\n");

    // ESC and BEL, written in octal as 033 and 007, must come out as the visible text \x1b and
    // \x07 in both lines. Printed raw, a terminal would take this sequence as an order to change
    // its window title.
    const ProgramRun escaped = start(kSamples, {"x\033]0;t\007.xml"});
    EXPECT_EQ(escaped.standardError,
              "FileUtils::readContents: cannot open 'x\\x1b]0;t\\x07.xml': No such file or directory\n"
              "error: The file 'x\\x1b]0;t\\x07.xml' cannot be read: there is no such file.\n");
}

TEST_F(ConverterProgramTest, ReadsAPipeAsStandardInput) {
    // The dash selects standard input. The result must equal the one from the named file.
    const ProgramRun run = start(kSamples, {"--names", "names.csv", "-"}, kSamples + "/loot-history.xml");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardOutput, readFileBytes(kSamples + "/loot-history.clipboard"));
    // /dev/null gives an empty input, which is a failed conversion, not an empty success. The
    // message uses '-' as the path.
    const ProgramRun piped = start(kSamples, {"-"}, "/dev/null");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.standardError, "error: Missing first element of XML under path '-'.\n");
}
#endif

TEST_F(ConverterProgramTest, UsageErrorAndHelpStatuses) {
    const ProgramRun usage = start(kSamples, {"--bogus"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.standardOutput, "");
    EXPECT_TRUE(usage.standardError.starts_with("pointbridge-convert: unknown option '--bogus'\n"));

    // Help that was asked for is a success and goes to standard output, while the usage error
    // above writes to standard error only.
    const ProgramRun help = start(kSamples, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.standardOutput.starts_with("Usage: pointbridge-convert"));
}

// The part options through the real program: part 2 alone, the count on standard error, and
// a part past the last refused with the usage status.
TEST_F(ConverterProgramTest, PrintsOnePartAndRefusesOnePastTheLast) {
    const std::string commands = readFileBytes(kSamples + "/dkp-history.clipboard");
    // The expected part is a single line of 73 characters with its newline, within the limit of
    // 120. The info line counts all five parts although only one is printed.
    const ProgramRun second =
        start(kSamples, {"--names", "names.csv", "--part-size", "120", "--part", "2", "dkp-history.xml"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.standardOutput,
              "!dkp [add] [anna.k,bo_the_bold,zoe,aerwen,vova,zorya] [25] [-] [unknown]\n");
    EXPECT_EQ(second.standardError, "info: part 2 of 5 (at most 120 characters each)\n");

    // No size is given here, so the default one applies and the sample makes a single part.
    const ProgramRun beyond = start(kSamples, {"--part", "2", "dkp-history.xml"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.standardOutput, "");
    EXPECT_TRUE(beyond.standardError.starts_with(
        "pointbridge-convert: --part 2 asks for a part past the last: the commands make 1 part\n"));
}

// The memory file through the real program: the second run of the same export prints
// nothing and says why.
TEST_F(ConverterProgramTest, ASecondRunWithTheSameMemoryPrintsNothing) {
    // Lies in the temporary directory, so the first run finds no memory and the samples folder
    // stays untouched.
    const std::string sent = (_directory.path() / "sent-entries.txt").string();
    const ProgramRun first = start(kSamples, {"--names", "names.csv", "--sent", sent, "loot-history.xml"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.standardOutput, readFileBytes(kSamples + "/loot-history.clipboard"));
    EXPECT_EQ(first.standardError, "info: 0 of the 4 entries were printed before and are left out\n");
    // Repeats the first call exactly; only the memory file has changed in between. Having nothing
    // left to print is still a success.
    const ProgramRun second = start(kSamples, {"--names", "names.csv", "--sent", sent, "loot-history.xml"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.standardOutput, "");
    EXPECT_EQ(second.standardError, "info: 4 of the 4 entries were printed before and are left out\n");
}

}  // namespace
