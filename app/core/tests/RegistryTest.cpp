/*
 * Checks the import path from a file or pasted text to entries, names and error messages. The
 * reading functions turn a path into bytes or a reason for failure; the XML registry then picks a
 * parser by the root element and returns the entries with the kind of history, while the CSV
 * registry fills a table of names that name translation reads. Refusals are expected as
 * std::logic_error with an exact text. Several tests repeat one input with small pieces, because
 * the result must not depend on where the text is cut. Tests that need POSIX pipes, links or
 * permissions are left out on Windows.
 */
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/CsvParserRegistry.h"
#include "app/core/EntryTexts.h"
#include "app/core/ImportFile.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TempDirectory.h"

namespace core = vemra::tallymark::tallymarker;
using core::parsers::ImportSource;
using core::testing::expectError;
using core::testing::historyEntry;

namespace {

TEST(RegistryTypeTextTest, Texts) {
    EXPECT_EQ(core::parsers::xmlTypeText(core::parsers::XmlType::dkpHistory), "dkphistory");
    EXPECT_EQ(core::parsers::xmlTypeText(core::parsers::XmlType::lootHistory), "loothistory");
    EXPECT_EQ(core::parsers::xmlTypeText(static_cast<core::parsers::XmlType>(2)), "unknown");
    EXPECT_EQ(core::parsers::csvTypeText(core::parsers::CsvType::namesTranslation), "namesTranslation");
    EXPECT_EQ(core::parsers::csvTypeText(static_cast<core::parsers::CsvType>(1)), "unknown");
}

// Gives each test its own directory, names table and registry, so nothing an earlier test put
// there can reach a later one.
class XmlParserRegistryTest : public ::testing::Test {
protected:
    std::string commandsOf(const std::string& bytes) const {
        return core::data::joinCommands(_registry.parseText(bytes, ImportSource::file("export.xml")).entries);
    }

