// The converter on a real Windows console: the test process makes a console of its own (Wine
// gives one only where a display is), starts the converter on it and reads back what the
// console shows, character by character.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/convert/tests/ProgramRunner.h"
#include "app/convert/tests/UnicodeNames.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/TempDirectory.h"

namespace {

namespace core = vemra::tallymark::tallymarker;
namespace testing = vemra::tallymark::converter::testing;
using core::testing::sourcePath;

const std::string kSamples = sourcePath("data/samples").string();

class ConverterConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << "no console could be made, error " << GetLastError();
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(console, INVALID_HANDLE_VALUE);
        // Wider than every line written, so none wraps.
        const BOOL sized = SetConsoleScreenBufferSize(console, COORD{240, 500});
        CloseHandle(console);
        ASSERT_TRUE(sized) << "the console's buffer could not be sized, error " << GetLastError();
        testing::writeUnicodeNames(_directory.path() / "names.csv");
    }

    void TearDown() override { FreeConsole(); }

    testing::ConsoleRun start(const std::vector<std::string>& arguments) const {
        const std::u8string directory = _directory.path().u8string();
        return testing::runProgramOnConsole(POINTBRIDGE_CONVERT_BINARY,
                                            std::string(directory.begin(), directory.end()), arguments);
    }

    engine::testing::TempDirectory _directory;
};

TEST_F(ConverterConsoleTest, CommandsShowChatNamesOutsideAscii) {
    const testing::ConsoleRun run = start({"--names", "names.csv", kSamples + "/loot-history.xml"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.shown, testing::kLootCommandsWithUnicodeNames);
}

// The console is written in chunks of 8192 UTF-8 bytes; these commands put both chunk ends
// inside a Cyrillic letter, which must not come out as two replacement characters.
TEST_F(ConverterConsoleTest, LongOutputKeepsEveryCharacterWhole) {
    const std::string line = "!dkp [add] [влад.к] [150] [19137] [Пояс яяяя]\n";
    std::string entries;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        entries += core::testing::lootEntry("Владимир", "Пояс яяяя", "19137", "150");
        expected += line;
    }
    std::ofstream(_directory.path() / "long.xml", std::ios::binary) << core::testing::lootHistory(entries);
    for (const std::size_t chunkEnd : {8192u, 16384u}) {
        ASSERT_EQ(static_cast<unsigned char>(expected[chunkEnd]) & 0xC0, 0x80) << chunkEnd;
    }

    const testing::ConsoleRun run = start({"--names", "names.csv", "long.xml"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.shown, expected);
}

TEST_F(ConverterConsoleTest, HelpUsageAndErrorsReachTheConsole) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> shownParts;
    };
    const Case cases[] = {
        {"help by /?", {"/?"}, 0, {"Usage: pointbridge-convert [--names NAMES.csv]", "-h, --help, /?"}},
        {"help by -h", {"-h"}, 0, {"Usage: pointbridge-convert [--names NAMES.csv]"}},
        {"usage error",
         {"--имя"},
         2,
         {"pointbridge-convert: unknown option '--имя'\n", "Try 'pointbridge-convert --help'"}},
        {"error naming a file",
         {"--names", "names.csv", "Экспорт-Zoë.xml"},
         1,
         {"error: ", "Экспорт-Zoë.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ConsoleRun run = start(c.arguments);
        EXPECT_EQ(run.status, c.status);
        for (const std::string& part : c.shownParts) {
            EXPECT_NE(run.shown.find(part), std::string::npos) << part << "\nnot in:\n" << run.shown;
        }
    }
}

}  // namespace
