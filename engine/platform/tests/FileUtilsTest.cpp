/*
 * Exercises how FileUtils turns a requested name into a path and reads what it finds there, along
 * with the settings that steer this. A relative name goes through the name lookup and is then
 * tried under each search path with each resolution directory; a path that was found is cached.
 * Reading fills a sink up to a byte limit and reports failure by a status and a log line. Further
 * tests cover file extensions, the writable directory and property lists. The log grows within a
 * test, so the order of calls and log checks matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/FileUtilsLinux.h"
#include "engine/platform/tests/FileServiceTest.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::ReadStatus;

// Adds nothing to its base; a type of its own gives these tests a separate suite name.
class FileUtilsTest : public engine::testing::FileServiceTest {};

// On Linux /proc/self/exe links to the running program, so the result doesn't depend on the
// working directory. Taking the parent drops the final slash, which is put back here.
std::string executableDirectory() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

TEST_F(FileUtilsTest, StartsWithTheResourceRootAndOneEmptyResolution) {
    const std::string resources = executableDirectory() + "Resources/";
    EXPECT_EQ(files->resourceRoot(), resources);
    // The resource root is searched although nothing was requested, while requestedSearchPaths
    // holds only what a caller has set.
    EXPECT_EQ(files->searchPaths(), std::vector<std::string>{resources});
    // The one empty entry means that a file is looked for directly in its folder, with no variant
    // directory in between.
    EXPECT_EQ(files->resolutionDirectories(), std::vector<std::string>{""});
    EXPECT_TRUE(files->requestedSearchPaths().empty());
}

TEST_F(FileUtilsTest, OnlyAPathStartingWithSlashIsAbsolute) {
    struct Case {
        const char* path;
        bool absolute;
    };
    // The first character alone decides. A drive letter or a backslash has no special meaning
    // here, so those paths count as relative.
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
    // An empty file is a success, and the byte order mark and line ends come through unchanged.
    // The literal is split after \xBF because the A of Anna is a hex digit and would be taken into
    // the escape. The zeros need their length of 4 given, or the string would end at the first
    // one.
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
        // The adapter writes into the string it was given, so the result of the read is found in
        // text.
        engine::ResizableBufferAdapter<std::string> sink(text);
        EXPECT_EQ(files->readContents(root() + c.name, sink), ReadStatus::success);
        EXPECT_EQ(text, c.content);
        EXPECT_EQ(files->readText(root() + c.name), c.content);
        const engine::Data bytes = files->readBytes(root() + c.name);
        // The size is passed along because a zero byte would otherwise end the string early.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.bytes()), bytes.size()), c.content);
    }
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(FileUtilsTest, ReadFailuresGiveAStatusAndOneLogLine) {
    temp.makeDirectory("folder");
    struct Case {
        const char* label;
        std::string name;
        ReadStatus status;
        std::string log;
    };
    // Only the empty name gives notExists; the other rows give openFailed. A relative name is
    // reported as missing from the search paths, an absolute one with the system's reason, and a
    // directory in words of its own.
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
        logCapture.clear();
        std::string text = "untouched";
        engine::ResizableBufferAdapter<std::string> sink(text);
        EXPECT_EQ(files->readContents(c.name, sink), c.status);
        // A failed read leaves the caller's string as it was, whereas readText below returns a new
        // empty one.
        EXPECT_EQ(text, "untouched");
        EXPECT_EQ(logCapture.text(), c.log);
        // Placed after the log comparison so that anything this second read logs stays out of it.
        EXPECT_EQ(files->readText(c.name), "");
    }
}

// Reading a path as given tells why it could not be opened, and takes a relative path from
// the working directory, never from the search paths.
TEST_F(FileUtilsTest, ReadingAsGivenTellsWhyTheFileDidNotOpen) {
    temp.makeDirectory("folder");
    temp.write("plain.txt", "x");
    struct Case {
        const char* label;
        std::string path;
        engine::ReadStatus status;
        engine::OpenFailure failure;
    };
    // The failure kind explains openFailed only. An empty path has the kind none as well, so none
    // does not mean success; the status has to be checked first. A file used as a directory counts
    // as not found.
    const Case cases[] = {
        {"empty path", "", ReadStatus::notExists, engine::OpenFailure::none},
        {"no such file", root() + "gone.csv", ReadStatus::openFailed, engine::OpenFailure::notFound},
        {"a file on the way", root() + "plain.txt/gone.csv", ReadStatus::openFailed,
         engine::OpenFailure::notFound},
        {"a directory", root() + "folder", ReadStatus::openFailed, engine::OpenFailure::directory},
        {"a file", root() + "plain.txt", ReadStatus::success, engine::OpenFailure::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text;
        engine::ResizableBufferAdapter<std::string> sink(text);
        const engine::ReadOutcome outcome = files->readFileAsGiven(c.path, sink, FileUtils::kReadLimit);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.openFailure, c.failure);
    }

    const fs::path before = fs::current_path();
    // The search paths hold only the resource root here, so finding plain.txt proves that the
    // working directory was used.
    fs::current_path(root());
    std::string text;
    engine::ResizableBufferAdapter<std::string> sink(text);
    const engine::ReadOutcome outcome = files->readFileAsGiven("plain.txt", sink, FileUtils::kReadLimit);
    // The working directory belongs to the whole process, so it is put back before anything is
    // checked.
    fs::current_path(before);
    EXPECT_EQ(outcome.status, ReadStatus::success);
    EXPECT_EQ(text, "x");
}

// A pipe holding `bytes`, its write end closed; the read end is named by /proc/self/fd.
class FilledPipe {
public:
    // Writes everything before there is a reader, so the bytes must fit into the pipe's buffer or
    // the write would block forever. Closing the write end afterwards lets a reader see the end of
    // the data instead of waiting for more.
    explicit FilledPipe(const std::string& bytes) {
        int ends[2] = {-1, -1};
        if (::pipe(ends) == 0) {
            _readEnd = ends[0];
            EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(ends[1]);
        }
    }
    ~FilledPipe() { ::close(_readEnd); }
    // A copy would close the same descriptor a second time.
    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;

    // Opening this name gives another descriptor for the same pipe, so what the service reads is
    // gone from _readEnd too. The name is valid only while this object lives.
    std::string path() const { return "/proc/self/fd/" + std::to_string(_readEnd); }
    // What the read left in the pipe.
    std::size_t remaining() const {
        // One read is enough for the few bytes left here; a remainder above 4096 would be reported
        // as 4096. It also takes the bytes out, so a second call would not give the same answer.
        // With the write end closed, an empty pipe gives 0 and doesn't block.
        char rest[4096];
        const ssize_t got = ::read(_readEnd, rest, sizeof rest);
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    }

private:
    int _readEnd = -1;
};

TEST_F(FileUtilsTest, ALimitStopsTheReadOneBytePastIt) {
    // The limit is inclusive: 1000 bytes are read, 1001 are refused.
    constexpr std::uint64_t kLimit = 1000;
    temp.write("limit.txt", std::string(kLimit, 'a'));
    temp.write("above.txt", std::string(kLimit + 1, 'a'));
    const FilledPipe pipeAtLimit(std::string(kLimit, 'p'));
    const FilledPipe pipeAbove(std::string(kLimit + 10, 'p'));
    struct Case {
        const char* label;
        std::string path;
        ReadStatus status;
        std::size_t size;
        std::string log;
    };
    // A regular file can be refused with its exact size in the message. Pipes and devices give no
    // size in advance, so their message can only say that more came than was allowed. /dev/zero
    // never ends, so only the limit stops that read. In each refused case the sink's string stays
    // empty.
    const Case cases[] = {
        {"file at the limit", root() + "limit.txt", ReadStatus::success, kLimit, ""},
        {"file above it", root() + "above.txt", ReadStatus::tooLarge, 0,
         "FileUtils::readContents: '" + root() +
             "above.txt' holds 1001 bytes, more than the 1000 this read takes\n"},
        {"pipe at the limit", pipeAtLimit.path(), ReadStatus::success, kLimit, ""},
        {"pipe above it", pipeAbove.path(), ReadStatus::tooLarge, 0,
         "FileUtils::readContents: '" + pipeAbove.path() +
             "' gives more than the 1000 bytes this read takes\n"},
        {"endless device", "/dev/zero", ReadStatus::tooLarge, 0,
         "FileUtils::readContents: '/dev/zero' gives more than the 1000 bytes this read takes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        logCapture.clear();
        std::string text;
        engine::ResizableBufferAdapter<std::string> sink(text);
        EXPECT_EQ(files->readContents(c.path, sink, kLimit), c.status);
        EXPECT_EQ(text.size(), c.size);
        EXPECT_EQ(logCapture.text(), c.log);
    }
    // The pipe held 1010 bytes. The read took 1001, the limit and the one byte that proves there
    // is more, which leaves 9. A read that fetched larger blocks would leave fewer.
    EXPECT_EQ(pipeAbove.remaining(), 9U);
}

TEST_F(FileUtilsTest, APipeLargerThanItsBufferReadsWhole) {
    // 3 MiB and 17 bytes, 3145745 in all, are more than the pipe can hold at once, so the data
    // must arrive in several pieces, and the total is no round block size.
    std::string content((std::size_t{3} << 20) + 17, '\0');
    for (std::size_t at = 0; at < content.size(); ++at) {
        // The pattern repeats every 23 bytes, which divides no power of two, so a block that was
        // lost, doubled or shifted would show in the comparison.
        content[at] = static_cast<char>('a' + at % 23);
    }
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    // The writing needs its own thread: once the pipe is full, a write waits until the other side
    // reads.
    std::thread writer([&] {
        for (std::size_t done = 0; done < content.size();) {
            // A write may take only part of what it is offered, so the next one starts after the
            // bytes already accepted.
            const ssize_t put = ::write(ends[1], content.data() + done, content.size() - done);
            if (put <= 0) {
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        ::close(ends[1]);
    });
    std::string text;
    engine::ResizableBufferAdapter<std::string> sink(text);
    const ReadStatus status = files->readContents("/proc/self/fd/" + std::to_string(ends[0]), sink);
    // The thread uses content and ends by reference, so it has to finish before the test moves on.
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(status, ReadStatus::success);
    // Compared inside EXPECT_TRUE so that a failure prints a byte count and not two strings of 3
    // MB.
    EXPECT_TRUE(text == content) << text.size() << " bytes read";
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(FileUtilsTest, AbsoluteNamesResolveUnchangedAndMissingNamesAreAskedAgain) {
    // An absolute name is returned as it is, with no file having been made for it.
    EXPECT_EQ(files->resolvePath("/x/y.csv"), "/x/y.csv");
    EXPECT_EQ(files->resolvePath(""), "");

    files->setSearchPaths({root()});
    // A miss must not be remembered: the same request finds the file once it has been written.
    EXPECT_EQ(files->resolvePath("later.csv"), "");
    temp.write("later.csv", "x");
    EXPECT_EQ(files->resolvePath("later.csv"), root() + "later.csv");
}

TEST_F(FileUtilsTest, ACachedPathOutlivesTheFile) {
    files->setSearchPaths({root()});
    temp.write("names.csv", "x");
    EXPECT_EQ(files->resolvePath("names.csv"), root() + "names.csv");
    // The file is removed without the service's help, so the cached path remains and the next
    // request still returns it. A cached answer is no proof that the file exists.
    fs::remove(root() + "names.csv");
    EXPECT_EQ(files->resolvePath("names.csv"), root() + "names.csv");
    files->clearPathCaches();
    EXPECT_EQ(files->resolvePath("names.csv"), "");
}

TEST_F(FileUtilsTest, SearchPathsAreRootedAndEndInSlash) {
    const std::string resources = files->resourceRoot();
    struct Case {
        const char* name;
        std::vector<std::string> requested;
        std::vector<std::string> expected;
    };
    // A relative entry is placed under the resource root, and a missing final slash is added. The
    // root is appended as the last resort unless the request already names it. An empty entry
    // becomes the root and the root is still appended, so {""} gives it twice.
    const Case cases[] = {
        {"relative entry", {"data"}, {resources + "data/", resources}},
        {"the root itself is not added twice", {"x/", resources}, {resources + "x/", resources}},
        {"absolute entry", {"/opt/shared"}, {"/opt/shared/", resources}},
        {"empty entry is the root", {""}, {resources, resources}},
        {"nothing", {}, {resources}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files->setSearchPaths(c.requested);
        EXPECT_EQ(files->searchPaths(), c.expected);
        // The requested list is kept exactly as it was given, without the root or added slashes.
        EXPECT_EQ(files->requestedSearchPaths(), c.requested);
    }
}

TEST_F(FileUtilsTest, ResolutionDirectoriesKeepOneEmptyEntry) {
    files->setResolutionDirectories({"hd", "sd/"});
    // The empty entry is added at the end, so the variants are tried before the plain file.
    EXPECT_EQ(files->resolutionDirectories(), (std::vector<std::string>{"hd/", "sd/", ""}));
    // An empty entry that is already present keeps its place and no second one is added.
    files->setResolutionDirectories({"", "hd"});
    EXPECT_EQ(files->resolutionDirectories(), (std::vector<std::string>{"", "hd/"}));
    // With true the directory goes to the front and is tried first. Without it, as in the next
    // call, it goes to the very end, even behind the empty entry.
    files->addResolutionDirectory("xl", true);
    files->addResolutionDirectory("xs/");
    EXPECT_EQ(files->resolutionDirectories(), (std::vector<std::string>{"xl/", "", "hd/", "xs/"}));
}

TEST_F(FileUtilsTest, SearchesPathsOuterAndResolutionsInner) {
    temp.makeDirectory("first/fonts/hd");
    temp.makeDirectory("second/fonts/hd");
    temp.write("second/fonts/hd/a.ttf", "second hd");
    temp.write("first/fonts/a.ttf", "first plain");
    files->setSearchPaths({root() + "first", root() + "second"});
    // The stored list becomes "hd/" and "". The tries are then first/fonts/hd/a.ttf, which is
    // missing, and first/fonts/a.ttf, which is found before the second search path is looked at.
    files->setResolutionDirectories({"hd"});
    // The first search path wins even though only the second has the hd variant.
    EXPECT_EQ(files->resolvePath("fonts/a.ttf"), root() + "first/fonts/a.ttf");
    // The variant goes between the folder of the name and the file itself: "fonts/" and "hd/" and
    // "a.ttf". Both directories are passed with their final slash, and the result is empty when no
    // such file exists.
    EXPECT_EQ(files->candidatePath("fonts/a.ttf", "hd/", root() + "second/"),
              root() + "second/fonts/hd/a.ttf");
    EXPECT_EQ(files->candidatePath("fonts/a.ttf", "hd/", root() + "first/"), "");
    EXPECT_EQ(files->readText("fonts/a.ttf"), "first plain");
}

TEST_F(FileUtilsTest, ResolvesDirectories) {
    temp.makeDirectory("assets/maps");
    temp.write("assets/file", "");
    files->setSearchPaths({root() + "assets"});
    // A resolved directory comes back with a final slash, ready for a file name to be appended.
    EXPECT_EQ(files->resolveDirectory("maps"), root() + "assets/maps/");
    EXPECT_TRUE(files->directoryExists("maps"));
    EXPECT_FALSE(files->directoryExists("file"));
    EXPECT_TRUE(files->directoryExists(root() + "assets"));
    // The calls ending in At are given the place itself and not a name to search for. A file is no
    // directory for either kind of call, and a directory is no file.
    EXPECT_FALSE(files->directoryExistsAt(root() + "assets/file"));
    EXPECT_TRUE(files->fileExists("file"));
    EXPECT_FALSE(files->fileExists("maps"));
    EXPECT_FALSE(files->fileExistsAt(""));
}

TEST_F(FileUtilsTest, NameLookupRenamesRequestsAndEmptiesTheCaches) {
    temp.write("old.csv", "old");
    temp.write("new.csv", "new");
    files->setSearchPaths({root()});
    // Puts old.csv into the cache before the lookup is set, so the later answer of new.csv proves
    // that setting the lookup emptied it.
    EXPECT_EQ(files->resolvePath("old.csv"), root() + "old.csv");
    files->setNameLookup({{"old.csv", engine::Value("new.csv")}});
    EXPECT_EQ(files->lookupName("old.csv"), "new.csv");
    EXPECT_EQ(files->lookupName("other.csv"), "other.csv");
    EXPECT_EQ(files->resolvePath("old.csv"), root() + "new.csv");
    // The name is looked up first and then replaces the last part of the other path: "/data/" from
    // "/data/list.plist" with "new.csv". In the next check the other path has no slash and so adds
    // no directory.
    EXPECT_EQ(files->pathRelativeTo("old.csv", "/data/list.plist"), "/data/new.csv");
    EXPECT_EQ(files->pathRelativeTo("x.png", "list.plist"), "x.png");
}

TEST_F(FileUtilsTest, LoadsANameLookupOfVersionOne) {
    const std::string lookup = R"(<plist version="1.0"><dict>
        <key>filenames</key><dict><key>a.png</key><string>b.png</string></dict>
        <key>metadata</key><dict><key>version</key><integer>VERSION</integer></dict></dict></plist>)";
    struct Case {
        const char* version;
        const char* lookedUp;
    };
    // Version 1 is accepted and maps the name; with version 2 the entries are ignored and the name
    // stays as it is.
    const Case cases[] = {{"1", "b.png"}, {"2", "a.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string text = lookup;
        // The 7 is the length of the placeholder VERSION, which is swapped for the number of this
        // row.
        text.replace(text.find("VERSION"), 7, c.version);
        temp.write("lookup.plist", text);
        // Drops the mapping of the previous row, which would otherwise still give b.png for
        // version 2.
        files->setNameLookup({});
        files->loadNameLookup(root() + "lookup.plist");
        EXPECT_EQ(files->lookupName("a.png"), c.lookedUp);
    }
    // The version 2 row left the lookup empty, and a missing file adds nothing to it.
    files->loadNameLookup(root() + "missing.plist");
    EXPECT_EQ(files->lookupName("a.png"), "a.png");
}

TEST_F(FileUtilsTest, ExtensionIsLowerCasedFromTheLastDot) {
    struct Case {
        const char* path;
        const char* extension;
    };
    // The last dot is searched for in the whole path, so a dot in a directory name counts when the
    // file has none: "v1.2/readme" gives ".2/readme". A path without a dot gives an empty string.
    const Case cases[] = {{"Fonts/Arial.TTF", ".ttf"},
                          {"names", ""},
                          {"archive.tar.GZ", ".gz"},
                          {"v1.2/readme", ".2/readme"},
                          {"Ærwen.CSV", ".csv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files->extensionOf(c.path), c.extension);
    }
}

TEST_F(FileUtilsTest, WritableDirectoryFollowsXdgAndCutsOnlyTheFileName) {
    struct Case {
        const char* name;
        const char* executable;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // The base is an absolute XDG directory, or else .local/share under the home directory; with
    // neither the result is empty. The program's file name follows, without its extension:
    // "/opt/tool.bin" with "/data/" gives "/data/tool/". A leading dot starts no extension, and
    // dots in directories are not looked at.
    const Case cases[] = {
        {"xdg data home", "/opt/pointbridge", "/data", "/home/u", "/data/pointbridge/"},
        {"home fallback", "/opt/pointbridge", nullptr, "/home/u", "/home/u/.local/share/pointbridge/"},
        {"relative xdg is ignored", "/opt/pointbridge", "rel", "/home/u",
         "/home/u/.local/share/pointbridge/"},
        {"extension cut", "/opt/tool.bin", "/data/", nullptr, "/data/tool/"},
        {"dot in a directory only", "/opt/v1.2/pointbridge", "/data", nullptr, "/data/pointbridge/"},
        {"leading dot kept", "/opt/.hidden", "/data", nullptr, "/data/.hidden/"},
        {"nothing known", "/opt/pointbridge", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::detail::userWritableDirectory(c.executable, c.xdgDataHome, c.home), c.expected);
    }
}

TEST_F(FileUtilsTest, WritableDirectoryIsCreatedWithItsParents) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is changed, since setenv may invalidate the pointer from getenv.
    // From then on previous only tells whether the variable existed.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("XDG_DATA_HOME", (root() + "deep/share").c_str(), 1);
    // The last part is the name of the running program, so this expectation holds only while the
    // test binary has that name.
    const std::string expected = root() + "deep/share/engine_file_utils_tests/";
    // Asking for the directory also creates it; neither deep nor share exists before this call.
    EXPECT_EQ(files->writableDirectory(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    // A directory that was set takes precedence over the one derived from the environment.
    files->setWritableDirectory("/elsewhere/");
    EXPECT_EQ(files->writableDirectory(), "/elsewhere/");
    // An unset variable and an empty one are different states, so a variable that was absent is
    // removed again.
    if (previous != nullptr) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(FileUtilsTest, PropertyListFilesRoundTrip) {
    const engine::ValueMap map{{"name", engine::Value("Zoë")}, {"points", engine::Value(120)}};
    ASSERT_TRUE(files->writeMapToFile(map, root() + "settings.plist"));
    EXPECT_EQ(files->mapFromFile(root() + "settings.plist"), map);
    const engine::ValueVector list{engine::Value(1), engine::Value(true)};
    ASSERT_TRUE(files->writeListToFile(list, root() + "list.plist"));
    EXPECT_EQ(files->listFromFile(root() + "list.plist"), list);
    // Checked before the deliberate failure below, whose comparison takes in the whole log.
    EXPECT_EQ(logCapture.text(), "");

    // A file with the wrong kind of root gives an empty list and a log line, not a converted
    // value.
    EXPECT_TRUE(files->listFromFile(root() + "settings.plist").empty());
    EXPECT_EQ(logCapture.text(), "FileUtils::listFromFile: cannot read '" + root() +
                                     "settings.plist': the root is <dict> but <array> was asked for\n");
    const std::string text = files->readText(root() + "settings.plist");
    // The same text parsed from memory must give the same map as the file did.
    EXPECT_EQ(files->mapFromBytes(text.data(), text.size()), map);
}

TEST_F(FileUtilsTest, EmptyOrMissingPropertyListsGiveEmptyResults) {
    temp.write("empty.plist", "");
    // An empty file and a missing one both give an empty map. Only the missing one is logged, so
    // the log is what tells them apart.
    EXPECT_TRUE(files->mapFromFile(root() + "empty.plist").empty());
    EXPECT_EQ(logCapture.text(), "");
    EXPECT_TRUE(files->mapFromFile(root() + "missing.plist").empty());
    EXPECT_EQ(logCapture.text(), "FileUtils::readContents: cannot open '" + root() +
                                     "missing.plist': No such file or directory\n");
}

}  // namespace
