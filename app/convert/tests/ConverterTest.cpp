/*
 * Calls runConverter inside the test process and checks the ConverterOutput it returns: a status
 * and the text meant for each stream. Successful runs are compared byte for byte with the sample
 * files or with commands written out in the test. Failed conversions and usage errors must leave
 * standard output empty and put their message in the error text. Nearly every test goes through
 * run; the one for standard input calls runConverter directly, to hand it an open file. Exports
 * that the samples do not cover are written to a temporary directory first.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert/ConverterCommand.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/TempDirectory.h"

namespace converter = vemra::tallymark::converter;
namespace core = vemra::tallymark::tallymarker;
using core::testing::readFileBytes;
using core::testing::sourcePath;

namespace {

const std::string kSamples = sourcePath("data/samples").string();

// The arguments are views and own nothing. A string built inside the braces of a call lives until
// the end of that statement, which is long enough; a vector of views kept longer needs named
// strings behind it.
converter::ConverterOutput run(std::vector<std::string_view> arguments) {
    return converter::runConverter(arguments);
}

TEST(ConverterTest, WritesExactlyTheClipboardBytes) {
    const std::string names = kSamples + "/names.csv";
    for (const char* sample : {"dkp-history", "loot-history"}) {
        SCOPED_TRACE(sample);
        const std::string xml = kSamples + "/" + sample + ".xml";
        // The names table comes as an option and its value here and with an equals sign below, so
        // both spellings are tested on both samples.
        const auto commands = run({"--names", names, xml});
        EXPECT_EQ(commands.status, converter::kSuccess);
        EXPECT_EQ(commands.standardOutput, readFileBytes(kSamples + "/" + sample + ".clipboard"));
        EXPECT_EQ(commands.standardError, "");

        const std::string namesOption = "--names=" + names;
        // The same export yields another text with --describe, so each sample has a second
        // expected file.
        const auto descriptions = run({"--describe", namesOption, xml});
        EXPECT_EQ(descriptions.status, converter::kSuccess);
        EXPECT_EQ(descriptions.standardOutput, readFileBytes(kSamples + "/" + sample + ".describe"));
    }
}

// UTF-8 paths open as such on every platform, the export's and the names table's alike.
TEST(ConverterTest, OpensFilesWhoseNamesAreNotAscii) {
    engine::testing::TempDirectory directory;
    // A path made from char8_t text is read as UTF-8 on every platform, which a plain char string
    // does not promise on Windows.
    const auto utf8Path = [](std::u8string_view name) { return std::filesystem::path(name); };
    const std::filesystem::path names = directory.path() / utf8Path(u8"Имена.csv");
    const std::filesystem::path xml = directory.path() / utf8Path(u8"Zoë-export.xml");
    std::filesystem::copy_file(sourcePath("data/samples/names.csv"), names);
    std::filesystem::copy_file(sourcePath("data/samples/dkp-history.xml"), xml);
    // Back to UTF-8 bytes, the form in which the converter takes its paths. path::string() could
    // change them on Windows.
    const std::u8string namesText = names.u8string();
    const std::u8string xmlText = xml.u8string();

    const auto output = run({"--names", std::string(namesText.begin(), namesText.end()),
                             std::string(xmlText.begin(), xmlText.end())});
    EXPECT_EQ(output.status, converter::kSuccess);
    EXPECT_EQ(output.standardOutput, readFileBytes(kSamples + "/dkp-history.clipboard"));
    EXPECT_EQ(output.standardError, "");
}

TEST(ConverterTest, WithoutNamesPlayersStayAsInTheExport) {
    const auto output = run({kSamples + "/loot-history.xml"});
    EXPECT_EQ(output.status, converter::kSuccess);
    // Only the first line is compared, newline included. Zoë keeps the export's spelling because
    // no table was given, and the missing table brings no failure.
    EXPECT_EQ(output.standardOutput.substr(0, output.standardOutput.find('\n') + 1),
              "!dkp [add] [Zoë] [250] [17204] [Eye of Sulfuras]\n");
}

TEST(ConverterTest, WarningsGoToStandardError) {
    engine::testing::TempDirectory directory;
    // The first entry has three values for two players, so they cannot be paired and the entry is
    // skipped. The second is sound and must still be converted, which makes the run a success with
    // a warning.
    const std::string xml = directory.write(
        "export.xml",
        core::testing::dkpHistory(core::testing::historyEntry("Anna,Bo", "1,2,3", "DKP Adjust") +
                                  core::testing::historyEntry("Cy", "4", "DKP Adjust")));
    const auto output = run({xml});
    EXPECT_EQ(output.status, converter::kSuccess);
    EXPECT_EQ(output.standardOutput, "!dkp [add] [Cy] [4] [-] [DKP Adjust]\n");
    EXPECT_EQ(
        output.standardError,
        "warning: historyentry 1 skipped: its dkp '1,2,3' holds 3 values for the 2 players of playerstring "
        "'Anna,Bo'.\n");
}

TEST(ConverterTest, FailuresWriteTheErrorAndNothingElse) {
    engine::testing::TempDirectory directory;
    // The first entry is good and the second has a number that cannot be read. Standard output
    // must stay empty all the same, so a partly converted export is not passed on.
    const std::string partly = directory.write(
        "partly.xml", core::testing::dkpHistory(core::testing::historyEntry("Anna", "1", "x") +
                                                core::testing::historyEntry("Bo", "many", "x")));
    // Never created. The cases add endings to this path, which gives further paths that do not
    // exist.
    const std::string missing = (directory.path() / "missing.xml").string();
    const std::string emptyCsv = directory.write("empty.csv", "");
    // Holds owning strings, because the paths and messages are put together while the test runs
    // and would leave plain views dangling.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    // Each error is the complete text, so no warning or usage help may stand beside it. Control
    // characters in a path must appear as visible text: the byte 0x1b comes out as the four
    // characters \x1b. A folder and a missing file are told apart, and an empty names table stops
    // the run even though the export is good.
    const Case cases[] = {
        {"missing export",
         {missing},
         "error: The file '" + missing + "' cannot be read: there is no such file.\n"},
        {"missing names CSV",
         {"--names", missing + ".csv", kSamples + "/dkp-history.xml"},
         "error: The file '" + missing + ".csv' cannot be read: there is no such file.\n"},
        {"a folder as the export",
         {directory.path().string()},
         "error: The file '" + directory.path().string() + "' cannot be read: it is a folder, not a file.\n"},
        {"bad number after good entries",
         {partly},
         "error: historyentry 2, element 'dkp' ('many'): invalid stoi argument\n"},
        {"control characters of a path escaped",
         {missing + "\x1b]0;x\x07"},
         "error: The file '" + missing + "\\x1b]0;x\\x07' cannot be read: there is no such file.\n"},
        {"empty names CSV", {"--names", emptyCsv, kSamples + "/dkp-history.xml"}, "error: CSV is empty.\n"},
        {"names CSV given as export",
         {kSamples + "/names.csv"},
         "error: The file '" + kSamples +
             "/names.csv' is not well-formed XML: text that runs on to the end with no tag after it at line "
             "1.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An iterator does not convert to a view, so the braces pick the vector's range
        // constructor and make one view per string. The strings stay in the case, which outlives
        // the call.
        const auto output = run({c.arguments.begin(), c.arguments.end()});
        EXPECT_EQ(output.status, converter::kConversionFailed);
        EXPECT_EQ(output.standardOutput, "");
        EXPECT_EQ(output.standardError, c.error);
    }
}

TEST(ConverterTest, ADashReadsTheExportFromStandardInput) {
    // tmpfile opens in binary mode for writing and reading, so the sample's bytes are not
    // translated on any platform.
    std::FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    const std::string xml = readFileBytes(kSamples + "/dkp-history.xml");
    std::fwrite(xml.data(), 1, xml.size(), input);
    // The C library requires repositioning between writing and reading the same stream. Without it
    // the converter would also start at the end of the data.
    std::rewind(input);
    const std::string names = kSamples + "/names.csv";
    const std::vector<std::string_view> arguments = {"--names", names, "-"};
    // The second argument stands in for standard input, which the dash selects. The test opened
    // the stream and closes it itself after the call.
    const auto output = converter::runConverter(arguments, input);
    std::fclose(input);
    EXPECT_EQ(output.status, converter::kSuccess);
    EXPECT_EQ(output.standardError, "");
    EXPECT_EQ(output.standardOutput, readFileBytes(kSamples + "/dkp-history.clipboard"));
}

TEST(ConverterTest, NamesWarningsGoToStandardError) {
    engine::testing::TempDirectory directory;
    // The second row has no semicolon, so it maps 'bo' to itself and brings the first warning. The
    // export's only player is Cy, whom neither row names, which brings the second. Neither stops
    // the conversion, and Cy keeps the name from the export.
    const std::string names = directory.write("names.csv", "anna.k;Anna\nbo\n");
    const std::string xml = directory.write(
        "export.xml", core::testing::dkpHistory(core::testing::historyEntry("Cy", "4", "DKP Adjust")));
    const auto output = run({"--names", names, xml});
    EXPECT_EQ(output.status, converter::kSuccess);
    EXPECT_EQ(output.standardOutput, "!dkp [add] [Cy] [4] [-] [DKP Adjust]\n");
    EXPECT_EQ(output.standardError,
              "warning: names row 2 ('bo') has no semicolon, so it maps the name to itself; the other rows "
              "separate the chat name and the in-game name by a semicolon.\n"
              "warning: Not one of the 1 player names in the export is an in-game name of the names table (2 "
              "rows), so every player keeps the name the export gives.\n");
}

// Whatever the file utilities' search paths are: the messages name the file as it was given.
TEST(ConverterTest, RelativePathsAreTakenFromTheWorkingDirectory) {
    // The message must repeat the path exactly as given, with no folder put in front of it.
    const auto output = run({"no-such-export.xml"});
    EXPECT_EQ(output.status, converter::kConversionFailed);
    EXPECT_EQ(output.standardError,
              "error: The file 'no-such-export.xml' cannot be read: there is no such file.\n");

    engine::testing::TempDirectory directory;
    directory.write("names.csv", readFileBytes(kSamples + "/names.csv"));
    directory.write("dkp-history.xml", readFileBytes(kSamples + "/dkp-history.xml"));
    // The working directory belongs to the whole process, so it is saved here and put back
    // straight after the run. Later tests use relative paths too, and the temporary directory
    // should not be the current one when this test ends.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    const auto relative = run({"--names", "names.csv", "dkp-history.xml"});
    std::filesystem::current_path(before);
    EXPECT_EQ(relative.status, converter::kSuccess);
    EXPECT_EQ(relative.standardOutput, readFileBytes(kSamples + "/dkp-history.clipboard"));
}

TEST(ConverterTest, UsageErrors) {
    // Views are enough here because the arguments are string literals, which last as long as the
    // program.
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        const char* problem;
    };
    // The files named here are not created by the test. The expected status is a usage error, not
    // a failed conversion, so the arguments must be judged before any file is opened.
    const Case cases[] = {
        {"nothing", {}, "no export given"},
        {"only names", {"--names", "names.csv"}, "no export given"},
        {"names without a value", {"export.xml", "--names"}, "--names needs the path of a names CSV"},
        {"names twice",
         {"--names", "a.csv", "--names=b.csv", "export.xml"},
         "--names is given more than once"},
        {"two exports",
         {"a.xml", "b.xml"},
         "only one export can be converted at a time, but 'b.xml' follows 'a.xml'"},
        {"unknown option", {"--verbose", "a.xml"}, "unknown option '--verbose'"},
        {"single-dash option", {"-d", "a.xml"}, "unknown option '-d'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto output = run(c.arguments);
        EXPECT_EQ(output.status, converter::kUsageError);
        EXPECT_EQ(output.standardOutput, "");
        // Compares the whole text, so the usage lines here must change together with the
        // converter's.
        EXPECT_EQ(output.standardError,
                  std::string("pointbridge-convert: ") + c.problem +
                      "\nUsage: pointbridge-convert [--names NAMES.csv] [--describe] [--part-size N] "
                      "[--part K]\n                           [--sent FILE] EXPORT.xml\nTry "
                      "'pointbridge-convert --help' for more information.\n");
    }
}

TEST(ConverterTest, HelpExplainsTheContract) {
    // All three spellings must give the help as a success, although no export is named, which
    // without them is a usage error.
    for (const char* option : {"--help", "-h", "/?"}) {
        SCOPED_TRACE(option);
        const auto output = run({option});
        EXPECT_EQ(output.status, converter::kSuccess);
        EXPECT_EQ(output.standardError, "");
        EXPECT_TRUE(output.standardOutput.starts_with(
            "Usage: pointbridge-convert [--names NAMES.csv] [--describe] [--part-size N] [--part K]\n"
            "                           [--sent FILE] EXPORT.xml\n"));
        // Looks only for key phrases, so the wording around them can change freely. The blanks
        // around the 2 keep it from matching a digit inside a longer number.
        for (const char* topic :
             {"--names NAMES.csv", "--describe", "Standard output", "standard error", "working directory",
              "Exit status", "  2  ", "'-' reads the export from standard input", "1 GiB"}) {
            EXPECT_NE(output.standardOutput.find(topic), std::string::npos) << topic;
        }
    }
}

// After the double dash both words are file names, not options. The proof is the failure for a
// missing file: taken as options, '-h' would succeed with the help, and '--describe' alone would
// be a usage error. No files with these names may exist in the working directory.
TEST(ConverterTest, DoubleDashEndsTheOptions) {
    for (const char* argument : {"--describe", "-h"}) {
        SCOPED_TRACE(argument);
        const auto output = run({"--", argument});
        EXPECT_EQ(output.status, converter::kConversionFailed);
        EXPECT_EQ(output.standardError,
                  "error: The file '" + std::string(argument) + "' cannot be read: there is no such file.\n");
    }
}

}  // namespace
