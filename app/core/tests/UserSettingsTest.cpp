/*
 * Checks how settings text becomes a part size and a list of problems, first from strings, then
 * from files on disk. The strings go through userSettingsFromText together with the name s.txt,
 * which the messages quote back; the files go through readUserSettings. In the cases here a
 * refused line leaves the part size at 2000 and adds one message.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/UserSettings.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/TempDirectory.h"

namespace core = vemra::tallymark::tallymarker;
namespace data = core::data;

namespace {

TEST(UserSettingsTest, ReadsThePartSize) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t partSize;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"empty", "", 2000, {}},
        {"a part size", "part-size = 1500\n", 1500, {}},
        {"no spaces, CR LF, comments and blank lines", "# chat\r\n\r\npart-size=0\r\n", 0, {}},
        {"spaces and tabs around", "  part-size\t=\t 900  ", 900, {}},
        {"the last line counts", "part-size = 100\npart-size = 200\n", 200, {}},
        {"not a number",
         "part-size = lots\n",
         2000,
         {"s.txt, line 1: part-size must be a number of characters from 0 to 1000000, not 'lots'; it stays "
          "2000."}},
        {"negative",
         "part-size = -5\n",
         2000,
         {"s.txt, line 1: part-size must be a number of characters from 0 to 1000000, not '-5'; it stays "
          "2000."}},
        {"too large",
         "\npart-size = 1000001\n",
         2000,
         {"s.txt, line 2: part-size must be a number of characters from 0 to 1000000, not '1000001'; it "
          "stays 2000."}},
        {"an unknown setting",
         "partsize = 5\n",
         2000,
         {"s.txt, line 1: there is no setting 'partsize'; the one there is is part-size."}},
        {"no equals sign",
         "part-size 5\n",
         2000,
         {"s.txt, line 1: 'part-size 5' is no setting of the form name = value."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const data::UserSettings settings = data::userSettingsFromText(c.text, "s.txt");
        EXPECT_EQ(settings.partSize, c.partSize);
        // Whole messages are compared, so a change to their wording has to be made here as well.
        EXPECT_EQ(settings.problems, c.problems);
    }
}

TEST(UserSettingsTest, AMissingFileGivesTheDefaults) {
    engine::testing::TempDirectory directory;
    // Nothing has been written to the directory yet, so this read has to come before the write
    // below.
    const data::UserSettings missing = data::readUserSettings((directory.path() / "settings.txt").string());
    EXPECT_EQ(missing.partSize, data::kDefaultPartSize);
    EXPECT_TRUE(missing.problems.empty());

    const data::UserSettings read =
        data::readUserSettings(directory.write("settings.txt", "part-size = 1800\n"));
    EXPECT_EQ(read.partSize, 1800U);
    EXPECT_TRUE(read.problems.empty());
}

TEST(UserSettingsTest, TheFileLivesInThePerUserFolder) {
    EXPECT_TRUE(data::defaultUserSettingsPath().ends_with("/settings.txt"));
}

}  // namespace