    engine::testing::TempDirectory _directory;
    core::parsers::NamesTableHolder _names;
    // Holds a pointer to _names, which is declared first so that it is built before the registry
    // and destroyed after it.
    core::parsers::XmlParserRegistry _registry{&_names};
};

TEST_F(XmlParserRegistryTest, TheRootElementChoosesTheParser) {
    const std::string entry = historyEntry("Anna", "1", "DKP Adjust");
    struct Case {
        const char* name;
        std::string bytes;
        const char* commands;
    };
    // A byte-order mark, a declaration, comments and a document type may all stand before the root
    // without hiding it. A history with no entries is valid and gives no commands.
    const Case cases[] = {
        {"points history", "<dkphistory>" + entry + "</dkphistory>",
         "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n"},
        {"declaration first",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<dkphistory>" + entry + "</dkphistory>",
         "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n"},
        {"comments and byte-order mark first",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- exported --><!DOCTYPE dkphistory><dkphistory>" + entry +
             "</dkphistory><!-- end -->",
         "!dkp [add] [Anna] [1] [-] [DKP Adjust]\n"},
        {"empty loot history", "<loothistory></loothistory>", ""},
        {"self-closed points history", "<dkphistory/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandsOf(c.bytes), c.commands);
    }
}

// The root element decides the kind once, and the result carries it, also when the history
// holds no entry to tell it by.
TEST_F(XmlParserRegistryTest, TheResultCarriesTheKindTheRootGave) {
    struct Case {
        const char* name;
        std::string bytes;
        core::parsers::XmlType kind;
    };
    const Case cases[] = {
        {"points", "<dkphistory>" + historyEntry("Anna", "1", "x") + "</dkphistory>",
         core::parsers::XmlType::dkpHistory},
        {"empty points", "<dkphistory/>", core::parsers::XmlType::dkpHistory},
        {"loot", "<loothistory>" + core::testing::lootEntry("Bo", "Eye", "1", "5") + "</loothistory>",
         core::parsers::XmlType::lootHistory},
        {"empty loot after a comment", "<!-- c --><loothistory></loothistory>",
         core::parsers::XmlType::lootHistory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The small size cuts even these short texts inside their tags; the kind must come out the
        // same as with the default size.
        for (const std::size_t pieceSize :
             {std::size_t{16}, core::parsers::XmlParserRegistry::kDefaultPieceSize}) {
            const core::parsers::XmlParserRegistry registry(&_names, pieceSize);
            EXPECT_EQ(registry.parseText(c.bytes, ImportSource::file("export.xml")).history, c.kind);
            EXPECT_EQ(registry.convertTextToCommands(c.bytes, ImportSource::file("export.xml")).history,
                      c.kind);
        }
    }
}

TEST_F(XmlParserRegistryTest, RefusedFiles) {
    // Nothing is opened under this path: parseText gets the bytes, and the source given with them
    // supplies the name in the messages.
    const std::string file = "/exports/export.xml";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", "", "Missing first element of XML under path '" + file + "'."},
        {"blank file", " \r\n\t\r\n", "Missing first element of XML under path '" + file + "'."},
        {"only a declaration and a comment", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n",
         "Missing first element of XML under path '" + file + "'."},
        {"other case", "<DKPHISTORY></DKPHISTORY>",
         "No parser for XML of type 'DKPHISTORY' from file '" + file + "'."},
        {"other root", "<?xml version=\"1.0\"?><raids/>",
         "No parser for XML of type 'raids' from file '" + file + "'."},
        {"mismatched element",
         "<dkphistory>\n<historyentry>\n<dkp>1</reason>\n</historyentry>\n</dkphistory>",
         "The file '" + file +
             "' is not well-formed XML: a closing tag that does not match the element it closes at line 3."},
        {"unclosed root", "<dkphistory>\r\n<historyentry>\r\n",
         "The file '" + file +
             "' is not well-formed XML: an element that is never closed, or a '<' that begins no tag at line "
             "2."},
        {"not XML at all", "playerstring,dkp\nAnna,10\n",
         "The file '" + file +
             "' is not well-formed XML: text that runs on to the end with no tag after it at line 1."},
        {"two exports pasted together",
         "<dkphistory>\n" + historyEntry("Anna", "1", "x") + "\n</dkphistory>\n<dkphistory>\n" +
             historyEntry("Bo", "2", "x") + "\n</dkphistory>\n",
         "The file '" + file +
             "' is not well-formed XML: a second root element ('dkphistory') at "
             "line 4."},
        {"points history followed by a loot history", "<dkphistory/><!-- next -->\r\n\r\n<loothistory/>",
         "The file '" + file +
             "' is not well-formed XML: a second root element ('loothistory') at "
             "line 3."},
        {"NUL byte after the root", std::string("<dkphistory/>\n\0<dkphistory/>", 28),
         "The file '" + file + "' is not well-formed XML: a NUL byte at line 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { _registry.parseText(c.bytes, ImportSource::file(file)); },
                                      c.text);
    }
}

// The message says in words what is wrong; the library's own name of the error is kept for
// the log.
TEST_F(XmlParserRegistryTest, TheLibrarysErrorNamesGoOnlyToTheLog) {
    struct Case {
        const char* name;
        const char* bytes;
        const char* words;
        const char* code;
    };
    const Case cases[] = {
        {"cut tag", "<dkphistory>\n<historyentry", "a tag that is cut short or badly written",
         "XML_ERROR_PARSING_ELEMENT"},
        {"attribute without quotes", "<dkphistory a=1/>",
         "a badly written attribute (each needs a name, '=' and a value in quotes, once in a tag)",
         "XML_ERROR_PARSING_ATTRIBUTE"},
        {"open comment", "<dkphistory><!-- c", "a comment with no '-->' to close it",
         "XML_ERROR_PARSING_COMMENT"},
        {"open CDATA", "<dkphistory><![CDATA[x", "a CDATA section with no ']]>' to close it",
         "XML_ERROR_PARSING_CDATA"},
        {"open declaration", "<?xml version", "a declaration with no '?>' to close it",
         "XML_ERROR_PARSING_DECLARATION"},
        {"open markup", "<dkphistory><!DOC", "markup beginning with '<!' that is not closed",
         "XML_ERROR_PARSING_UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::LogCapture log;
        // The error is on the last line of each text, and just the cut tag row has a line break,
        // so the line is 2 there and 1 elsewhere.
        const int line = std::string_view(c.bytes).find('\n') == std::string_view::npos ? 1 : 2;
        expectError<std::logic_error>([&] { _registry.parseText(c.bytes, ImportSource::file("export.xml")); },
                                      "The file 'export.xml' is not well-formed XML: " +
                                          std::string(c.words) + " at line " + std::to_string(line) + ".");
        EXPECT_EQ(log.text(), "XmlParserRegistry: the XML library reports " + std::string(c.code) +
                                  " at line " + std::to_string(line) + " of the file 'export.xml'\n");
    }
}

// The reading step before the registries says why a file gives no text; the Part's text for
// a file without an element stays for a file that was read and holds none.
TEST_F(XmlParserRegistryTest, UnreadableFilesSayWhy) {
    const std::string missing = (_directory.path() / "missing.xml").string();
    const std::string directory = _directory.path().string();
    // A regular file stands where the path needs a folder. This must be reported like a missing
    // file, though POSIX has a separate error for it.
    const std::string notAFolder = _directory.write("plain.txt", "x") + "/export.xml";
    struct Case {
        const char* name;
        std::string path;
        core::parsers::ImportStatus status;
        std::string text;
    };
    const Case cases[] = {
        {"no such file", missing, core::parsers::ImportStatus::noSuchFile,
         "The file '" + missing + "' cannot be read: there is no such file."},
        {"a file on the way", notAFolder, core::parsers::ImportStatus::noSuchFile,
         "The file '" + notAFolder + "' cannot be read: there is no such file."},
        {"a folder", directory, core::parsers::ImportStatus::folder,
         "The file '" + directory + "' cannot be read: it is a folder, not a file."},
        {"no path", "", core::parsers::ImportStatus::noPath,
         "No file to import was named: the path is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::LogCapture log;
        // The two readers share the causes but report them differently: readImportFile returns a
        // status with empty bytes, and readImportText throws the matching sentence.
        const core::parsers::ImportFile file = core::parsers::readImportFile(c.path);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.bytes, "");
        expectError<std::logic_error>([&] { core::parsers::readImportText(c.path); }, c.text);
    }
    // An empty file is read without error, so the refusal comes from the registry and speaks of a
    // missing element, not of an unreadable file.
    const std::string empty = _directory.write("empty.xml", "");
    expectError<std::logic_error>(
        [&] { _registry.parseText(core::parsers::readImportText(empty), ImportSource::file(empty)); },
        "Missing first element of XML under path '" + empty + "'.");
}

TEST(ImportFailureTextTest, EveryCauseInWords) {
    using core::parsers::ImportStatus;
    struct Case {
        ImportStatus status;
        const char* text;
    };
    // Calling the text function directly covers causes that are hard to bring about with a real
    // file, such as a read that fails midway. The path holds the control byte 0x1B, which must
    // appear as the four characters \x1b and not reach a terminal raw. The empty path has nothing
    // to quote, so its text leaves the name out.
    const Case cases[] = {
        {ImportStatus::noPath, "No file to import was named: the path is empty."},
        {ImportStatus::noSuchFile, "The file 'a\\x1b.xml' cannot be read: there is no such file."},
        {ImportStatus::folder, "The file 'a\\x1b.xml' cannot be read: it is a folder, not a file."},
        {ImportStatus::noPermission,
         "The file 'a\\x1b.xml' cannot be read: you have no permission to read it."},
        {ImportStatus::notOpened,
         "The file 'a\\x1b.xml' cannot be opened; the log gives the system's reason."},
        {ImportStatus::readFailed,
         "The file 'a\\x1b.xml' could not be read to its end; the log gives the system's reason."},
        {ImportStatus::tooLarge, "The file 'a\\x1b.xml' is larger than 1 GiB, the most an import reads."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::parsers::importFailureText(c.status, "a\x1b.xml"), c.text);
    }
}

// Links, named pipes, permissions and the system's error texts are POSIX's.
#if !defined(_WIN32)
TEST_F(XmlParserRegistryTest, UnreadableFilesLogTheirCauseFirst) {
    const std::string missing = (_directory.path() / "missing.xml").string();
    const std::string loop = (_directory.path() / "loop.xml").string();
    // A link that points to itself cannot be resolved, so the open fails with a cause that has no
    // wording of its own and falls under 'cannot be opened'.
    std::filesystem::create_symlink(loop, loop);
    const std::string directory = _directory.path().string();
    struct Case {
        const char* name;
        std::string path;
        std::string log;
        std::string text;
    };
    const Case cases[] = {
        {"no such file", missing,
         "FileUtils::readContents: cannot open '" + missing + "': No such file or directory\n",
         "The file '" + missing + "' cannot be read: there is no such file."},
        {"a directory", directory,
         "FileUtils::readContents: cannot open '" + directory + "': it is a directory\n",
         "The file '" + directory + "' cannot be read: it is a folder, not a file."},
        {"a loop of links", loop,
         "FileUtils::readContents: cannot open '" + loop + "': Too many levels of symbolic links\n",
         "The file '" + loop + "' cannot be opened; the log gives the system's reason."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::LogCapture log;
        expectError<std::logic_error>([&] { core::parsers::readImportText(c.path); }, c.text);
        // For the loop of links the error text sends the user to the log, so the log must hold the
        // system's reason by the time the error is thrown.
        EXPECT_EQ(log.text(), c.log);
    }
}

// Read permission means nothing to the superuser, whom the system lets read anything.
TEST_F(XmlParserRegistryTest, AFileWithoutReadPermissionSaysSo) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may read every file";
    }
    const std::string locked = _directory.write("locked.xml", "<dkphistory/>");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(core::parsers::readImportFile(locked).status, core::parsers::ImportStatus::noPermission);
    expectError<std::logic_error>(
        [&] { core::parsers::readImportText(locked); },
        "The file '" + locked + "' cannot be read: you have no permission to read it.");
}

// Relative paths are the working directory's, whatever the file utilities' search paths are.
TEST_F(XmlParserRegistryTest, RelativePathsAreReadFromTheWorkingDirectory) {
    _directory.write("relative.xml", "<dkphistory/>");
    // The working directory belongs to the whole process, so it is put back before the checks;
    // tests that run later would otherwise start in the temporary folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(_directory.path());
    const core::parsers::ImportFile file = core::parsers::readImportFile("relative.xml");
    std::filesystem::current_path(before);
    EXPECT_EQ(file.status, core::parsers::ImportStatus::read);
    EXPECT_EQ(file.bytes, "<dkphistory/>");
}

TEST_F(XmlParserRegistryTest, PipesReadLikeFilesAndHugeFilesAreRefused) {
    const std::string fifo = (_directory.path() / "export.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto parseFile = [&](const std::string& path) {
        return _registry.parseText(core::parsers::readImportText(path), ImportSource::file(path));
    };
    // No process has the pipe open for writing. The read must report an empty input at once; a
    // plain blocking open would wait here for a writer, and the test would hang.
    expectError<std::logic_error>([&] { parseFile(fifo); },
                                  "Missing first element of XML under path '" + fifo + "'.");

    std::string xml = "<dkphistory>";
    // At least 300000 bytes, more than the 65536 a pipe holds by default on Linux, so the content
    // has to pass through in several reads while the writer is still at work.
    while (xml.size() < 300000) {
        xml += historyEntry("Anna", "1", "x");
    }
    xml += "</dkphistory>";
    // The writer holds its end open before the read starts, as a shell pipeline's writer
    // does; one that never comes reads as the end at once (above).
    const int writeEnd = ::open(fifo.c_str(), O_RDWR);
    // O_RDWR opens the pipe on Linux without a reader present; a write-only open would wait for
    // one.
    ASSERT_GE(writeEnd, 0);
    // The writer needs a thread of its own: once the pipe is full, write blocks until the main
    // thread takes bytes out. Closing the descriptor at the end is what lets the reader see the
    // end of the input.
    std::thread writer([&] {
        for (std::size_t done = 0; done < xml.size();) {
            // A write may take fewer bytes than offered, so the next one starts at the count
            // already done.
            const ssize_t put = ::write(writeEnd, xml.data() + done, xml.size() - done);
            if (put <= 0) {
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        ::close(writeEnd);
    });
    core::parsers::ParseResult result;
    // An exception must not leave the test before join: destroying a std::thread that is still
    // joinable ends the whole process. It is turned into a test failure instead, and the empty
    // result then fails the comparison below too.
    try {
        result = parseFile(fifo);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    writer.join();
    // The same XML parsed from memory is the reference, so entries lost or repeated on the way
    // through the pipe would show.
    EXPECT_EQ(core::data::joinCommands(result.entries),
              core::data::joinCommands(_registry.parseText(xml, ImportSource::file("memory")).entries));
    // Guards against two empty results agreeing: at about a hundred bytes an entry, 300000 bytes
    // give roughly 3000 entries.
    EXPECT_GT(result.entries.size(), 1000U);

    const std::string huge = _directory.write("huge.xml", "<dkphistory/>");
    // Grows the file to 2^30 + 1 = 1073741825 bytes, one over the limit. The file system supplies
    // the added zeros, so the test writes no gigabyte itself.
    std::filesystem::resize_file(huge, (std::uintmax_t{1} << 30) + 1);
    EXPECT_EQ(core::parsers::readImportFile(huge).status, core::parsers::ImportStatus::tooLarge);
    expectError<std::logic_error>([&] { parseFile(huge); },
                                  "The file '" + huge + "' is larger than 1 GiB, the most an import reads.");
}
#endif

// A paste converts as a file does; the messages name the source as it is described.
TEST_F(XmlParserRegistryTest, TextFromElsewhereReadsLikeAFile) {
    // A described source is worked into the sentence as it stands, without quotes or the word
    // file: 'in the clipboard', 'from the clipboard', and 'The clipboard' with a capital where it
    // opens the sentence.
    const ImportSource clipboard = ImportSource::described("the clipboard");
    const auto result = _registry.parseText(
        "<!-- c --><dkphistory>" + historyEntry("Bo", "2", "x") + "</dkphistory>", clipboard);
    EXPECT_EQ(core::data::joinCommands(result.entries), "!dkp [add] [Bo] [2] [-] [unknown]\n");
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // The byte 0xFF occurs nowhere in UTF-8, and the text declares no other encoding, so it is
    // refused with advice rather than guessed at. The NUL row needs its length, 12 + 1 + 13 = 26,
    // to reach past the zero byte.
    const Case cases[] = {
        {"nothing", "", "Missing first element of XML in the clipboard."},
        {"other root", "<raids/>", "No parser for XML of type 'raids' from the clipboard."},
        {"not well-formed", "<dkphistory>\n<historyentry>\n<dkp>1</reason>",
         "The clipboard is not well-formed XML: a closing tag that does not match the element it closes at "
         "line 3."},
        {"not UTF-8", "<dkphistory>\xFF</dkphistory>",
         "The clipboard is not UTF-8 text: line 1 holds the byte 0xFF, which UTF-8 does not allow there. "
         "Export it "
         "again, or name its encoding (ISO-8859-1 or Windows-1252) in its XML declaration."},
        {"NUL", std::string("<dkphistory>\0</dkphistory>", 26),
         "The clipboard is not well-formed XML: a NUL byte at line 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { _registry.parseText(c.text, clipboard); }, c.error);
        expectError<std::logic_error>([&] { _registry.convertTextToCommands(c.text, clipboard); }, c.error);
    }
}

// The library stops at a closing tag after the root's end and reports success; whatever
// follows must be an error, wherever the pieces of a large export are cut.
class ContentAfterRootTest : public ::testing::Test {
protected:
    static constexpr std::size_t kEntries = 40;

    // A points history of one entry per line, with `inserted` on a line of its own before
    // entry `position` (or before the root's closing tag when `position` is kEntries).
    static std::string historyWith(std::size_t position, std::string_view inserted) {
        std::string xml = "<dkphistory>\n";
        for (std::size_t index = 0; index <= kEntries; ++index) {
            if (index == position) {
                xml.append(inserted).append("\n");
            }
            if (index < kEntries) {
                xml += historyEntry("Player" + std::to_string(index), "1", "On Time Bonus") + "\n";
            }
        }
        return xml + "</dkphistory>\n";
    }

    // Every conversion path refuses `xml` with `expected`, whatever the piece size.
    void expectRefused(const std::string& xml, const std::string& expected) const {
        // Entries take about a hundred bytes: these cut before, after and between them.
        for (const std::size_t pieceSize : {std::size_t{16}, std::size_t{250}, std::size_t{1000},
                                            core::parsers::XmlParserRegistry::kDefaultPieceSize}) {
            SCOPED_TRACE(pieceSize);
            const core::parsers::XmlParserRegistry registry(&_names, pieceSize);
            expectError<std::logic_error>([&] { registry.parseText(xml, ImportSource::file("memory")); },
                                          expected);
            expectError<std::logic_error>(
                [&] { registry.convertTextToCommands(xml, ImportSource::file("memory")); }, expected);
        }
    }

    core::parsers::NamesTableHolder _names;
};

TEST_F(ContentAfterRootTest, StrayClosingTagsAreRefusedWhereverThePiecesAreCut) {
    const std::string prefix = "The file 'memory' is not well-formed XML: ";
    // The 41 positions move the end of the root through the text, so for each piece size it falls
    // at different distances from a cut.
    for (std::size_t position = 0; position <= kEntries; ++position) {
        SCOPED_TRACE(position);
        const std::string line = std::to_string(position + 2);
        expectRefused(
            historyWith(position, "</dkphistory></historyentry>"),
            prefix + "a closing tag ('</historyentry>') after the root element's end at line " + line + ".");
        expectRefused(historyWith(position, "</dkphistory><!-- c --> <x/>"),
                      prefix + "a second root element ('x') at line " + line + ".");
        expectRefused(historyWith(position, "</dkphistory>"),
                      position < kEntries
                          ? prefix + "a second root element ('historyentry') at line " +
                                std::to_string(position + 3) + "."
                          : prefix + "a closing tag ('</dkphistory>') after the root element's end at line " +
                                std::to_string(position + 3) + ".");
    }
}

TEST_F(ContentAfterRootTest, OnlyWhiteSpaceAndCommentsMayFollowTheRoot) {
    const std::string entry = historyEntry("Anna", "1", "x");
    const std::string prefix = "The file 'memory' is not well-formed XML: ";
    struct Case {
        const char* name;
        std::string xml;
        std::string error;
    };
    const Case cases[] = {
        {"the reproducer found by fuzzing",
         "<dkphistory>ent</dkphistory></historyentry><historyentry><playerstring>a</playerstring><dkp>3</dkp>"
         "</historyentry></dkphistory>",
         prefix + "a closing tag ('</historyentry>') after the root element's end at line 1."},
        {"a loot history after a stray tag",
         "<dkphistory>" + entry + "</dkphistory>\n</x><loothistory>" +
             core::testing::lootEntry("Bo", "Eye", "1", "5") + "</loothistory>",
         prefix + "a closing tag ('</x>') after the root element's end at line 2."},
        {"text", "<?xml version=\"1.0\"?>\n<dkphistory>" + entry + "</dkphistory>\n\n  more text<!-- c -->\n",
         prefix + "text after the root element's end at line 4."},
        {"character data", "<dkphistory/>\r\n<![CDATA[x]]>",
         prefix + "text after the root element's end at line 2."},
        {"a document type", "<dkphistory/><!DOCTYPE dkphistory>",
         prefix + "markup ('<!DOCTYPE dkphistory>') after the root element's end at line 1."},
        {"long tags shown short", "<dkphistory/></" + std::string(80, 'a') + ">",
         prefix + "a closing tag ('</" + std::string(58, 'a') +
             "...') after the root element's end at line 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.xml, c.error);
    }

    const core::parsers::XmlParserRegistry registry(&_names, 16);
    // Look-alikes must not count as tags: a '>' in a comment or attribute, "/>" in quotes, and the
    // root's closing tag inside a comment or a CDATA section. A search for the bare closing tag
    // would end the root too early in the last text and refuse the entry after it.
    for (const std::string& xml :
         {// The library reads a closing tag that ends in "/>" as an empty element.
          "<dkphistory>" + entry + "</x/></dkphistory>",
          "<dkphistory>" + entry + "</dkphistory>\r\n<!-- exported -->\n\t \n",
          "<!-- a > b --><dkphistory a=\"/>\" b='>'>" + entry +
              "<!-- </dkphistory> --><![CDATA[</dkphistory>]]>" + entry + "</dkphistory >"}) {
        SCOPED_TRACE(xml);
        const std::string commands =
            core::data::joinCommands(registry.parseText(xml, ImportSource::file("memory")).entries);
        // Just the first command is compared, as the last text holds two entries. With no command
        // at all, find gives npos, npos + 1 wraps to 0, and the empty string fails the comparison.
        EXPECT_EQ(commands.substr(0, commands.find('\n') + 1), "!dkp [add] [Anna] [1] [-] [unknown]\n");
    }
}

class CsvParserRegistryTest : public ::testing::Test {
protected:
    core::data::EntryList parseText(const std::string& text,
                                    core::parsers::CsvType type = core::parsers::CsvType::namesTranslation,
                                    std::vector<std::string>* warnings = nullptr) const {
        return _registry.parse(text, ImportSource::file("names.csv"), type, warnings);
    }

    engine::testing::TempDirectory _directory;
    // Shared with the registry: an import fills it, and the tests look at it through translateName
    // or get.
    core::parsers::NamesTableHolder _names;
    core::parsers::CsvParserRegistry _registry{&_names};
};

TEST_F(CsvParserRegistryTest, ImportReplacesTheNamesTable) {
    const auto entries = parseText("anna.k,Anna\r\nbo,Bo\r\n");
    EXPECT_EQ(core::data::joinDescriptions(entries),
              "Name translation entry:\nDiscord name - anna.k\nIn-game name - Anna\n"
              "Name translation entry:\nDiscord name - bo\nIn-game name - Bo\n");
    EXPECT_EQ(core::data::joinCommands(entries), "");
    // The lookup goes from the in-game name to the chat name, against the column order of the
    // file.
    EXPECT_EQ(core::parsers::translateName("Bo", &_names), "bo");
}

TEST_F(CsvParserRegistryTest, RefusedTextsLeaveTheTableAlone) {
    // Puts a table in place first; an empty holder could not show that a refused import leaves the
    // old one.
    parseText("anna.k,Anna");
    const core::parsers::NamesTable* before = _names.get();

    const auto wrongType = static_cast<core::parsers::CsvType>(1);
    struct Case {
        const char* name;
        std::string text;
        core::parsers::CsvType type;
        ImportSource source;
        std::string error;
    };
    // The empty check comes before the type check, so an empty text with a wrong type is reported
    // as empty. A byte-order mark alone counts as empty.
    const Case cases[] = {
        {"empty file", "", core::parsers::CsvType::namesTranslation, ImportSource::file("/x/names.csv"),
         "CSV is empty."},
        {"only a byte-order mark", "\xEF\xBB\xBF", core::parsers::CsvType::namesTranslation,
         ImportSource::file("/x/names.csv"), "CSV is empty."},
        {"empty before type", "", wrongType, ImportSource::file("/x/names.csv"), "CSV is empty."},
        {"wrong type", "bo,Bo", wrongType, ImportSource::file("/x/names.csv"),
         "No parser for CSV of type 'unknown' from file '/x/names.csv'"},
        {"wrong type of a paste", "bo,Bo", wrongType, ImportSource::described("the clipboard"),
         "No parser for CSV of type 'unknown' from the clipboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { _registry.parse(c.text, c.source, c.type); }, c.error);
        // The same address means that no new table was put in place of the old one.
        EXPECT_EQ(_names.get(), before);
    }

    // A names file that cannot be read says why before any parser sees it.
    const std::string missing = (_directory.path() / "missing.csv").string();
    expectError<std::logic_error>([&] { core::parsers::readImportText(missing); },
                                  "The file '" + missing + "' cannot be read: there is no such file.");
}

TEST_F(CsvParserRegistryTest, RowsThatLikelyMeanSomethingElseAreWarnedAbout) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> warnings;
    };
    // Blank lines count as rows, so the warning gives the number a text editor would show: two
    // blank lines after row 1 make the tab row number 4. The tab is written as \x09 to be visible.
    // A lone "\r" ends a row as well, and a comma file with quoted fields raises no warning.
    const Case cases[] = {
        {"tabs in a comma file, blank lines counted",
         "anna.k,Anna\n\n\nbo\tBo",
         {"names row 4 ('bo\\x09Bo') has no comma, so it maps the name to itself; the other rows "
          "separate the chat name and the in-game name by a comma."}},
        {"quoted fields", "\"anna.k\",\"Anna\"", {}},
        {"old Mac line breaks",
         "a,A\rb;B",
         {"names row 2 ('b;B') has no comma, so it maps the name to itself; the other rows separate the chat "
          "name and the in-game name by a comma."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        parseText(c.bytes, core::parsers::CsvType::namesTranslation, &warnings);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// What a spreadsheet on Windows in a European locale saves: semicolons and the code page.
TEST_F(CsvParserRegistryTest, ASemicolonFileInWindows1252Translates) {
    std::vector<std::string> warnings;
    // 0xEB and 0xC6 begin longer sequences in UTF-8, but a line break and an 'r' follow them here,
    // so the bytes cannot be UTF-8. In Windows-1252 they are ë and Æ.
    parseText("discordName;inGameName\r\nzoe;Zo\xEB\r\naerwen;\xC6rwen\r\n",
              core::parsers::CsvType::namesTranslation, &warnings);
    // The names are looked up in UTF-8, which shows that the import converted them before it
    // stored them.
    EXPECT_EQ(core::parsers::translateName("Zoë", &_names), "zoe");
    EXPECT_EQ(core::parsers::translateName("Ærwen", &_names), "aerwen");
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_TRUE(warnings[0].starts_with("The names CSV is not UTF-8 text, so it was read as Windows-1252"))
        << warnings[0];
}

TEST_F(CsvParserRegistryTest, UnicodeTextAndFilesWithoutATable) {
    // The two marks are the byte orders of UTF-16. The lengths of 6 are given because every other
    // byte is zero and a plain literal would end at the first of them.
    for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(mark[0])));
        const bool littleEndian = mark[0] == '\xFF';
        const std::string utf16 =
            std::string(mark) + (littleEndian ? std::string("a\0;\0A\0", 6) : std::string("\0a\0;\0A", 6));
        parseText(utf16);
        EXPECT_EQ(core::parsers::translateName("A", &_names), "a");
    }

    const core::parsers::NamesTable* before = _names.get();
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // A file in which no row has a separator is refused outright, while a single row without one,
    // in a file whose other rows have it, just brings a warning. Blank lines alone have a message
    // of their own, apart from that for a file with no text.
    const Case cases[] = {
        {"only a UTF-16 byte-order mark", "\xFF\xFE", "CSV is empty."},
        {"blank lines", "\r\n\r\n",
         "The names CSV holds only blank lines, so it has no names; the names table in use stays as it was."},
        {"no separator", "anna\r\nbo",
         "No row of the names CSV has a comma, a semicolon or a tab between a chat name and an in-game name, "
         "so it has no names; the names table in use stays as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError<std::logic_error>([&] { parseText(c.bytes); }, c.error);
        EXPECT_EQ(_names.get(), before);
    }
}

}  // namespace
