// The Windows file service against the real file system: UTF-8 paths with letters outside
// the ANSI code page go through the UTF-16 calls, and the per-user writable directory sits
// under the local application data.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/testing/WideText.h"

namespace {

using engine::testing::utf8FromWide;
using engine::testing::wideFromUtf8;

// Takes its own copy, changes it and returns it. Windows hands out backslashes while the
// expectations compare whole strings with forward slashes. Replacing single bytes leaves other
// letters intact, since the backslash byte never occurs inside a multi-byte UTF-8 sequence.
std::string withForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

class FileUtilsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        _files = engine::FileUtils::instance();
        ASSERT_NE(_files, nullptr);
        wchar_t temp[MAX_PATH] = {};
        // Zero means failure. On success the path ends in a backslash, so the folder name can be
        // appended without a separator.
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        // The process id keeps runs at the same time apart, and the Cyrillic letters put a
        // non-ASCII folder into the path of each file made under it. The closing slash lets tests
        // append names directly.
        _root = withForwardSlashes(utf8FromWide(temp)) + "pointbridge-" +
                std::to_string(GetCurrentProcessId()) + "-Зоя/";
        ASSERT_TRUE(_files->createDirectory(_root));
    }
    void TearDown() override {
        // GoogleTest calls this even after a failed assertion in SetUp, when the service may be
        // null or the root not yet built.
        if (_files != nullptr && !_root.empty()) {
            _files->removeDirectory(_root);
        }
        engine::FileUtils::destroyInstance();
    }

    engine::FileUtils* _files = nullptr;
    std::string _root;
};

TEST_F(FileUtilsWindowsTest, NonAsciiPathsAreWrittenReadListedRenamedAndRemoved) {
    const std::string folder = _root + "Ёлка ü/";
    const std::string file = folder + "Zoë-export.xml";
    ASSERT_TRUE(_files->createDirectory(folder));
    ASSERT_TRUE(_files->writeString("<dkphistory/>", file));

    EXPECT_TRUE(_files->fileExists(file));
    EXPECT_TRUE(_files->directoryExists(folder));
    // The size is in bytes: ten letters and three signs make 13.
    EXPECT_EQ(_files->fileSize(file), 13);
    EXPECT_EQ(_files->readText(file), "<dkphistory/>");
    // The system knows the file by the UTF-16 form of the name: the bytes were not taken as ANSI.
    EXPECT_NE(GetFileAttributesW(wideFromUtf8(file).c_str()), INVALID_FILE_ATTRIBUTES);
    // The comparison is of order too: the two dot entries come first, carrying the folder's path
    // and a closing slash.
    EXPECT_EQ(_files->listFiles(folder), (std::vector<std::string>{folder + "./", folder + "../", file}));

    const std::string renamed = folder + "Имена.csv";
    EXPECT_TRUE(_files->renameFile(file, renamed));
    EXPECT_FALSE(_files->fileExists(file));
    std::vector<std::string> tree;
    _files->listFilesRecursively(_root, tree);
    // Unlike the plain listing, the recursive one has no dot entries. A folder comes before its
    // contents and keeps its closing slash.
    EXPECT_EQ(tree, (std::vector<std::string>{folder, renamed}));

    EXPECT_TRUE(_files->removeFile(renamed));
    EXPECT_FALSE(_files->fileExists(renamed));
    EXPECT_TRUE(_files->removeDirectory(folder));
    EXPECT_FALSE(_files->directoryExists(folder));
}

// The system refuses to open a directory as a file with "access denied"; the cause says
// directory all the same.
TEST_F(FileUtilsWindowsTest, ReadingAsGivenTellsWhyTheFileDidNotOpen) {
    ASSERT_TRUE(_files->createDirectory(_root + "folder"));
    ASSERT_TRUE(_files->writeString("x", _root + "plain.txt"));
    struct Case {
        const char* label;
        std::string path;
        engine::ReadStatus status;
        engine::OpenFailure failure;
    };
    // Windows has separate error codes for a missing file and a missing folder on the way to it;
    // both have to come out as notFound.
    const Case cases[] = {
        {"no such file", _root + "gone.csv", engine::ReadStatus::openFailed, engine::OpenFailure::notFound},
        {"no such folder", _root + "gone/x.csv", engine::ReadStatus::openFailed,
         engine::OpenFailure::notFound},
        {"a directory", _root + "folder", engine::ReadStatus::openFailed, engine::OpenFailure::directory},
        {"a file", _root + "plain.txt", engine::ReadStatus::success, engine::OpenFailure::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text;
        engine::ResizableBufferAdapter<std::string> sink(text);
        const engine::ReadOutcome outcome =
            _files->readFileAsGiven(c.path, sink, engine::FileUtils::kReadLimit);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.openFailure, c.failure);
    }
}

TEST_F(FileUtilsWindowsTest, WritableDirectoryIsTheExecutablesFolderInLocalApplicationData) {
    PWSTR localAppData = nullptr;
    // The shell allocates the string and the caller frees it with CoTaskMemFree, which is why the
    // expected path is built as a copy first. The returned path has no closing backslash, so the
    // next part starts with a slash.
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &localAppData)));
    const std::string expected =
        withForwardSlashes(utf8FromWide(localAppData)) + "/engine_file_utils_windows_tests/";
    CoTaskMemFree(localAppData);

    EXPECT_EQ(_files->writableDirectory(), expected);
    EXPECT_TRUE(_files->directoryExists(expected));
}

}  // namespace
