/*
 * Exercises the FileUtils calls that change or list the file system: creating, removing, renaming,
 * measuring, listing and writing. A test lays out its tree with temp, acts through files, then
 * compares the returned value, what is left on disk and often the exact log text. Captured text
 * builds up within a test, so tables that compare a message clear the log before each row, and a
 * single check at the end of a test also proves that the earlier successful calls were silent.
 * Paths are made by appending to root(), which already ends in a slash.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/tests/FileServiceTest.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

class FileManagementTest : public engine::testing::FileServiceTest {
protected:
    // The system returns directory entries in no fixed order, so whole listings can be compared
    // only after sorting. In the sorted result "../" comes before "./", because '.' is a lower
    // byte than '/'.
    std::vector<std::string> sortedListing(const std::string& directory) const {
        std::vector<std::string> entries = files->listFiles(directory);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

TEST_F(FileManagementTest, CreatesMissingDirectoriesPieceByPiece) {
    temp.makeDirectory("a");
    struct Case {
        const char* name;
        std::string path;
    };
    // Only the missing pieces are made: with a present, the first row adds b and then c. The empty
    // piece left by a final or doubled slash is no error, and a directory that already exists
    // counts as success.
    const Case cases[] = {
        {"only a exists", root() + "a/b/c"},
        {"final slash", root() + "x/y/"},
        {"already there", root() + "a"},
        {"doubled slash", root() + "d//e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(files->createDirectory(c.path));
        EXPECT_TRUE(fs::is_directory(c.path));
    }
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(FileManagementTest, CreatingADirectoryWhereAFileStandsFails) {
    temp.write("file", "keep");
    struct Case {
        const char* name;
        std::string path;
        std::string log;
    };
    // Each row fails at a different point. A file at the path itself gets its own wording, a file
    // used as a parent gives the system's error text, and an empty path has a message without
    // quotes.
    const Case cases[] = {
        {"file at the path", root() + "file",
         "FileUtils::createDirectory: '" + root() + "file' exists and is not a directory\n"},
        {"file on the way", root() + "file/sub",
         "FileUtils::createDirectory: cannot create '" + root() + "file/sub': Not a directory\n"},
        {"empty path", "", "FileUtils::createDirectory: the path is empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.clear();
        EXPECT_FALSE(files->createDirectory(c.path));
        EXPECT_EQ(logCapture.text(), c.log);
    }
    // The refused calls must not have replaced or truncated the file that stood in the way.
    EXPECT_EQ(files->readText(root() + "file"), "keep");
}

TEST_F(FileManagementTest, RemovesATreeWithReadOnlyFiles) {
    temp.makeDirectory("tree/sub/deeper");
    temp.write("tree/top.txt", "1");
    temp.write("tree/sub/deeper/locked.txt", "2");
    // On Linux, removing a file needs write permission on its directory and not on the file, so a
    // file its owner may only read must not stop the removal.
    fs::permissions(root() + "tree/sub/deeper/locked.txt", fs::perms::owner_read);
    EXPECT_TRUE(files->removeDirectory(root() + "tree"));
    EXPECT_FALSE(fs::exists(root() + "tree"));
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(FileManagementTest, RemovingATreeNeverFollowsALinkOutOfIt) {
    temp.makeDirectory("outside");
    temp.write("outside/precious.txt", "keep");
    temp.makeDirectory("tree");
    // One link leads to a directory and one to a file. Removal has to delete the links themselves;
    // a walk that went through the first would delete precious.txt outside the tree.
    fs::create_directory_symlink(root() + "outside", root() + "tree/link");
    fs::create_symlink(root() + "outside/precious.txt", root() + "tree/file-link");
    // The tree is named with a final slash here and without one in the other tests; both forms are
    // accepted.
    EXPECT_TRUE(files->removeDirectory(root() + "tree/"));
    EXPECT_FALSE(fs::exists(root() + "tree"));
    EXPECT_EQ(files->readText(root() + "outside/precious.txt"), "keep");

    // A link given as the tree itself is not a directory to empty.
    fs::create_directory_symlink(root() + "outside", root() + "top-link");
    EXPECT_FALSE(files->removeDirectory(root() + "top-link"));
    // The quoted path ends in a slash that the argument lacked, so the service completes the
    // directory name before reporting. As this is the whole log, the removal of the tree above
    // wrote nothing.
    EXPECT_EQ(logCapture.text(),
              "FileUtils::removeDirectory: cannot remove '" + root() + "top-link/': Not a directory\n");
    EXPECT_EQ(files->readText(root() + "outside/precious.txt"), "keep");
}

TEST_F(FileManagementTest, RemovingAMissingDirectoryFails) {
    // A missing directory is a failure for removal, whereas creating one that already exists
    // succeeds.
    EXPECT_FALSE(files->removeDirectory(root() + "none"));
    EXPECT_EQ(logCapture.text(),
              "FileUtils::removeDirectory: cannot remove '" + root() + "none/': No such file or directory\n");
}

TEST_F(FileManagementTest, RemovesFiles) {
    temp.write("gone.txt", "x");
    EXPECT_TRUE(files->removeFile(root() + "gone.txt"));
    EXPECT_FALSE(fs::exists(root() + "gone.txt"));
    // The second removal finds nothing, returns false and accounts for the only line in the log.
    EXPECT_FALSE(files->removeFile(root() + "gone.txt"));
    EXPECT_EQ(logCapture.text(),
              "FileUtils::removeFile: cannot remove '" + root() + "gone.txt': No such file or directory\n");
}

TEST_F(FileManagementTest, RenameReplacesAnExistingTarget) {
    temp.write("new.txt", "new");
    temp.write("old.txt", "old");
    // The existing target is replaced without a separate removal, so one file is left and it holds
    // the text of the source.
    EXPECT_TRUE(files->renameFile(root() + "new.txt", root() + "old.txt"));
    EXPECT_EQ(files->readText(root() + "old.txt"), "new");
    EXPECT_FALSE(fs::exists(root() + "new.txt"));

    // This form takes a directory and two names inside it; the directory comes with its final
    // slash.
    EXPECT_TRUE(files->renameFile(root(), "old.txt", "moved.txt"));
    EXPECT_EQ(files->readText(root() + "moved.txt"), "new");

    EXPECT_FALSE(files->renameFile(root() + "absent.txt", root() + "moved.txt"));
    EXPECT_EQ(logCapture.text(), "FileUtils::renameFile: cannot move '" + root() + "absent.txt' to '" +
                                     root() + "moved.txt': No such file or directory\n");
    // A rename whose source is missing must leave the target as it was.
    EXPECT_EQ(files->readText(root() + "moved.txt"), "new");
}

TEST_F(FileManagementTest, FileSizeIsZeroWhenTheFileCannotBeAsked) {
    temp.write("five.txt", "12345");
    EXPECT_EQ(files->fileSize(root() + "five.txt"), 5);
    // An empty file also has size 0, so the returned number alone can't show a failure; the log
    // line does.
    EXPECT_EQ(files->fileSize(root() + "none.txt"), 0);
    EXPECT_EQ(logCapture.text(), "FileUtils::fileSize: cannot ask the size of '" + root() +
                                     "none.txt': No such file or directory\n");
}

TEST_F(FileManagementTest, ListsADirectoryWithDotEntries) {
    temp.makeDirectory("empty");
    // Even an empty directory lists two entries, itself and its parent, both with the slash that
    // marks directories.
    EXPECT_EQ(sortedListing(root() + "empty"),
              (std::vector<std::string>{root() + "empty/../", root() + "empty/./"}));

    temp.makeDirectory("full/sub");
    temp.write("full/a.txt", "");
    // With root() as a search path the relative name "full" can be found. Both spellings below
    // must give the same full paths.
    files->setSearchPaths({root()});
    const std::vector<std::string> expected{root() + "full/../", root() + "full/./", root() + "full/a.txt",
                                            root() + "full/sub/"};
    EXPECT_EQ(sortedListing("full"), expected);
    EXPECT_EQ(sortedListing(root() + "full/"), expected);
    // An empty result therefore means the directory could not be listed, since an existing one
    // gives at least the dot entries.
    EXPECT_TRUE(files->listFiles(root() + "missing").empty());

    // Listing the top directory must not double the slash, as in "//tmp/". Only membership is
    // checked, because the other entries differ between machines.
    const std::vector<std::string> top = files->listFiles("/");
    EXPECT_NE(std::find(top.begin(), top.end(), "/tmp/"), top.end());
    EXPECT_NE(std::find(top.begin(), top.end(), "/./"), top.end());
}

TEST_F(FileManagementTest, ListsATreeDepthFirstWithoutEnteringLinks) {
    temp.makeDirectory("tree/sub/deeper");
    temp.write("tree/a.txt", "");
    temp.write("tree/sub/b.txt", "");
    // A link back to the top would never end a walk that followed it.
    fs::create_directory_symlink(root() + "tree", root() + "tree/sub/loop");
    // The recursive call appends to the vector it is given, so an entry already there has to
    // survive at the front.
    std::vector<std::string> entries{"kept"};
    files->listFilesRecursively(root() + "tree", entries);

    ASSERT_EQ(entries.front(), "kept");
    const std::vector<std::string> listed(entries.begin() + 1, entries.end());
    // The sorted copy serves the comparison of names; listed keeps the delivered order for the
    // check below.
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    const std::string t = root() + "tree/";
    // Unlike the flat listing, the walk leaves out the dot entries. The link appears with a
    // directory's slash, but nothing beneath it is listed.
    EXPECT_EQ(sorted, (std::vector<std::string>{t + "a.txt", t + "sub/", t + "sub/b.txt", t + "sub/deeper/",
                                                t + "sub/loop/"}));
    // Every entry comes after the directory that holds it.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // The search starts at the second last character to step over a directory's own final
        // slash: "tree/sub/deeper/" has 16 characters, the slash found from index 14 is at 8, and
        // the first 9 characters give "tree/sub/".
        const std::string parent = listed[i].substr(0, listed[i].rfind('/', listed[i].size() - 2) + 1);
        // The top directory is not part of its own listing, so its direct children have no parent
        // entry to look for.
        if (parent != t) {
            const auto parentAt = std::find(listed.begin(), listed.end(), parent);
            ASSERT_NE(parentAt, listed.end()) << listed[i];
            EXPECT_LT(parentAt - listed.begin(), static_cast<std::ptrdiff_t>(i)) << listed[i];
        }
    }
}

TEST_F(FileManagementTest, WritesStringsAndBytesWhole) {
    EXPECT_TRUE(files->writeString("Zoë,Ærwen\r\n", root() + "names.csv"));
    EXPECT_EQ(files->readText(root() + "names.csv"), "Zoë,Ærwen\r\n");
    // Writing an empty string is a success and cuts the existing file to zero bytes.
    EXPECT_TRUE(files->writeString("", root() + "names.csv"));
    EXPECT_EQ(files->fileSize(root() + "names.csv"), 0);

    // The leading zero byte shows that the length decides how much is written, not a terminator.
    const std::uint8_t bytes[] = {0, 1, 2, 255};
    EXPECT_TRUE(files->writeData(engine::Data(bytes, sizeof bytes), root() + "b.bin"));
    EXPECT_EQ(files->readBytes(root() + "b.bin"), engine::Data(bytes, sizeof bytes));
    EXPECT_TRUE(files->writeMap({{"k", engine::Value(1)}}, root() + "m.plist"));
    EXPECT_EQ(files->mapFromFile(root() + "m.plist").at("k"), engine::Value(1));
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(FileManagementTest, WriteFailuresAreReported) {
    struct Case {
        const char* name;
        std::string path;
        std::string log;
    };
    // The first row fails on opening. /dev/full opens normally on Linux but refuses every write
    // for lack of space, so it reaches the write step, where "hello" gives the 5 in the message.
    const Case cases[] = {
        {"missing directory", root() + "none/x.txt",
         "FileUtils::writeString: cannot open '" + root() +
             "none/x.txt' for writing: No such file or directory\n"},
        {"a full device", "/dev/full",
         "FileUtils::writeString: wrote 0 of 5 bytes to '/dev/full': No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.clear();
        EXPECT_FALSE(files->writeString("hello", c.path));
        EXPECT_EQ(logCapture.text(), c.log);
    }
}

}  // namespace
