/*
 * Runs the log file in a real temporary folder: appending, moving a full file aside, cutting long
 * texts and going on after failures. Each fixture test starts the file, writes through writeLog
 * and reads the files back, while the capture receives the same lines through the log sink. The
 * open file is state shared by the whole process, so it is stopped after each of these tests. The
 * last test only checks how the previous log's name is formed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/LogFile.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDirectory.h"

namespace {

// A UTF-8 path as the file system takes it: on Windows the narrow calls would read it in the
// ANSI code page.
std::filesystem::path fileSystemPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string readWhole(const std::string& path) {
    // Binary mode keeps the line ends as written. A file that cannot be opened reads as an empty
    // text. The tests read while the log is still open, so each line must have reached the file
    // when writeLog returns.
    std::ifstream in(fileSystemPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LogFileTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the file is closed while its folder
    // still exists.
    void TearDown() override { engine::stopLogFile(); }

    // Sent to a capture, so that the test's own output stays readable; the file is written all
    // the same.
    engine::testing::LogCapture capture;
    // Must stay above the two paths, whose initialisers call root(): members are initialised in
    // the order of declaration.
    engine::testing::TempDirectory directory;
    const std::string path = directory.root() + "pointbridge.log";
    const std::string previousPath = directory.root() + "pointbridge.previous.log";
};

TEST_F(LogFileTest, LinesGoToTheFileAsUtf8AndARestartAppends) {
    directory.write("pointbridge.log", "an earlier run\n");
    ASSERT_TRUE(engine::startLogFile(path));
    EXPECT_EQ(engine::logFilePath(), path);
    engine::writeLog("read %d entries for %s", 2,
                     "Zo\xC3\xAB and \xD0\x92\xD0\xBB\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBC\xD0\xB8\xD1\x80");
    engine::writeLog("cost 5 \xE2\x82\xAC");

    const std::string expected =
        "an earlier run\n"
        "read 2 entries for Zo\xC3\xAB and \xD0\x92\xD0\xBB\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBC\xD0\xB8\xD1\x80\n"
        "cost 5 \xE2\x82\xAC\n";
    EXPECT_EQ(readWhole(path), expected);
    // The sink gets only what this run wrote, without the text that was already in the file.
    EXPECT_EQ(capture.text(), expected.substr(std::string("an earlier run\n").size()));

    engine::stopLogFile();
    EXPECT_EQ(engine::logFilePath(), "");
    engine::writeLog("after the file was stopped");
    EXPECT_EQ(readWhole(path), expected);
}

TEST_F(LogFileTest, AtItsBoundTheFileBecomesThePreviousLogAndANewOneBegins) {
    constexpr std::size_t kBound = 100;
    ASSERT_TRUE(engine::startLogFile(path, kBound));
    // 30 bytes a line: three fit in the bound, the fourth begins the next file.
    const std::string lines[] = {
        "line 1 ......................\n", "line 2 ......................\n",
        "line 3 ......................\n", "line 4 ......................\n",
        "line 5 ......................\n", "line 6 ......................\n",
        "line 7 ......................\n",
    };
    for (const std::string& line : lines) {
        ASSERT_EQ(line.size(), 30u);
        // writeLog adds the newline itself, so the precision leaves out the one the string ends
        // with: 29 bytes go in and 30 are written.
        engine::writeLog("%.*s", static_cast<int>(line.size() - 1), line.c_str());
    }

    EXPECT_EQ(readWhole(previousPath), lines[3] + lines[4] + lines[5]);
    EXPECT_EQ(readWhole(path), lines[6]);
    EXPECT_EQ(engine::logFilePath(), path);
}

TEST_F(LogFileTest, AStartOverTheBoundMovesTheOldFileAsideAtTheFirstLine) {
    // 91 bytes are under the bound, so the start alone moves nothing. The first line adds 23 and
    // would make 114, and only then is the old file moved.
    directory.write("pointbridge.log", std::string(90, 'o') + "\n");
    ASSERT_TRUE(engine::startLogFile(path, 100));
    engine::writeLog("first line of this run");
    EXPECT_EQ(readWhole(previousPath), std::string(90, 'o') + "\n");
    EXPECT_EQ(readWhole(path), "first line of this run\n");
}

TEST_F(LogFileTest, WhenThePreviousLogCannotBeKeptTheFileStartsAgainAndSaysSo) {
    // A folder in the previous log's place: nothing can be moved there.
    directory.makeDirectory("pointbridge.previous.log/in the way");
    // The folder in the way is not empty, so it can be neither replaced by a rename nor removed as
    // an empty one. Each line below takes 60 bytes, and the second one would pass the bound.
    ASSERT_TRUE(engine::startLogFile(path, 100));
    engine::writeLog("%s", std::string(59, 'a').c_str());
    engine::writeLog("%s", std::string(59, 'b').c_str());
    EXPECT_EQ(readWhole(path), "[the log could not be kept as " + previousPath +
                                   "; its earlier lines are lost]\n" + std::string(59, 'b') + "\n");
    EXPECT_EQ(engine::logFilePath(), path);
}

TEST_F(LogFileTest, ATextLongerThanTheBoundKeepsItsStartBetweenCharactersAndSaysWhatIsLeftOut) {
    // An odd room for the text: a cut by bytes alone would end inside a character.
    constexpr std::size_t kBound = 201;
    // The closing note takes 60 bytes with a three-digit count, which leaves at most 141 of the
    // 201 for the text. That is odd, so at most 140 bytes, or 70 whole characters, can be kept.
    ASSERT_TRUE(engine::startLogFile(path, kBound));
    const std::string earlier(60, 'e');
    engine::writeLog("%s", earlier.c_str());
    // Two-byte characters from the start: any cut that is not between two of them shows.
    std::string text;
    for (int i = 0; i < 150; ++i) {
        text += "\xC3\xAB";
    }
    engine::writeLog("%s", text.c_str());

    EXPECT_EQ(readWhole(previousPath), earlier + "\n");
    const std::string written = readWhole(path);
    EXPECT_LE(written.size(), kBound);
    // The earlier line has moved to the previous log, so this file starts with the text and the
    // note's position equals the number of bytes kept.
    const std::size_t note = written.find("\n[");
    ASSERT_NE(note, std::string::npos) << written;
    EXPECT_EQ(note % 2, 0u) << "cut inside a character";
    EXPECT_EQ(written.substr(0, note), text.substr(0, note));
    // The count includes the newline that writeLog adds to the 300 bytes: with 140 kept, 301 - 140
    // = 161 are reported.
    EXPECT_EQ(written.substr(note), "\n[" + std::to_string(text.size() + 1 - note) +
                                        " more bytes of this log text are left out of the file]\n");
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsLoggedAndTheLogGoesOnWithoutIt) {
    directory.makeDirectory("pointbridge.log");
    EXPECT_FALSE(engine::startLogFile(path));
    EXPECT_EQ(engine::logFilePath(), "");
    // rfind from position 0 tests for a prefix. The reason that follows comes from the system and
    // is not compared.
    EXPECT_EQ(capture.text().rfind("startLogFile: cannot open '" + path + "' for the log: ", 0), 0u)
        << capture.text();
    engine::writeLog("still logged");
    EXPECT_NE(capture.text().find("still logged\n"), std::string::npos);
}

TEST_F(LogFileTest, AFolderNamedInAnyScriptHoldsTheLogAndItsPreviousOne) {
    // A user folder under a name such as "Владимир Zoë".
    const std::string folder =
        directory.root() + "\xD0\x92\xD0\xBB\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBC\xD0\xB8\xD1\x80 Zo\xC3\xAB/";
    std::filesystem::create_directories(fileSystemPath(folder));
    // Each line takes 30 bytes with its newline. Two would make 60, over the bound of 40, so the
    // second line forces the move inside this folder too.
    ASSERT_TRUE(engine::startLogFile(folder + "pointbridge.log", 40));
    engine::writeLog("first line of thirty bytes...");
    engine::writeLog("second line of thirty bytes..");
    EXPECT_EQ(readWhole(folder + "pointbridge.previous.log"), "first line of thirty bytes...\n");
    EXPECT_EQ(readWhole(folder + "pointbridge.log"), "second line of thirty bytes..\n");
}

TEST(LogFilePreviousPathTest, ThePreviousLogKeepsTheExtensionLast) {
    struct Case {
        const char* name;
        const char* path;
        const char* previous;
    };
    // The addition goes before the last dot of the file name alone. Cutting at the last dot of the
    // whole path would turn /home/a.b/log into /home/a.previous.b/log. A backslash ends a folder
    // as well, and a leading dot does not begin an extension.
    const Case cases[] = {
        {"with an extension", "/home/a/.local/share/pointbridge/pointbridge.log",
         "/home/a/.local/share/pointbridge/pointbridge.previous.log"},
        {"a dot only in a folder", "/home/a.b/log", "/home/a.b/log.previous"},
        {"a Windows folder", "C:\\Users\\a.b\\pointbridge", "C:\\Users\\a.b\\pointbridge.previous"},
        {"a leading dot", "/tmp/.log", "/tmp/.log.previous"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::LogFile::previousPathFor(c.path), c.previous);
    }
}

}  // namespace
