#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/tests/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::ReadStatus;

std::string logged;
void captureLog(std::string_view piece) { logged.append(piece); }

// Every test starts from a fresh service and a fresh temporary tree.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        files = FileUtils::instance();
        ASSERT_NE(files, nullptr);
        logged.clear();
        engine::setLogSink(&captureLog);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        FileUtils::destroyInstance();
    }

    std::string root() const { return temp.path(); }

    FileUtils* files = nullptr;
    engine::tests::TempDirectory temp;
};

std::string executableDirectory() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

TEST_F(FileUtilsTest, StartsWithTheResourceRootAndOneEmptyResolution) {
    const std::string resources = executableDirectory() + "Resources/";
    EXPECT_EQ(files->resourceRoot(), resources);
    EXPECT_EQ(files->searchPaths(), std::vector<std::string>{resources});
    EXPECT_EQ(files->resolutionDirectories(), std::vector<std::string>{""});
    EXPECT_TRUE(files->requestedSearchPaths().empty());
}

TEST_F(FileUtilsTest, OnlyAPathStartingWithSlashIsAbsolute) {
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {{"/x/y.csv", true}, {"/", true}, {"//server/share", true}, {"C:/x/y.csv", false},
                          {"x/y.csv", false}, {"", false}, {"./a", false},           {"\\x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files->isAbsolute(c.path), c.absolute);
    }
}

TEST_F(FileUtilsTest, ReadsWholeFilesByteForByte) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty.csv", ""},
        {"bom.csv",
         "\xEF\xBB\xBF"
         "Anna,Ærwen\r\n"},
        {"zeros.bin", std::string("a\0b\0", 4)},
        {"large.txt", std::string(1 << 20, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        temp.write(c.name, c.content);
        std::string text;
        engine::ResizableBufferAdapter<std::string> sink(text);
        EXPECT_EQ(files->readContents(root() + c.name, sink), ReadStatus::success);
        EXPECT_EQ(text, c.content);
        EXPECT_EQ(files->readText(root() + c.name), c.content);
        const engine::Data bytes = files->readBytes(root() + c.name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.bytes()), bytes.size()), c.content);
    }
    EXPECT_EQ(logged, "");
}

TEST_F(FileUtilsTest, ReadFailuresGiveAStatusAndOneLogLine) {
    temp.makeDirectory("folder");
    struct Case {
        const char* label;
        std::string name;
        ReadStatus status;
        std::string log;
    };
    const Case cases[] = {
        {"empty name", "", ReadStatus::notExists, "FileUtils::readContents: the file name is empty\n"},
        {"missing relative", "nowhere.csv", ReadStatus::openFailed,
         "FileUtils::readContents: 'nowhere.csv' is not in any search path\n"},
        {"missing absolute", root() + "gone.csv", ReadStatus::openFailed,
         "FileUtils::readContents: cannot open '" + root() + "gone.csv': No such file or directory\n"},
        {"directory", root() + "folder", ReadStatus::openFailed,
         "FileUtils::readContents: cannot open '" + root() + "folder': it is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        logged.clear();
        std::string text = "untouched";
        engine::ResizableBufferAdapter<std::string> sink(text);
        EXPECT_EQ(files->readContents(c.name, sink), c.status);
        EXPECT_EQ(text, "untouched");
        EXPECT_EQ(logged, c.log);
        EXPECT_EQ(files->readText(c.name), "");
    }
}

TEST_F(FileUtilsTest, AbsoluteNamesResolveUnchangedAndMissingNamesAreAskedAgain) {
    EXPECT_EQ(files->resolvePath("/x/y.csv"), "/x/y.csv");
    EXPECT_EQ(files->resolvePath(""), "");

    files->setSearchPaths({root()});
    EXPECT_EQ(files->resolvePath("later.csv"), "");
    temp.write("later.csv", "x");
    EXPECT_EQ(files->resolvePath("later.csv"), root() + "later.csv");
}

TEST_F(FileUtilsTest, ACachedPathOutlivesTheFile) {
    files->setSearchPaths({root()});
    temp.write("names.csv", "x");
    EXPECT_EQ(files->resolvePath("names.csv"), root() + "names.csv");
    fs::remove(root() + "names.csv");
    EXPECT_EQ(files->resolvePath("names.csv"), root() + "names.csv");
    files->clearPathCaches();
    EXPECT_EQ(files->resolvePath("names.csv"), "");
}

}  // namespace
