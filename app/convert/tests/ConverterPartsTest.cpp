/*
 * Checks how the converter cuts its commands into parts when --part-size or --part is given: what
 * reaches standard output, which info or warning lines go to standard error, and the exit status.
 * The fixture converts a long export with parts off and splits that text with splitIntoParts, and
 * its tests compare the converter's output with those pieces. SetUp must therefore succeed before
 * a test body can index a part. The tests without the fixture work on the files in data/samples,
 * mostly through tables of arguments and expected messages.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/convert/ConverterCommand.h"
#include "app/convert/tests/RunConverter.h"
#include "app/core/MessageParts.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/TempDirectory.h"

namespace converter = vemra::tallymark::converter;
namespace core = vemra::tallymark::tallymarker;
using core::testing::readFileBytes;
using core::testing::sourcePath;

namespace {

const std::string kSamples = sourcePath("data/samples").string();

// Takes owning strings, so a test can mix literals with values built on the spot, such as
// std::to_string(k).
converter::ConverterOutput run(const std::vector<std::string>& arguments) {
    return converter::testing::runOn(arguments);
}

// Follows the problem text of a usage error. The leading newline ends the problem's own line, so a
// case table holds the problem without one. The text is compared whole and must change together
// with the converter's usage text.
constexpr const char* kUsageTail =
    "\nUsage: pointbridge-convert [--names NAMES.csv] [--describe] [--part-size N] [--part K]\n"
    "                           [--sent FILE] EXPORT.xml\nTry 'pointbridge-convert --help' for more "
    "information.\n";

// An export whose commands take about 5,600 characters: three parts of the default size.
class ConverterPartsTest : public ::testing::Test {
protected:
    // The order matters: the export has to be on disk before the run, and the run's output is what
    // gets split. A fatal failure here makes GoogleTest skip the test body, so part() is not
    // called on an incomplete split.
    void SetUp() override {
        std::string entries;
        for (int i = 0; i < 80; ++i) {
            // The running number makes the lines differ, so a wrong part cannot compare equal by
            // chance. Zoë and Владимир take nine more bytes in UTF-8 than they have UTF-16 units,
            // so counting bytes would give another length.
            entries +=
                core::testing::historyEntry("Anna,Bo,Zoë,Владимир", std::to_string(i), "On Time Bonus");
        }
        _export = _directory.write("export.xml", core::testing::dkpHistory(entries));
        // Size 0 turns parts off, which gives the uncut text that the expected parts are taken
        // from.
        const converter::ConverterOutput whole = run({"--part-size", "0", _export});
        ASSERT_EQ(whole.status, converter::kSuccess);
        _commands = whole.standardOutput;
        // Tests that spell the size as 2000 compare with these parts too, so that literal and
        // kDefaultPartSize have to agree.
        _parts = core::data::splitIntoParts(_commands, core::data::kDefaultPartSize);
        ASSERT_EQ(_parts.parts.size(), 3U);
    }

    // The index counts from 0, while --part counts from 1. It is not checked here; SetUp's
    // assertion on three parts makes 0 to 2 valid.
    std::string part(std::size_t index) const {
        return std::string(core::data::partText(_commands, _parts.parts[index]));
    }

    engine::testing::TempDirectory _directory;
    std::string _export;
    std::string _commands;
    // Belongs to the text in _commands: partText needs both, so neither may change without the
    // other.
    core::data::MessageParts _parts;
};

TEST_F(ConverterPartsTest, LongCommandsComeInPartsWithOneEmptyLineBetween) {
    const converter::ConverterOutput output = run({"--part-size", "2000", _export});
    EXPECT_EQ(output.status, converter::kSuccess);
    // Each part keeps the newline of its last line, so one more newline is enough to make an empty
    // line.
    EXPECT_EQ(output.standardOutput, part(0) + "\n" + part(1) + "\n" + part(2));
    EXPECT_EQ(output.standardError,
              "info: 3 parts (at most 2000 characters each), one empty line between them\n");
}

// Scripts that read the converter's output as one text keep it: parts are asked for.
TEST_F(ConverterPartsTest, WithoutAPartsOptionLongCommandsStayWhole) {
    const converter::ConverterOutput output = run({_export});
    EXPECT_EQ(output.status, converter::kSuccess);
    // Joined with nothing between them, the parts give back the whole text, so the split neither
    // drops nor repeats a character.
    EXPECT_EQ(output.standardOutput, part(0) + part(1) + part(2));
    EXPECT_EQ(output.standardError, "");
}

TEST_F(ConverterPartsTest, PartKAlone) {
    for (std::size_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // No size is given, so the default applies, and the info line shows it as 2000.
        const converter::ConverterOutput output = run({"--part", std::to_string(k), _export});
        EXPECT_EQ(output.status, converter::kSuccess);
        EXPECT_EQ(output.standardOutput, part(k - 1));
        EXPECT_EQ(output.standardError,
                  "info: part " + std::to_string(k) + " of 3 (at most 2000 characters each)\n");
    }
    // The form with an equals sign must select the same text as an option followed by its value.
    const converter::ConverterOutput sized = run({"--part-size=2000", "--part=2", _export});
    EXPECT_EQ(sized.standardOutput, part(1));
}

// The arguments are well formed here, and the fault shows only once the commands have been
// counted. It still ends as a usage error with nothing on standard output, not as a failed
// conversion.
TEST_F(ConverterPartsTest, APartPastTheLastIsAUsageError) {
    const converter::ConverterOutput output = run({"--part", "4", _export});
    EXPECT_EQ(output.status, converter::kUsageError);
    EXPECT_EQ(output.standardOutput, "");
    EXPECT_EQ(output.standardError,
              std::string("pointbridge-convert: --part 4 asks for a part past the last: the "
                          "commands make 3 parts") +
                  kUsageTail);
}

TEST_F(ConverterPartsTest, ALineLongerThanThePartSizeIsWarnedAbout) {
    const converter::ConverterOutput output = run({"--part-size", "50", "--part", "1", _export});
    EXPECT_EQ(output.status, converter::kSuccess);
    // The + 1 keeps the newline, which belongs to the part.
    EXPECT_EQ(output.standardOutput, _commands.substr(0, _commands.find('\n') + 1));
    // Only the beginning and the end of standard error are compared, so whatever stands between
    // the first warning and the closing info line is left open.
    EXPECT_TRUE(output.standardError.starts_with(
        "warning: line 1 of the commands is 58 characters long, more than a part may hold (50): it is part 1 "
        "on its own, and the chat will not take it as one message.\n"))
        << output.standardError;
    EXPECT_TRUE(output.standardError.ends_with("info: part 1 of 80 (at most 50 characters each)\n"));
}

// Commands that fit one part are today's output, byte for byte; a part option only adds
// the count on standard error.
TEST(ConverterPartsSamplesTest, CommandsThatFitAreUnchanged) {
    // The options hold only what differs between cases; the loop appends the names table and the
    // export.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* standardError;
    };
    // With --part the info line names the part chosen, without it the number of parts. Size 0
    // reads 'parts off' in place of a limit. Both samples have to fit 363 characters, or the last
    // case would no longer report one part.
    const Case cases[] = {
        {"no part option", {}, ""},
        {"part size 0", {"--part-size", "0"}, "info: 1 part (parts off)\n"},
        {"part 1 of the default size", {"--part", "1"}, "info: part 1 of 1 (at most 2000 characters each)\n"},
        {"all parts of a size they fit",
         {"--part-size", "363"},
         "info: 1 part (at most 363 characters each)\n"},
    };
    for (const char* sample : {"dkp-history", "loot-history"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sample) + ": " + c.name);
            // A copy, because the case is const and is used again for the next sample.
            std::vector<std::string> arguments = c.options;
            arguments.insert(arguments.end(),
                             {"--names", kSamples + "/names.csv", kSamples + "/" + sample + ".xml"});
            const converter::ConverterOutput output = run(arguments);
            EXPECT_EQ(output.status, converter::kSuccess);
            EXPECT_EQ(output.standardOutput, readFileBytes(kSamples + "/" + sample + ".clipboard"));
            EXPECT_EQ(output.standardError, c.standardError);
        }
    }
}

TEST(ConverterPartsSamplesTest, TheDkpSampleInSmallParts) {
    const std::string xml = kSamples + "/dkp-history.xml";
    const std::string names = kSamples + "/names.csv";
    const std::string commands = readFileBytes(kSamples + "/dkp-history.clipboard");
    const core::data::MessageParts split = core::data::splitIntoParts(commands, 120);
    // More than two parts are required so that part 2 lies in the middle, neither first nor last,
    // and so that parts[1] exists.
    ASSERT_GT(split.parts.size(), 2U);
    const converter::ConverterOutput second =
        run({"--names", names, "--part-size", "120", "--part", "2", xml});
    EXPECT_EQ(second.status, converter::kSuccess);
    EXPECT_EQ(second.standardOutput, core::data::partText(commands, split.parts[1]));
    // Without --part-size the default applies. The sample fits one part of that size, so part 2 is
    // already past the last, and the message uses the singular.
    const converter::ConverterOutput beyond = run({"--names", names, "--part", "2", xml});
    EXPECT_EQ(beyond.status, converter::kUsageError);
    EXPECT_EQ(beyond.standardOutput, "");
    EXPECT_EQ(
        beyond.standardError,
        std::string("pointbridge-convert: --part 2 asks for a part past the last: the commands make 1 part") +
            kUsageTail);
}

TEST(ConverterPartsSamplesTest, UsageErrors) {
    // A real export, so the arguments alone can be the reason for the refusal.
    const std::string xml = kSamples + "/loot-history.xml";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* problem;
    };
    // Zero is a valid size but not a valid part number. A number must fill the whole value, so
    // '1x' is refused, and one too large to hold is refused, not cut down. A missing value gets
    // the message without the closing "not '...'". Repeating an option is an error in either
    // spelling, and '--parts' is not taken for '--part'.
    const Case cases[] = {
        {"part size not a number",
         {"--part-size", "many", xml},
         "--part-size needs a number of characters (UTF-16 code units; 0 turns parts off), not 'many'"},
        {"negative part size",
         {"--part-size=-1", xml},
         "--part-size needs a number of characters (UTF-16 code units; 0 turns parts off), not '-1'"},
        {"part size without a value",
         {xml, "--part-size"},
         "--part-size needs a number of characters (UTF-16 code units; 0 turns parts off)"},
        {"part 0", {"--part", "0", xml}, "--part needs a part number from 1 on, not '0'"},
        {"part with trailing text", {"--part", "1x", xml}, "--part needs a part number from 1 on, not '1x'"},
        {"part too large for a number",
         {"--part", "99999999999999999999999", xml},
         "--part needs a part number from 1 on, not '99999999999999999999999'"},
        {"part twice", {"--part", "1", "--part=2", xml}, "--part is given more than once"},
        {"part size twice",
         {"--part-size", "1", "--part-size", "2", xml},
         "--part-size is given more than once"},
        {"parts of descriptions",
         {"--describe", "--part", "1", xml},
         "--describe writes descriptions, which are not cut into parts"},
        {"an option that only begins like one", {"--parts", "1", xml}, "unknown option '--parts'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const converter::ConverterOutput output = run(c.arguments);
        EXPECT_EQ(output.status, converter::kUsageError);
        EXPECT_EQ(output.standardOutput, "");
        EXPECT_EQ(output.standardError, std::string("pointbridge-convert: ") + c.problem + kUsageTail);
    }
}

}  // namespace
