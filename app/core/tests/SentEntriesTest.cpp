/*
 * Tests the memory of entries already put on the clipboard, from its counting rules up to the file
 * it is kept in. A key pairs an identity with its running number among equal entries; recording
 * keys raises counts and times, and classifying keys tells which of them were sent. The tests
 * climb in layers: the memory alone, its text form, that text on disk, the store that joins memory
 * and file and collects problem texts, and the selection of new entries from a parsed export. The
 * tests on disk share a fixture with a temporary folder.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/SentEntries.h"
#include "app/core/SentEntriesFile.h"
#include "app/core/SentEntriesStore.h"
#include "app/core/SentSelection.h"
#include "app/core/XmlParserRegistry.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/TempDirectory.h"

namespace core = vemra::tallymark::tallymarker;
namespace data = core::data;
namespace parsers = core::parsers;
using core::testing::readFileBytes;

namespace {

// Three identities in rising order. The text form lists entries by identity, so the expected texts
// rely on kX coming before kY. Each half is written as sixteen digits: kX becomes 0000000000000001
// followed by 0000000000000002.
const data::EntryIdentity kX{1, 2};
const data::EntryIdentity kY{3, 4};
const data::EntryIdentity kZ{5, 6};

// Changes the first occurrence only. The text must contain from: otherwise find returns npos and
// replace throws std::out_of_range, which fails the test instead of comparing an unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Macros split their arguments at commas outside parentheses, and braces do not protect a comma.
// The parentheses of this call do, so a list of flags can stand inside EXPECT_EQ.
std::vector<bool> flags(std::initializer_list<bool> values) { return values; }

// A key counts as sent before when its running number is no higher than the count remembered for
// its identity. After the first recording kX stands at 2 and kY at 1, so {kX, 3} is new while {kX,
// 1} and {kX, 2} are not, and kZ has no count at all.
TEST(SentEntriesTest, ClassifiesAsAMultiset) {
    data::SentEntries memory;
    const std::vector<data::SentKey> first = {{kX, 1}, {kX, 2}, {kY, 1}};
    memory.recordSent(first, 1000);
    struct Case {
        const char* name;
        std::vector<data::SentKey> keys;
        std::vector<bool> sentBefore;
    };
    // Flags answer to keys by position: in the fourth case the new kZ stands first, so its false
    // comes first too.
    const Case cases[] = {
        {"the same export again", first, flags({true, true, true})},
        {"one more of two equal entries",
         {{kX, 1}, {kX, 2}, {kX, 3}, {kY, 1}},
         flags({true, true, false, true})},
        {"fewer equal entries than sent", {{kX, 1}}, flags({true})},
        {"a new entry among old ones", {{kZ, 1}, {kY, 1}}, flags({false, true})},
        {"nothing", {}, flags({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const data::SentClassification classified = memory.classify(c.keys);
        EXPECT_EQ(classified.sentBefore, c.sentBefore);
        // The expected counts are derived from the flags. In the second case three of four flags
        // are true, so sentBeforeCount must be 3 and newCount() 1.
        const auto sent =
            static_cast<std::size_t>(std::count(c.sentBefore.begin(), c.sentBefore.end(), true));
        EXPECT_EQ(classified.sentBeforeCount, sent);
        EXPECT_EQ(classified.newCount(), c.sentBefore.size() - sent);
        // Without a key sent before there is no time to give, so the optional is empty, also for
        // the case without keys.
        EXPECT_EQ(classified.lastSent, sent > 0 ? std::optional<data::SentTime>(1000) : std::nullopt);
    }
}

TEST(SentEntriesTest, RecordingCountsUpAndKeepsTheLatestTime) {
    data::SentEntries memory;
    const std::vector<data::SentKey> old = {{kX, 1}, {kY, 1}};
    memory.recordSent(old, 1000);
    // Only the new ones of a grown export go out: the third X and a Z.
    const std::vector<data::SentKey> added = {{kX, 2}, {kZ, 1}};
    // kX stood at 1, so its key with number 2 raises the count to 2 and moves its time to 2000. kY
    // is not among these keys and keeps 1000.
    memory.recordSent(added, 2000);
    const std::vector<data::SentKey> grown = {{kX, 1}, {kX, 2}, {kY, 1}, {kZ, 1}, {kX, 3}};
    const data::SentClassification classified = memory.classify(grown);
    EXPECT_EQ(classified.sentBefore, flags({true, true, true, true, false}));
    // The time given is the latest among the matched entries: kY holds 1000, kX and kZ hold 2000.
    EXPECT_EQ(classified.lastSent, 2000);
    EXPECT_EQ(memory.entries().at(kX).count, 2U);
    EXPECT_EQ(memory.entries().at(kX).lastSent, 2000);
    EXPECT_EQ(memory.entries().at(kY).lastSent, 1000);

    // Putting everything on the clipboard again counts nothing twice.
    memory.recordSent(old, 3000);
    // The keys in old name {kX, 1} although kX already stands at 2. A running number the count
    // already covers adds nothing and does not lower it, so kX stays at 2 and kY at 1, while the
    // time of kY still moves on to 3000.
    EXPECT_EQ(memory.entries().at(kX).count, 2U);
    EXPECT_EQ(memory.entries().at(kY).count, 1U);
    const std::vector<data::SentKey> justY = {{kY, 1}};
    EXPECT_EQ(memory.classify(justY).lastSent, 3000);
}

// kY is recorded before kX, so the text tests can tell order by identity from order of recording.
// kX ends with count 2 and kY with 1, both with a ten-digit time, which fixes the length of their
// lines.
data::SentEntries sampleMemory() {
    data::SentEntries memory;
    const std::vector<data::SentKey> keys = {{kY, 1}, {kX, 1}, {kX, 2}};
    memory.recordSent(keys, 1797368580);
    return memory;
}

TEST(SentEntriesFileTest, TextFormRoundTrips) {
    const std::string text = data::sentEntriesFileText(sampleMemory());
    EXPECT_TRUE(
        text.starts_with("pointbridge sent entries, version 1\n"
                         "00000000000000010000000000000002 2 1797368580\n"
                         "00000000000000030000000000000004 1 1797368580\n"
                         "end 2 "))
        << text;
    // The first line has 36 characters with its newline. An entry line has 46: 32 for the
    // identity, a space, one digit of count, a space, ten digits of time and the newline. The last
    // line has 6 for "end 2 " and 17 for the rest with its newline, 151 in all.
    EXPECT_EQ(text.size(), 36 + 2 * 46 + 6 + 17U);
    const data::SentFileRead read = data::sentEntriesFromText(text);
    EXPECT_EQ(read.status, data::SentFileStatus::read);
    EXPECT_EQ(read.problem, "");
    // Writing what was read gives the same text again, which covers identities, counts and times
    // in one comparison.
    EXPECT_EQ(data::sentEntriesFileText(read.entries), text);
    // An empty memory still has its first and last lines, so it reads as a good file. A text of no
    // bytes is damaged instead, as the next test shows.
    const data::SentFileRead empty =
        data::sentEntriesFromText(data::sentEntriesFileText(data::SentEntries()));
    EXPECT_EQ(empty.status, data::SentFileStatus::read);
    EXPECT_TRUE(empty.entries.empty());
}

TEST(SentEntriesFileTest, DamagedTextIsAnEmptyMemoryWithItsProblem) {
    const std::string good = data::sentEntriesFileText(sampleMemory());
    const std::size_t secondLine = good.find('\n') + 1;
    const std::size_t endLine = good.find("end ");
    std::string changedDigit = good;
    // Offset 40 lies in the time, which takes offsets 35 to 44 of the line: 1797368580 becomes
    // 1797338580. The line stays well formed and in order, so only the last line can show the
    // change.
    changedDigit[secondLine + 40] = '3';
    std::string swapped = good;
    swapped.replace(secondLine, 46, good.substr(secondLine + 46, 46));
    swapped.replace(secondLine + 46, 46, good.substr(secondLine, 46));
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", "", "it does not begin as a memory of entries sent does"},
        {"something else", "<dkphistory>\n", "it does not begin as a memory of entries sent does"},
        {"a later version", "pointbridge sent entries, version 2\nend 0 0\n",
         "it is of version '2', which this Pointbridge does not read"},
        {"cut off in an entry line", good.substr(0, secondLine + 20), "it ends before its last line"},
        {"cut off before the last line", good.substr(0, endLine), "it ends before its last line"},
        {"cut off in the last line", good.substr(0, good.size() - 3), "it ends before its last line"},
        {"a changed digit", changedDigit, "its last line, line 4, does not match what comes before it"},
        {"entries out of order", swapped, "line 3 is not an entry in order"},
        {"a count of 0", replaced(good, " 2 1797368580", " 0 1797368580"), "line 2 is not an entry in order"},
        {"bytes after the last line", good + "x",
         "its last line, line 4, does not match what comes before it"},
        {"a line that is no entry", good.substr(0, secondLine) + "hello\n" + good.substr(secondLine),
         "line 2 is not an entry in order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const data::SentFileRead read = data::sentEntriesFromText(c.text);
        EXPECT_EQ(read.status, data::SentFileStatus::damaged);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_TRUE(read.entries.empty());
    }
}

// GoogleTest builds a new fixture object for each test, so each gets its own folder and no file is
// carried over from one test to the next.
class SentEntriesFileOnDiskTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (_directory.path() / name).string(); }

    engine::testing::TempDirectory _directory;
};

TEST_F(SentEntriesFileOnDiskTest, AMissingFileIsAnEmptyMemoryWithoutProblem) {
    const data::SentFileRead read = data::readSentEntriesFile(path("sent-entries.txt"));
    // A missing file has its own status and no problem text, so a first run can be told apart from
    // a damaged memory.
    EXPECT_EQ(read.status, data::SentFileStatus::missing);
    EXPECT_EQ(read.problem, "");
    EXPECT_TRUE(read.entries.empty());
}

TEST_F(SentEntriesFileOnDiskTest, WrittenAndReadBack) {
    std::string problem;
    ASSERT_TRUE(data::writeSentEntriesFile(sampleMemory(), path("sent-entries.txt"), problem)) << problem;
    EXPECT_EQ(readFileBytes(path("sent-entries.txt")), data::sentEntriesFileText(sampleMemory()));
    // Writing goes through a second file with ".new" added to the name, and a write that succeeded
    // must not leave it behind.
    EXPECT_FALSE(std::filesystem::exists(path("sent-entries.txt.new")));
    const data::SentFileRead read = data::readSentEntriesFile(path("sent-entries.txt"));
    EXPECT_EQ(read.status, data::SentFileStatus::read);
    EXPECT_EQ(read.entries.entries().size(), 2U);
}

// What a crash mid-write leaves: the old file and a half-written one beside it. The old
// content is what is read, and the next write goes through.
TEST_F(SentEntriesFileOnDiskTest, ACrashMidWriteKeepsTheOldContent) {
    const std::string file = path("sent-entries.txt");
    std::string problem;
    ASSERT_TRUE(data::writeSentEntriesFile(sampleMemory(), file, problem)) << problem;
    const std::string old = readFileBytes(file);
    data::SentEntries bigger = sampleMemory();
    const std::vector<data::SentKey> more = {{kZ, 1}};
    bigger.recordSent(more, 1797400000);
    const std::string newText = data::sentEntriesFileText(bigger);
    // Half of the new text is put under the temporary name by hand. Reading must look at the real
    // name only and give the old entries.
    _directory.write("sent-entries.txt.new", newText.substr(0, newText.size() / 2));

    const data::SentFileRead read = data::readSentEntriesFile(file);
    EXPECT_EQ(read.status, data::SentFileStatus::read);
    EXPECT_EQ(data::sentEntriesFileText(read.entries), old);

    // A leftover temporary file must not block later writes; the full new text takes its place.
    ASSERT_TRUE(data::writeSentEntriesFile(bigger, file, problem)) << problem;
    EXPECT_EQ(readFileBytes(file), newText);
}

// A write that fails half-way (here the temporary name is taken by a folder) leaves the
// old file untouched.
TEST_F(SentEntriesFileOnDiskTest, AFailedWriteKeepsTheOldContent) {
    const std::string file = path("sent-entries.txt");
    std::string problem;
    ASSERT_TRUE(data::writeSentEntriesFile(sampleMemory(), file, problem)) << problem;
    const std::string old = readFileBytes(file);
    std::filesystem::create_directory(path("sent-entries.txt.new"));

    // The memory written here is empty, so its text differs from the old content and an
    // overwritten file would show in the last comparison.
    EXPECT_FALSE(data::writeSentEntriesFile(data::SentEntries(), file, problem));
    EXPECT_EQ(problem, "'" + file + ".new' cannot be written");
    EXPECT_EQ(readFileBytes(file), old);
}

TEST_F(SentEntriesFileOnDiskTest, AFolderWhereTheFileShouldBeCannotBeRead) {
    std::filesystem::create_directory(path("sent-entries.txt"));
    const data::SentFileRead read = data::readSentEntriesFile(path("sent-entries.txt"));
    // A folder under the file's name is neither missing nor damaged, so it has a status of its
    // own.
    EXPECT_EQ(read.status, data::SentFileStatus::unreadable);
    EXPECT_EQ(read.problem, "it is a folder");
}

// Like flags, this wraps a brace list in a call so that its commas survive inside the macros.
std::vector<data::SentKey> keys(std::initializer_list<data::SentKey> list) { return list; }

TEST_F(SentEntriesFileOnDiskTest, TheStoreReadsOnceAndWritesAfterEveryRecord) {
    const std::string file = path("sent-entries.txt");
    data::SentEntriesStore store(file);
    EXPECT_EQ(store.classify(keys({{kX, 1}})).sentBeforeCount, 0U);
    store.recordSent(keys({{kX, 1}}), 1000);
    EXPECT_TRUE(store.takeProblems().empty());
    // The file is read while the store still exists, so the entry must have been written by
    // recordSent itself and not at destruction.
    EXPECT_EQ(data::readSentEntriesFile(file).entries.entries().size(), 1U);

    // A second store on the same path stands for the next start of the program: it knows kX from
    // the file alone.
    data::SentEntriesStore later(file);
    EXPECT_EQ(later.classify(keys({{kX, 1}, {kY, 1}})).sentBefore, flags({true, false}));
}

// A damaged memory is told once, counts every entry as new, and is kept aside when the
// memory is written again.
TEST_F(SentEntriesFileOnDiskTest, TheStoreReportsADamagedFileOnceAndKeepsIt) {
    const std::string file = path("sent-entries.txt");
    const std::string good = data::sentEntriesFileText(sampleMemory());
    const std::string damaged = good.substr(0, good.size() - 5);
    _directory.write("sent-entries.txt", damaged);

    data::SentEntriesStore store(file);
    EXPECT_EQ(store.classify(keys({{kX, 1}, {kY, 1}})).sentBeforeCount, 0U);
    EXPECT_EQ(
        store.takeProblems(),
        std::vector<std::string>{"The memory of entries sent, '" + file +
                                 "', is damaged: it ends before its last line. Every entry counts as new; "
                                 "the file is kept as '" +
                                 file + ".damaged' when the memory is next written."});
    // Taking the problems empties the list, and classifying again must not add the same text a
    // second time.
    EXPECT_EQ(store.classify(keys({{kX, 1}})).sentBeforeCount, 0U);
    EXPECT_TRUE(store.takeProblems().empty());

    // The first record after the damage moves the bad file to the ".damaged" name, byte for byte,
    // and writes a new one. That file holds kZ alone, since nothing was taken over from the
    // damaged text.
    store.recordSent(keys({{kZ, 1}}), 2000);
    EXPECT_TRUE(store.takeProblems().empty());
    EXPECT_EQ(readFileBytes(file + ".damaged"), damaged);
    const data::SentFileRead read = data::readSentEntriesFile(file);
    EXPECT_EQ(read.status, data::SentFileStatus::read);
    EXPECT_EQ(read.entries.entries().size(), 1U);
}

// A folder that is a file cannot hold the memory, not even for the superuser: the failure is
// told once, and the memory still works until the program ends.
TEST_F(SentEntriesFileOnDiskTest, TheStoreReportsAnUnwritableFileOnceAndRemembersInMemory) {
    _directory.write("not-a-folder", "x");
    const std::string file = path("not-a-folder") + "/sent-entries.txt";
    data::SentEntriesStore store(file);
    store.recordSent(keys({{kX, 1}}), 1000);
    // The list holds this one text, so reading from the impossible path brought no problem of its
    // own; only the write did.
    EXPECT_EQ(
        store.takeProblems(),
        std::vector<std::string>{"The memory of entries sent, '" + file + "', cannot be written: '" + file +
                                 ".new' cannot be written. Entries put on the clipboard from now on are "
                                 "remembered only until the program ends."});
    // This write fails as well but is not told again. Both entries still count as sent, since the
    // memory is updated even when the file is not.
    store.recordSent(keys({{kY, 1}}), 2000);
    EXPECT_TRUE(store.takeProblems().empty());
    EXPECT_EQ(store.classify(keys({{kX, 1}, {kY, 1}, {kZ, 1}})).sentBefore, flags({true, true, false}));
}

#if defined(__linux__)
// A folder no one may create files in, the superuser included: the memory stays read-only.
TEST_F(SentEntriesFileOnDiskTest, AReadOnlyFolderKeepsTheMemoryInMemory) {
    // Linux does not let programs create files of their own in /proc, whatever their rights.
    const std::string file = "/proc/pointbridge-sent-entries.txt";
    data::SentEntriesStore store(file);
    store.recordSent(keys({{kX, 1}}), 1000);
    const std::vector<std::string> problems = store.takeProblems();
    // An ASSERT, because the next line reads problems[0] and must not run on an empty list.
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_TRUE(problems[0].starts_with("The memory of entries sent, '" + file + "', cannot be written"));
    EXPECT_EQ(store.classify(keys({{kX, 1}})).sentBeforeCount, 1U);
}
#endif

// The window's way through an import: classify, take only the new entries, cut them into
// parts, and record each part as it goes out.
TEST(SentSelectionTest, OnlyTheNewEntriesInPartsEachRecordedByItself) {
    // No names table is set, so player names reach the commands as they stand in the export.
    const parsers::NamesTableHolder names = nullptr;
    std::string entries;
    // The four entries differ in their points, 0 to 3, so none is a repeat of another.
    for (int i = 0; i < 4; ++i) {
        entries += core::testing::historyEntry("Anna", std::to_string(i), "DKP Adjust");
    }
    const auto first = parsers::XmlParserRegistry(&names).parseText(core::testing::dkpHistory(entries),
                                                                    parsers::ImportSource::file("a"));
    data::SentEntries memory;
    const std::vector<data::SentKey> firstKeys = data::sentKeysOf(first.entries);
    memory.recordSent(firstKeys, 1000);

    // The grown export repeats the four old entries and adds two. It is parsed under another
    // source name and four are still recognised, so an identity does not depend on that name.
    entries += core::testing::historyEntry("Bo", "7", "DKP Adjust") +
               core::testing::historyEntry("Cy", "8", "DKP Adjust");
    const auto grown = parsers::XmlParserRegistry(&names).parseText(core::testing::dkpHistory(entries),
                                                                    parsers::ImportSource::file("b"));
    const std::vector<data::SentKey> keys = data::sentKeysOf(grown.entries);
    const data::SentClassification classified = memory.classify(keys);
    EXPECT_EQ(classified.sentBeforeCount, 4U);
    EXPECT_EQ(classified.newCount(), 2U);

    const data::SelectedEntries all = data::selectEntries(grown.entries, keys, classified, false);
    EXPECT_EQ(all.keys.size(), 6U);
    // The last argument chooses between all six entries and the two new ones. Commands and keys
    // are selected together, so that a part of the commands can later be traced back to its keys.
    const data::SelectedEntries onlyNew = data::selectEntries(grown.entries, keys, classified, true);
    EXPECT_EQ(onlyNew.commands,
              "!dkp [add] [Bo] [7] [-] [DKP Adjust]\n!dkp [add] [Cy] [8] [-] [DKP Adjust]\n");
    // Each command takes 37 characters with its newline. Two would need 74, over the limit of 40,
    // so each gets a part of its own.
    const data::MessageParts parts = data::splitIntoParts(onlyNew.commands, 40);
    ASSERT_EQ(parts.parts.size(), 2U);

    // Only the first part has gone out, so Bo is remembered and Cy, the last key, still counts as
    // new. Recording part by part keeps the memory right if the user stops in between.
    memory.recordSent(data::keysOfPart(onlyNew, parts.parts[0]), 2000);
    EXPECT_EQ(memory.classify(keys).sentBefore, flags({true, true, true, true, true, false}));
    memory.recordSent(data::keysOfPart(onlyNew, parts.parts[1]), 3000);
    EXPECT_EQ(memory.classify(keys).sentBeforeCount, 6U);
    EXPECT_EQ(memory.classify(keys).lastSent, 3000);
}

TEST(SentSelectionTest, NamesTheTimeAsTheQuestionDoes) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 stand for December 2026.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 14;
    time.tm_hour = 21;
    time.tm_min = 3;
    EXPECT_EQ(data::sentTimeText(time), "14 Dec 2026, 21:03");
    // The second time shows the padding: the day has no leading zero, while hours and minutes have
    // two digits.
    time.tm_mon = 0;
    time.tm_mday = 1;
    time.tm_hour = 0;
    time.tm_min = 0;
    EXPECT_EQ(data::sentTimeText(time), "1 Jan 2026, 00:00");
}

// A read-only memory file stays as it is, for the superuser too; the entries are remembered
// until the program ends.
TEST_F(SentEntriesFileOnDiskTest, AReadOnlyFileKeepsItsContent) {
    const std::string file = path("sent-entries.txt");
    std::string problem;
    ASSERT_TRUE(data::writeSentEntriesFile(sampleMemory(), file, problem)) << problem;
    const std::string old = readFileBytes(file);
    // Without a perm_options argument the permissions are replaced, which takes away the right to
    // write from everyone.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    data::SentEntriesStore store(file);
    store.recordSent(keys({{kZ, 1}}), 2000);
    EXPECT_EQ(store.takeProblems(),
              std::vector<std::string>{
                  "The memory of entries sent, '" + file +
                  "', cannot be written: the file is read-only. Entries put on the clipboard from "
                  "now on are remembered only until the program ends."});
    EXPECT_EQ(readFileBytes(file), old);
    // The refusal must come without leaving a temporary file beside the read-only one.
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
    EXPECT_EQ(store.classify(keys({{kZ, 1}})).sentBeforeCount, 1U);
    // Gives the write permission back so that the file can be deleted with its folder on platforms
    // that refuse to delete read-only files. The checks above are EXPECTs, so this runs even when
    // one of them fails.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

}  // namespace
