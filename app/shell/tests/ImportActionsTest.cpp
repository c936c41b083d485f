/*
 * Presses the import buttons, drops and pastes of ImportActions against a fake desktop and checks
 * what a user would see. The fakes for file dialog, clipboard, message box and question write into
 * one event list, so a test can compare what happened and in which order. A new ImportActions is
 * built for every action, while the names table, the remaining parts, the stores and the captured
 * log stay in the fixture and carry state from one action to the next. Expected clipboard texts
 * come from golden files beside the samples, from the same parsers called directly, or from
 * literals. Two derived fixtures add a remembered names file and a memory of sent entries, each on
 * disk under a path named after the test.
 */
#include "app/shell/ImportActions.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/EntryTexts.h"
#include "app/core/ImportFile.h"
#include "app/core/MessageParts.h"
#include "app/core/SentEntriesStore.h"
#include "app/core/SentSelection.h"
#include "engine/testing/LogCapture.h"

namespace vemra::tallymark::scenes {
namespace {

namespace parsers = tallymarker::parsers;

// Ends with a slash, so tests append a bare file name. POINTBRIDGE_SOURCE_DIR has to be defined
// for the compiler as a string.
const std::string kSamples = std::string(POINTBRIDGE_SOURCE_DIR) + "/data/samples/";

// Reads in binary mode, so line ends and bytes outside ASCII compare exactly as they are on disk.
// A file that cannot be opened gives an empty text, not an error; a wrong golden file name
// therefore shows up as a comparison with "".
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the fake desktop saw, in order: "dialog", "box <title>: <text>", "clipboard".
struct Desktop {
    // Further events are "clipboard read" and "question <title>: <text> [<first>|<second>]". Each
    // is recorded before the fake does its work, so a refused clipboard or a failing dialog leaves
    // its event too.
    std::vector<std::string> events;
    // Answers of the file dialog, in order; a text starting with "!" makes the dialog fail.
    std::deque<std::string> dialogAnswers;
    // No value means the clipboard holds no text at all, which the paste tests tell apart from an
    // empty text.
    std::optional<std::string> clipboard;
    // Affects writing alone; reading still gives what the clipboard holds, so a paste can be read
    // and its commands then refused.
    bool clipboardFails = false;

    // Keeps the message boxes in the order shown and cuts the four characters of "box ": the event
    // "box DKP: done" comes back as "DKP: done". Tests use it where the dialog and clipboard
    // events do not matter.
    std::vector<std::string> boxes() const {
        std::vector<std::string> shown;
        for (const std::string& event : events) {
            if (event.starts_with("box ")) {
                shown.push_back(event.substr(4));
            }
        }
        return shown;
    }
};

// Serves the queued answers from the front, one for each call. An empty answer is handed on as it
// is and stands for a dialog the user cancelled.
class FakeFileChooser final : public platform::IFileChooser {
public:
    explicit FakeFileChooser(Desktop& desktop) : _desktop(desktop) {}
    std::string chooseFile() override {
        _desktop.events.emplace_back("dialog");
        // Calling front() on an empty deque is undefined behaviour, so a dialog the test did not
        // expect is turned into an exception with a clear text.
        if (_desktop.dialogAnswers.empty()) {
            throw std::logic_error("the test gave the dialog no answer");
        }
        std::string answer = _desktop.dialogAnswers.front();
        _desktop.dialogAnswers.pop_front();
        // The answer is already taken off the queue here, so a failing dialog uses up one answer
        // like any other. The text after the "!" becomes the message of the exception and, through
        // ImportActions, the text of the error box.
        if (answer.starts_with('!')) {
            throw std::runtime_error(answer.substr(1));
        }
        return answer;
    }

private:
    Desktop& _desktop;
};

// Has no content of its own: it reads and writes the Desktop it refers to. ImportActions opens a
// new one through openClipboard whenever it asks, and all of them share the same text.
class FakeClipboard final : public platform::IClipboard {
public:
    explicit FakeClipboard(Desktop& desktop) : _desktop(desktop) {}
    bool setText(std::string text) override {
        _desktop.events.emplace_back("clipboard");
        // A refusal returns false and leaves the earlier text in place, which is what the error
        // messages about the clipboard keeping its content are checked against.
        if (_desktop.clipboardFails) {
            return false;
        }
        _desktop.clipboard = std::move(text);
        return true;
    }
    std::optional<std::string> getText() override {
        // A name different from the "clipboard" of a write, so tests can check that a paste was
        // read first and count the writes alone.
        _desktop.events.emplace_back("clipboard read");
        return _desktop.clipboard;
    }

private:
    Desktop& _desktop;
};

// Base fixture with everything that has to outlive one action. Without further setup it has no
// names table, remembers neither names nor sent entries, and starts with an empty clipboard.
class ImportActionsTest : public ::testing::Test {
protected:
    // Builds a new ImportActions over the fixture's state on every call. The services hold
    // pointers to members and lambdas that capture this, so the result must not outlive the
    // fixture. The raw pointers of remembered and sent are taken here: a test that replaces one of
    // them sees the new object from its next action on.
    ImportActions actions() {
        ImportServices services;
        services.fileChooser = &chooser;
        services.openClipboard = [this] { return std::make_unique<FakeClipboard>(desktop); };
        services.showMessageBox = [this](const std::string& text, const std::string& title) {
            desktop.events.push_back("box " + title + ": " + text);
        };
        services.rememberedNames = remembered.get();
        // Writes the question with both answers into one event, so a test compares title, text and
        // button order together. For example: "question DKP: ... again? [No|Yes]", where No is
        // QuestionAnswer::first.
        services.askQuestion = [this](const engine::Question& question) {
            desktop.events.push_back("question " + question.title + ": " + question.text + " [" +
                                     question.firstAnswer + "|" + question.secondAnswer + "]");
            // A question the test did not foresee ends in an exception instead of reading from an
            // empty deque.
            if (answers.empty()) {
                throw std::logic_error("the test gave the question no answer");
            }
            const engine::QuestionAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        };
        services.sentEntries = sent.get();
        // Reads the member at the time of the call, so a test changes the part size by assigning
        // partSize before the action.
        services.partSize = [this] { return partSize; };
        // A fixed time, so the "last on ..." text in the questions is the same on every run.
        services.now = [] { return kNow; };
        services.remainingParts = &remaining;
        // The converters are the fixture's own registries and holder, so a table imported by one
        // action is there for the next, and tests can parse with exactly the converters the action
        // uses.
        return ImportActions(std::move(services), ImportConverters{&names, &csv, &xml});
    }

    // Runs one button with the dialog answering `path`.
    template <typename Action>
    void click(Action action, const std::string& path) {
        // Queued before the action runs, since the dialog throws without an answer. It goes to the
        // back of the queue, so an answer left over from an earlier step would be served first.
        // The action is a pointer to a member function, called on an ImportActions that lives for
        // this one statement.
        desktop.dialogAnswers.push_back(path);
        (actions().*action)();
    }

    // Gives the test a names table and then clears events and log, so that later expectations see
    // only the import under test. The clipboard is not touched.
    void importSampleNames() {
        click(&ImportActions::importNames, kSamples + "names.csv");
        desktop.events.clear();
        logCapture.clear();
    }

    // Writes in binary mode, so "\r\n" and single bytes such as \xEB reach the file unchanged. The
    // stream is a temporary that closes at the end of its statement, so the content is complete
    // when the path is returned. An earlier file of the same name is overwritten, which lets loops
    // use one name for all their cases.
    std::string writeTemporary(const std::string& name, const std::string& content) {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    const std::string& log() const { return logCapture.text(); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    engine::testing::LogCapture logCapture;
    // None unless a test remembers names in a folder of its own.
    std::unique_ptr<RememberedNames> remembered;
    // None unless a test remembers the entries sent, in a file of its own.
    std::unique_ptr<tallymarker::data::SentEntriesStore> sent;
    // Size limit of one clipboard part. 0 turns splitting off, which tests with long exports use
    // to get all commands in one text.
    std::size_t partSize = tallymarker::data::kDefaultPartSize;
    // Kept outside ImportActions because each action gets a new one: putNextPart can only go on
    // where an import stopped if the parts outlive it.
    RemainingParts remaining;
    // The answers to the questions asked, in order.
    std::deque<engine::QuestionAnswer> answers;
    // Tests make their expected time text from this same value through localSentTimeText, so they
    // do not depend on the time zone of the machine.
    static constexpr tallymarker::data::SentTime kNow = 1797282180;
    // Has to stay above chooser, which is constructed with a reference to it.
    Desktop desktop;
    FakeFileChooser chooser{desktop};
    // Holds no table until a names import. The two registries below get the address of this holder
    // and not of a table, so a table imported later, or a reset(), takes effect at the next parse.
    // It has to be declared before them.
    parsers::NamesTableHolder names;
    parsers::CsvParserRegistry csv{&names};
    parsers::XmlParserRegistry xml{&names};
};

// Without a names table the warning comes before the dialog, so the user can still cancel and
// import names first. The import itself goes through, with the names as they stand in the export.
TEST_F(ImportActionsTest, HistoryWithoutNamesWarnsBeforeTheDialogAndKeepsTheNamesOfTheExport) {
    click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
    EXPECT_EQ(desktop.events, (std::vector<std::string>{
                                  "box Warning!: Name translation hasn't been imported yet", "dialog",
                                  "clipboard", "box DKP: DKP entries have been put in the clipboard."}));
    // An empty holder of the test's own, independent of the fixture's, makes the converter give
    // the untranslated commands.
    const parsers::NamesTableHolder noNames;
    EXPECT_EQ(desktop.clipboard, tallymarker::data::joinCommands(
                                     parsers::XmlParserRegistry(&noNames)
                                         .parseText(readFile(kSamples + "dkp-history.xml"),
                                                    parsers::ImportSource::file(kSamples + "dkp-history.xml"))
                                         .entries));
    // The expectation above uses the same converter as the action, so this literal is what pins
    // the untranslated names down. It also shows the UTF-8 bytes passing through unchanged. The
    // comma and the r after the escapes end them, as a \x escape runs on over any hexadecimal
    // digits that follow.
    EXPECT_NE(desktop.clipboard->find("[Anna,Bo,Zo\xC3\xAB,\xC3\x86rwen]"), std::string::npos);
    EXPECT_TRUE(
        log().starts_with("DKP entries XML selected: " + kSamples + "dkp-history.xml.\nParsed data:\n"))
        << log();
}

// A names import that goes well shows no box and leaves the clipboard alone; the log is its only
// trace. The histories after it give the golden texts, and the warning about missing names is
// gone.
TEST_F(ImportActionsTest, NamesImportOnlyLogsThenHistoriesCarryTheChatNames) {
    click(&ImportActions::importNames, kSamples + "names.csv");
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog"}));
    EXPECT_FALSE(desktop.clipboard.has_value());
    // The cases below compare translated texts, so without a table they would all fail for the
    // same reason; the assert stops here instead.
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(log().starts_with("Selected file URL: " + kSamples +
                                  "names.csv.\nParsed data:\nName translation entry:"))
        << log();

    // One button press: the export it reads, the golden file its commands must equal, and the box
    // that confirms it.
    struct Case {
        const char* name;
        void (ImportActions::*button)();
        const char* file;
        const char* golden;
        const char* confirmation;
    };
    // The third case separates two decisions. The content of the file picks the conversion, so a
    // loot export through the DKP button still gives the loot golden text, while the wording of
    // the confirmation follows the button.
    const Case cases[] = {
        {"points through the DKP button", &ImportActions::importDkp, "dkp-history.xml",
         "dkp-history.clipboard", "DKP: DKP entries have been put in the clipboard."},
        {"loot through the loot button", &ImportActions::importLoot, "loot-history.xml",
         "loot-history.clipboard", "DKP: DKP loot entries have been put in the clipboard."},
        {"loot through the DKP button", &ImportActions::importDkp, "loot-history.xml",
         "loot-history.clipboard", "DKP: DKP entries have been put in the clipboard."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        click(c.button, kSamples + c.file);
        // The last two cases expect the same clipboard text, so comparing the text could not show
        // that the last one wrote anything; the "clipboard" event does.
        EXPECT_EQ(desktop.events,
                  (std::vector<std::string>{"dialog", "clipboard", std::string("box ") + c.confirmation}));
        EXPECT_EQ(desktop.clipboard, readFile(kSamples + c.golden));
    }
}

// An export without entries is not an error: it replaces the clipboard with an empty text and is
// confirmed like any other.
TEST_F(ImportActionsTest, EmptyHistoryPutsTheEmptyTextOnTheClipboardAndStillConfirms) {
    importSampleNames();
    // Put there first so that the "" below can only come from the import and not from a clipboard
    // nobody wrote to.
    desktop.clipboard = "older text";
    click(&ImportActions::importDkp, writeTemporary("empty-history.xml", "<dkphistory></dkphistory>"));
    EXPECT_EQ(desktop.clipboard, "");
    EXPECT_EQ(desktop.boxes(),
              (std::vector<std::string>{"DKP: DKP entries have been put in the clipboard."}));
}

// Entry 1 has 2 values for 3 players and entry 3 has 3 values for 2 players, so both are skipped.
// Entry 2 names one player and one value and goes through; the comma after "Anna" does not count
// as a second player. The numbers in the warnings count all entries of the file from 1, the good
// ones included.
TEST_F(ImportActionsTest, SkippedEntriesAreCountedInTheConfirmationAndListedInTheLog) {
    importSampleNames();
    const std::string history = writeTemporary(
        "skipping-history.xml",
        "<dkphistory>"
        "<historyentry><playerstring>Anna,Bo,Cy</playerstring><dkp>10,20</dkp><reason>r</reason></"
        "historyentry>"
        "<historyentry><playerstring>Anna,</playerstring><dkp>5</dkp><reason>r</reason></historyentry>"
        "<historyentry><playerstring>Bo,Zo\xC3\xAB</playerstring><dkp>1,2,3</dkp><reason>r</reason></"
        "historyentry>"
        "</dkphistory>");
    click(&ImportActions::importDkp, history);
    // The box has a fixed order: the confirmation, the number of skipped entries, then the
    // warnings in file order, with no line break after the last.
    EXPECT_EQ(desktop.boxes(),
              (std::vector<std::string>{
                  "DKP: DKP entries have been put in the clipboard.\n"
                  "2 entries were skipped; the log lists them.\n"
                  "historyentry 1 skipped: its dkp '10,20' holds 2 values for the 3 players of playerstring "
                  "'Anna,Bo,Cy'.\n"
                  "historyentry 3 skipped: its dkp '1,2,3' holds 3 values for the 2 players of playerstring "
                  "'Bo,Zo\xC3\xAB'."}));
    EXPECT_NE(log().find("Warning: historyentry 1 skipped"), std::string::npos) << log();
    EXPECT_NE(log().find("Warning: historyentry 3 skipped"), std::string::npos) << log();
    // One command for entry 2 alone, with the chat name from the sample table. The skipped entries
    // leave nothing behind on the clipboard.
    EXPECT_EQ(desktop.clipboard, "!dkp [add] [anna.k] [5] [-] [unknown]\n");
}

// With a log file running, the line about skipped entries ends in a colon and the path follows on
// a line of its own; without one it ends in a full stop. One skipped entry also gives the singular
// wording, "1 entry was skipped; the log lists it".
TEST_F(ImportActionsTest, TheConfirmationGivesThePathOfTheLogFileWhereTheLogGoesToOne) {
    importSampleNames();
    const std::string logPath = ::testing::TempDir() + "import-actions-test.log";
    // A file left by an earlier run could hold the same warning and satisfy the search at the end.
    std::filesystem::remove(logPath);
    ASSERT_TRUE(engine::startLogFile(logPath));
    const std::string history = writeTemporary(
        "one-skipped-history.xml",
        "<dkphistory>"
        "<historyentry><playerstring>Anna,</playerstring><dkp>5</dkp><reason>r</reason></historyentry>"
        "<historyentry><playerstring>Bo</playerstring><dkp>1,2</dkp><reason>r</reason></historyentry>"
        "</dkphistory>");
    click(&ImportActions::importDkp, history);
    // Stopped before the file is read back, and so that tests running later in the same process do
    // not get the path of this log in their boxes.
    engine::stopLogFile();
    EXPECT_EQ(desktop.boxes(), (std::vector<std::string>{"DKP: DKP entries have been put in the clipboard.\n"
                                                         "1 entry was skipped; the log lists it:\n" +
                                                         logPath +
                                                         "\nhistoryentry 2 skipped: its dkp '1,2' holds 2 "
                                                         "values for the 1 players of playerstring 'Bo'."}));
    EXPECT_NE(readFile(logPath).find("Warning: historyentry 2 skipped"), std::string::npos)
        << readFile(logPath);
}

// Each failure gives one error box and one log line, attempts no write to the clipboard and leaves
// the names table alone. The cases go through all three buttons.
TEST_F(ImportActionsTest, ConversionErrorsAreShownAndLeaveClipboardAndNamesTableAsTheyWere) {
    importSampleNames();
    // Compared as a pointer later: the same address shows that the table was not even replaced by
    // an equal one.
    const parsers::NamesTable* namesBefore = names.get();
    const std::string missing = ::testing::TempDir() + "no-such-export.xml";
    const std::string unknownRoot = writeTemporary("unknown-root.xml", "<guildroster/>");
    // Well-formed XML with a known root, so the failure comes from one value: "x12" does not begin
    // with a digit. The error names the entry, the element and the text found there.
    const std::string badNumber = writeTemporary(
        "bad-number.xml",
        "<loothistory><lootentry><player>Anna</player><itemname>Axe</itemname><itemnumber>x12</itemnumber>"
        "<cost>5</cost></lootentry></loothistory>");
    const std::string emptyCsv = writeTemporary("empty-names.csv", "");
    // The path and error are strings of their own, since they are put together at run time from
    // temporary folders; a const char* into such a temporary would dangle.
    struct Case {
        const char* name;
        void (ImportActions::*button)();
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"missing export", &ImportActions::importDkp, missing,
         "The file '" + missing + "' cannot be read: there is no such file."},
        {"a folder chosen", &ImportActions::importLoot, ::testing::TempDir(),
         "The file '" + ::testing::TempDir() + "' cannot be read: it is a folder, not a file."},
        {"not XML", &ImportActions::importDkp, kSamples + "names.csv",
         "The file '" + kSamples +
             "names.csv' is not well-formed XML: text that runs on to the end with no tag "
             "after it at line 1."},
        {"unknown root", &ImportActions::importLoot, unknownRoot,
         "No parser for XML of type 'guildroster' from file '" + unknownRoot + "'."},
        {"bad number", &ImportActions::importLoot, badNumber,
         "lootentry 1, element 'itemnumber' ('x12'): invalid stoul argument"},
        {"empty names CSV", &ImportActions::importNames, emptyCsv, "CSV is empty."},
        {"missing names CSV", &ImportActions::importNames, ::testing::TempDir() + "absent.csv",
         "The file '" + ::testing::TempDir() + "absent.csv' cannot be read: there is no such file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        logCapture.clear();
        // Set anew for each case, so that a write by any of them would be noticed.
        desktop.clipboard = "older text";
        click(c.button, c.path);
        // The whole list is compared, so a "clipboard" event, a second box or a confirmation after
        // the error would fail the test.
        EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog", "box Error: " + c.error}));
        EXPECT_EQ(desktop.clipboard, "older text");
        EXPECT_EQ(names.get(), namesBefore);
        EXPECT_NE(log().find("Import failed: " + c.error + "\n"), std::string::npos) << log();
    }
}

// A table with warnings is still imported and used. All its warnings share one box, which lists at
// most five; the log has all of them.
TEST_F(ImportActionsTest, NamesWarningsAreShownInOneBoxAfterTheImport) {
    // \xEB followed by a line end is not valid UTF-8, so the importer falls back to Windows-1252,
    // where this byte is the letter that UTF-8 writes as \xC3\xAB. The lookup further down uses
    // the UTF-8 form and so proves that the name was converted.
    const std::string oneWarning = writeTemporary("cp1252-names.csv", "zoe;Zo\xEB\r\n");
    click(&ImportActions::importNames, oneWarning);
    EXPECT_EQ(
        desktop.boxes(),
        (std::vector<std::string>{
            "Warning!: The names table is imported, with a warning:\nThe names CSV is not UTF-8 text, so "
            "it was read as Windows-1252, the code page of a spreadsheet's CSV on Windows; if a name "
            "looks wrong, save the file as UTF-8 and import it again."}));
    EXPECT_EQ(parsers::translateName("Zo\xC3\xAB", &names), "zoe");

    desktop.events.clear();
    logCapture.clear();
    // Row 1 has a semicolon and makes it the separator of the file. Rows 2 to 7 have none, which
    // gives six warnings: five in the box, then "and 1 more".
    click(&ImportActions::importNames, writeTemporary("doubtful-names.csv", "a;A\nB\nC\nD\nE\nF\nG\n"));
    // Gives the warning for one row, numbered from 1; the expectations use it for rows 2 to 7.
    const auto noSemicolon = [](int row, char name) {
        return fmt::format(
            "names row {} ('{}') has no semicolon, so it maps the name to itself; the other rows "
            "separate the chat name and the in-game name by a semicolon.",
            row, name);
    };
    EXPECT_EQ(
        desktop.events,
        (std::vector<std::string>{
            "dialog", fmt::format("box Warning!: The names table is imported, with 6 warnings:\n{}\n{}\n{}"
                                  "\n{}\n{}\nand 1 more",
                                  noSemicolon(2, 'B'), noSemicolon(3, 'C'), noSemicolon(4, 'D'),
                                  noSemicolon(5, 'E'), noSemicolon(6, 'F'))}));
    // Row 7 is the one the box left out, so the log has to be the place where it can still be
    // read.
    EXPECT_NE(log().find("Warning: " + noSemicolon(7, 'G') + "\n"), std::string::npos) << log();
    // The row without a fault translates as usual, in spite of the warnings about the others.
    EXPECT_EQ(parsers::translateName("A", &names), "a");
}

// These files can be read but contain no usable names. They are refused with an error, so a slip
// in choosing the file does not cost the user the table already in use.
TEST_F(ImportActionsTest, NamesFilesThatGiveNoTableKeepTheTableInUse) {
    importSampleNames();
    const parsers::NamesTable* namesBefore = names.get();
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // The UTF-16 case gives its length, 10, because the text contains NUL bytes: built from the
    // literal alone, the string would end after the "a". The ten bytes are five characters (a,
    // comma, A, CR, LF), each followed by a zero byte.
    const Case cases[] = {
        {"blank lines", "\r\n\n\r\n",
         "The names CSV holds only blank lines, so it has no names; the names table in use stays as it was."},
        {"no separator", "anna.k\nbo\n",
         "No row of the names CSV has a comma, a semicolon or a tab between a chat name and an in-game name, "
         "so "
         "it has no names; the names table in use stays as it was."},
        {"UTF-16 without a byte-order mark", std::string("a\0,\0A\0\r\0\n\0", 10),
         "The names CSV looks like UTF-16 text without a byte-order mark (every other byte is a NUL byte). "
         "Save "
         "it as UTF-8, or as UTF-16 with a byte-order mark, and import it again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        click(&ImportActions::importNames, writeTemporary("refused-names.csv", c.bytes));
        EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog", "box Error: " + c.error}));
        // The address shows that the table was not replaced, and the lookup after it that its
        // content still works.
        EXPECT_EQ(names.get(), namesBefore);
        EXPECT_EQ(parsers::translateName("Anna", &names), "anna.k");
    }
}

// A valid table that translates none of the players in the export gives a note in the confirmation
// box. No entry is lost by it, so the word "skipped" and the count of skipped entries must not
// appear.
TEST_F(ImportActionsTest, ATableThatMatchesNobodyIsShownButNotCountedAsSkipped) {
    click(&ImportActions::importNames, writeTemporary("other-guild.csv", "x.y,Xandor\r\n"));
    // Drops the events of the names import, so that the one box counted below belongs to the loot
    // import.
    desktop.events.clear();
    click(&ImportActions::importLoot, kSamples + "loot-history.xml");
    // Checked by an assert because the next line reads element 0.
    ASSERT_EQ(desktop.boxes().size(), 1U);
    const std::string box = desktop.boxes()[0];
    EXPECT_TRUE(box.starts_with("DKP: DKP loot entries have been put in the clipboard.\nNot one of the "))
        << box;
    EXPECT_EQ(box.find("skipped"), std::string::npos) << box;
    EXPECT_NE(log().find("Warning: Not one of the "), std::string::npos) << log();
}

// Cancelling is the user's choice and shows no box, whichever button was pressed. A dialog that
// cannot be shown at all is a failure and gives an error box with its message.
TEST_F(ImportActionsTest, CancelledDialogOnlyLogsAndDialogFailureIsAnError) {
    importSampleNames();
    for (void (ImportActions::*button)() :
         {&ImportActions::importNames, &ImportActions::importLoot, &ImportActions::importDkp}) {
        desktop.events.clear();
        logCapture.clear();
        // The empty path is how a cancelled dialog answers.
        click(button, "");
        EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog"}));
        EXPECT_EQ(log(), "No file chosen; the import is cancelled.\n");
    }
    // No cancelled import wrote anything: the clipboard has been without a text since the fixture
    // was built, as the names import does not set it.
    EXPECT_FALSE(desktop.clipboard.has_value());

    desktop.events.clear();
    click(&ImportActions::importDkp, "!The file dialog cannot be shown: GTK cannot open the display.");
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{
                  "dialog", "box Error: The file dialog cannot be shown: GTK cannot open the display."}));
}

// When the write is refused, the confirmation must not appear, since the user would otherwise
// paste the older text into the chat. The error takes its place.
TEST_F(ImportActionsTest, ClipboardFailureIsShownInsteadOfTheConfirmation) {
    importSampleNames();
    desktop.clipboardFails = true;
    click(&ImportActions::importLoot, kSamples + "loot-history.xml");
    EXPECT_EQ(
        desktop.boxes(),
        (std::vector<std::string>{
            "Error: The commands could not be put on the clipboard; it still holds what it held before."}));
}

// Counts line feeds. Each command ends with one, so for command texts this is the number of
// commands; a last line without a line feed would not be counted.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// All files of one drop make one import: names files are read before exports, the commands of the
// exports are joined in drop order, and a single box reports the result. A file that fails does
// not stop the others.
TEST_F(ImportActionsTest, FilesDroppedTogetherAreOneImportWithOneBox) {
    const std::string dkp = kSamples + "dkp-history.xml";
    const std::string loot = kSamples + "loot-history.xml";
    const std::string dkpCommands = readFile(kSamples + "dkp-history.clipboard");
    const std::string lootCommands = readFile(kSamples + "loot-history.clipboard");
    const std::string bothCommands = std::to_string(lineCount(dkpCommands) + lineCount(lootCommands));
    // The upper-case ending checks that a names file is recognised by its extension whatever its
    // case.
    const std::string upperCaseCsv = writeTemporary("Names.CSV", readFile(kSamples + "names.csv"));
    const std::string emptyCsv = writeTemporary("empty-names.csv", "");
    const std::string notes = kSamples + "notes.txt";
    const std::string missing = ::testing::TempDir() + "no-such-export.xml";
    // Entry 1 (3 values for 2 players) and entry 3 (2 values for 3 players) are skipped; entry 2
    // gives one command. The file thus adds one command and two warnings each time it is dropped.
    const std::string skipping = writeTemporary(
        "two-skipped.xml",
        "<dkphistory>"
        "<historyentry><playerstring>Anna,Bo</playerstring><dkp>1,2,3</dkp><reason>r</reason></historyentry>"
        "<historyentry><playerstring>Bo</playerstring><dkp>4</dkp><reason>r</reason></historyentry>"
        "<historyentry><playerstring>Anna,Bo,Cy</playerstring><dkp>10,20</dkp><reason>r</reason></"
        "historyentry>"
        "</dkphistory>");
    // Has to come before the parse below: the expected commands are those with translated names.
    importSampleNames();
    const parsers::ParseResult skippingResult =
        xml.parseText(readFile(skipping), parsers::ImportSource::file(skipping));
    const std::string skippingCommands = tallymarker::data::joinCommands(skippingResult.entries);
    // In the box of a drop each warning starts with the bare file name, since several files may
    // report there. Each line gets a line feed here; the case that uses the text cuts the last
    // one.
    std::string skippingWarnings;
    for (const std::string& warning : skippingResult.warnings) {
        skippingWarnings += "two-skipped.xml: " + warning + "\n";
    }
    // For the case with no names table, the expected text comes from a converter over an empty
    // holder, whatever the fixture's table holds at this point.
    const parsers::NamesTableHolder noNames;
    const parsers::XmlParserRegistry untranslated(&noNames);
    const std::string untranslatedCommands =
        tallymarker::data::joinCommands(
            untranslated.parseText(readFile(dkp), parsers::ImportSource::file(dkp)).entries) +
        tallymarker::data::joinCommands(
            untranslated.parseText(readFile(loot), parsers::ImportSource::file(loot)).entries);
    const std::string notesError =
        "notes.txt: The file '" + notes + "' cannot be read: there is no such file.";
    const std::string missingError =
        "no-such-export.xml: The file '" + missing + "' cannot be read: there is no such file.";
    // One drop: whether a names table is in use before it, the files in drop order, the events and
    // clipboard text expected, and whether a table is in use afterwards.
    struct Case {
        const char* name;
        bool namesBefore;
        std::vector<std::string> drop;
        std::vector<std::string> events;
        std::string clipboard;
        bool namesAfter;
    };
    // In the second case the list of failures starts with empty-names.csv although notes.txt was
    // dropped before it: names files are read first, and the rest follow in drop order. The third
    // case drops one file twice, which gives 2 × 1 commands and 2 × 2 = 4 skipped entries. Where
    // no export could be read the clipboard is not written, even if a names file was imported.
    const Case cases[] = {
        {"names first wherever they lie, then the exports in drop order",
         false,
         {loot, upperCaseCsv, dkp},
         {"clipboard",
          "box DKP: 3 files imported; " + bothCommands + " commands have been put in the clipboard."},
         lootCommands + dkpCommands,
         true},
        {"failing files leave the others to be read",
         true,
         {dkp, notes, emptyCsv, missing, loot},
         {"clipboard",
          "box DKP: 2 of 5 files imported; " + bothCommands +
              " commands have been put in the clipboard.\nNot imported:\nempty-names.csv: CSV is "
              "empty.\n" +
              notesError + "\n" + missingError},
         dkpCommands + lootCommands,
         true},
        {"skipped entries of every export counted together",
         true,
         {skipping, skipping},
         {"clipboard",
          "box DKP: 2 files imported; 2 commands have been put in the clipboard.\n4 entries were "
          "skipped; the log lists them.\n" +
              skippingWarnings + skippingWarnings.substr(0, skippingWarnings.size() - 1)},
         skippingCommands + skippingCommands,
         true},
        {"every file failing keeps the clipboard",
         true,
         {notes, emptyCsv},
         {"box Error: No file imported; the clipboard still holds what it held before.\nNot imported:\n"
          "empty-names.csv: CSV is empty.\n" +
          notesError},
         "older text",
         true},
        {"names read but every export failing keeps the clipboard",
         false,
         {missing, upperCaseCsv},
         {"box Error: 1 of 2 files imported; the clipboard still holds what it held before.\nNot "
          "imported:\n" +
          missingError},
         "older text",
         true},
        {"exports without names warn once",
         false,
         {dkp, loot},
         {"box Warning!: Name translation hasn't been imported yet", "clipboard",
          "box DKP: 2 files imported; " + bothCommands + " commands have been put in the clipboard."},
         untranslatedCommands,
         false},
        {"names alone show nothing, as the names button", false, {upperCaseCsv}, {}, "older text", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave a table behind, so each starts without one and gets the sample names
        // only when it asks for them.
        names.reset();
        if (c.namesBefore) {
            importSampleNames();
        }
        desktop.events.clear();
        // Set after importSampleNames and before the drop; the cases that must not write expect to
        // find it again.
        desktop.clipboard = "older text";
        actions().importDroppedFiles(c.drop);
        EXPECT_EQ(desktop.events, c.events);
        EXPECT_EQ(desktop.clipboard, c.clipboard);
        EXPECT_EQ(names != nullptr, c.namesAfter);
    }
}

// However many files are dropped, there is one write and one box, and no command is lost or moved.
TEST_F(ImportActionsTest, TwoHundredExportsDroppedTogetherShowOneBoxAndPutEveryCommandOnTheClipboard) {
    // All in one: the commands are far longer than a part.
    partSize = 0;
    importSampleNames();
    std::vector<std::string> drop;
    std::string expected;
    // Each round adds a points and a loot export, so 100 rounds make the 200 files of the box. The
    // expected text grows in the same order, as the exports keep their drop order. No question
    // about repeated entries appears, because this fixture has no memory of entries sent.
    for (int pair = 0; pair < 100; ++pair) {
        drop.push_back(kSamples + "dkp-history.xml");
        drop.push_back(kSamples + "loot-history.xml");
        expected +=
            readFile(kSamples + "dkp-history.clipboard") + readFile(kSamples + "loot-history.clipboard");
    }
    actions().importDroppedFiles(drop);
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{"clipboard", "box DKP: 200 files imported; " +
                                                         std::to_string(lineCount(expected)) +
                                                         " commands have been put in the clipboard."}));
    EXPECT_EQ(desktop.clipboard, expected);
}

// The export, though first in the drop, is translated with names.csv, which lies last: no warning
// about missing names is among the events. The refused write turns the summary into an error, and
// that error still has to list the file that could not be read.
TEST_F(ImportActionsTest, DroppedExportsTheClipboardRefusesAreAnErrorThatStillListsTheFailedFiles) {
    desktop.clipboard = "older text";
    desktop.clipboardFails = true;
    const std::string notes = kSamples + "notes.txt";
    actions().importDroppedFiles({kSamples + "dkp-history.xml", notes, kSamples + "names.csv"});
    // The count of commands comes from the golden file, and "2 of 3" counts the names file as
    // imported along with the export.
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{
                  "clipboard", "box Error: 2 of 3 files imported, but the " +
                                   std::to_string(lineCount(readFile(kSamples + "dkp-history.clipboard"))) +
                                   " commands could not be put on the clipboard; it still holds what it held "
                                   "before.\nNot imported:\nnotes.txt: The file '" +
                                   notes + "' cannot be read: there is no such file."}));
    EXPECT_EQ(desktop.clipboard, "older text");
    EXPECT_NE(log().find("Dropped files: 2 of 3 files imported, but"), std::string::npos) << log();
    EXPECT_NE(log().find("Import failed: The file '" + notes + "' cannot be read: there is no such file.\n"),
              std::string::npos)
        << log();
}

// Under the asan preset LeakSanitizer checks what these imports leave behind.
TEST_F(ImportActionsTest, FiftyImportsOfTheSamplesGiveTheSameClipboardEachTime) {
    const std::string dkp = readFile(kSamples + "dkp-history.clipboard");
    const std::string loot = readFile(kSamples + "loot-history.clipboard");
    // Each round imports two exports, which makes the fifty. The names import in front of them
    // replaces the table each time, so the rounds also show that a new table gives the same result
    // as the one before.
    for (int round = 0; round < 25; ++round) {
        click(&ImportActions::importNames, kSamples + "names.csv");
        click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
        // An assert, so that the first round that differs ends the test instead of printing the
        // same difference again and again.
        ASSERT_EQ(desktop.clipboard, dkp);
        click(&ImportActions::importLoot, kSamples + "loot-history.xml");
        ASSERT_EQ(desktop.clipboard, loot);
    }
}

// A history whose every entry is skipped: its dkp holds three values for two players.
std::string historyWithSkippedEntries(int count) {
    std::string xml = "<dkphistory>";
    for (int entry = 0; entry < count; ++entry) {
        xml +=
            "<historyentry><playerstring>Anna,Bo</playerstring><dkp>1,2,3</dkp><reason>r</reason></"
            "historyentry>";
    }
    return xml + "</dkphistory>";
}

// The limit of five is tested at its edge: with five warnings all are shown and nothing follows,
// with six there is "and 1 more", and with 40 there are 40 - 5 = 35 more. The same file goes
// through the button and through a drop, since both boxes keep the limit.
TEST_F(ImportActionsTest, TheConfirmationListsTheFirstFiveWarningsThenHowManyMore) {
    importSampleNames();
    struct Case {
        const char* name;
        int skipped;
        const char* more;
    };
    const Case cases[] = {
        {"five, all in full", 5, ""},
        {"six, one more", 6, "\nand 1 more"},
        {"many", 40, "\nand 35 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string history = writeTemporary("skipped.xml", historyWithSkippedEntries(c.skipped));
        // The warnings are taken from the converter and the box is compared with them; the literal
        // for entry 5 below keeps this from agreeing on a wrong text.
        const std::vector<std::string> warnings =
            xml.parseText(readFile(history), parsers::ImportSource::file(history)).warnings;
        // An assert, as the lines below read the first five elements.
        ASSERT_EQ(warnings.size(), static_cast<std::size_t>(c.skipped));
        EXPECT_EQ(warnings[4],
                  "historyentry 5 skipped: its dkp '1,2,3' holds 3 values for the 2 players of playerstring "
                  "'Anna,Bo'.");
        // The same five lines twice: as the button shows them, and with the file name in front as
        // a drop shows them.
        std::string firstFive;
        std::string firstFiveDropped;
        for (std::size_t index = 0; index < 5; ++index) {
            firstFive += "\n" + warnings[index];
            firstFiveDropped += "\nskipped.xml: " + warnings[index];
        }
        const std::string skippedLine =
            "\n" + std::to_string(c.skipped) + " entries were skipped; the log lists them.";

        desktop.events.clear();
        click(&ImportActions::importDkp, history);
        EXPECT_EQ(desktop.boxes(),
                  (std::vector<std::string>{"DKP: DKP entries have been put in the clipboard." + skippedLine +
                                            firstFive + c.more}));

        desktop.events.clear();
        actions().importDroppedFiles({history});
        // No entry of this file survives, so the drop counts one imported file and 0 commands. It
        // still counts as an import, since the file itself could be read.
        EXPECT_EQ(
            desktop.boxes(),
            (std::vector<std::string>{"DKP: 1 file imported; 0 commands have been put in the clipboard." +
                                      skippedLine + firstFiveDropped + c.more}));
    }
}

// Tests the text form of the store with no files involved. A path is written percent-encoded on
// the line after a header, and reading accepts exactly what writing produces.
TEST(RememberedNamesFileTest, AnyPathComesBackAsItWasWrittenAndDamagedStoresGiveNone) {
    std::string everyByte;
    // Runs over an int because a char could not hold the values up to 255 on every platform. The
    // zero byte has a case of its own below.
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    struct Path {
        const char* name;
        std::string path;
    };
    // The path with a zero byte gives its length, 12, since the string would otherwise end before
    // that byte. The path with "%41%" shows that a percent sign in a file name is encoded too and
    // does not come back as a decoded character.
    const Path paths[] = {
        {"plain", "/home/anna/names.csv"},
        {"Windows", "C:/Users/Anna Maria/Gilde (alt)/names.csv"},
        {"not UTF-8", "/home/\xE9t\xE9/Namen \xFF.csv"},
        {"line breaks and a percent sign", "/tmp/a\nb\r%41%.csv"},
        {"every byte but zero", everyByte},
        {"a zero byte", std::string("/tmp/a\0b.csv", 12)},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        const std::string text = rememberedNamesText(p.path);
        EXPECT_EQ(pathFromRememberedNamesText(text), p.path);
        // One line feed ends the header and one ends the path. A third would mean that a line
        // break of the path itself was written as it is, which would cut the path when read.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    }
    // Fixes the format for files already on disk: bytes outside ASCII and the space become % and
    // two upper-case digits, while the slash, the dot and letters stay readable.
    EXPECT_EQ(rememberedNamesText("/tmp/\xC3\xA9 a.csv"),
              "Pointbridge remembered names file 1\n/tmp/%C3%A9%20a.csv\n");

    struct Damaged {
        const char* name;
        std::string text;
    };
    // Each of these differs from what the writer produces in one respect. Some could be decoded
    // with good will, such as the unencoded space or the lower-case digits, but they are refused
    // as well, so that a changed or cut file is never taken for a path.
    const Damaged damaged[] = {
        {"empty", ""},
        {"header alone", "Pointbridge remembered names file 1\n"},
        {"empty path", "Pointbridge remembered names file 1\n\n"},
        {"another format", "Pointbridge remembered names file 2\n/tmp/a.csv\n"},
        {"no final line break", "Pointbridge remembered names file 1\n/tmp/a.csv"},
        {"a second line", "Pointbridge remembered names file 1\n/tmp/a.csv\n/tmp/b.csv\n"},
        {"a byte that is always encoded", "Pointbridge remembered names file 1\n/tmp/a b.csv\n"},
        {"not a hexadecimal digit", "Pointbridge remembered names file 1\n/tmp/%G1.csv\n"},
        {"lower-case digits are not written", "Pointbridge remembered names file 1\n/tmp/%c3%a9.csv\n"},
        {"cut escape", "Pointbridge remembered names file 1\n/tmp/a%4\n"},
    };
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(pathFromRememberedNamesText(d.text), std::nullopt);
    }
}

// Names remembered in a folder of the test's own, over actions that start again as the
// program does: a new names table and a new memory over the same folder.
class RememberedNamesTest : public ImportActionsTest {
protected:
    // Starts from an empty folder tree whatever an earlier run left there. Tests with several
    // cases call it again for each one, so it has to undo all that a case did to the folder. It
    // leaves the names table alone; restart() is what drops that.
    void SetUp() override {
        // ctest runs every test in a process of its own, side by side.
        root = std::filesystem::path(::testing::TempDir()) /
               (std::string("remembered-names-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "files");
        // A copy of the sample, so that a test can change or delete the file without harming the
        // sample itself.
        namesFile = (root / "files" / "names.csv").string();
        std::filesystem::copy_file(kSamples + "names.csv", namesFile);
        remembered = std::make_unique<RememberedNames>((root / "user").string());
    }

    // Stands for the end of the program and its next start. Dropping the table and building a new
    // RememberedNames leaves the folder as the only link to the earlier run. Events and log are
    // cleared before importRememberedNames, so that they hold only what the start itself does.
    void restart() {
        names.reset();
        remembered = std::make_unique<RememberedNames>((root / "user").string());
        desktop.events.clear();
        logCapture.clear();
        actions().importRememberedNames();
    }

    // Counts the rows through a holder of its own: with the fixture's registry, counting would
    // import the table that the test is about to check.
    std::size_t namesRows(const std::string& path) {
        parsers::NamesTableHolder scratch;
        return parsers::CsvParserRegistry(&scratch)
            .parse(readFile(path), parsers::ImportSource::file(path), parsers::CsvType::namesTranslation)
            .size();
    }

    // Has two folders: "user" for the store, and "files" for the names file the store points to,
    // so a test can break one and leave the other whole.
    std::filesystem::path root;
    std::string namesFile;
};

// Both ways of importing names, button and drop, have to remember the file. After the restart the
// names are read silently, with one log line and no event.
TEST_F(RememberedNamesTest, NamesImportedOnceTranslateAfterARestartWithoutAnotherImport) {
    struct Case {
        const char* name;
        bool dropped;
    };
    for (const Case c : {Case{"names button", false}, Case{"names dropped on the window", true}}) {
        SCOPED_TRACE(c.name);
        // Clears the store of the case before; otherwise the drop would pass on what the button
        // remembered.
        SetUp();
        if (c.dropped) {
            actions().importDroppedFiles({namesFile});
        } else {
            click(&ImportActions::importNames, namesFile);
        }
        restart();
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(desktop.events.empty()) << desktop.events.front();
        EXPECT_EQ(log(), "Names read again from '" + namesFile + "', the names file imported last time: " +
                             std::to_string(namesRows(namesFile)) + " rows, 0 warnings.\n");
        ASSERT_NE(names, nullptr);
        click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
        // No warning stands before the dialog, which shows that the table read at the start counts
        // as imported.
        EXPECT_EQ(desktop.events,
                  (std::vector<std::string>{"dialog", "clipboard",
                                            "box DKP: DKP entries have been put in the clipboard."}));
        EXPECT_EQ(desktop.clipboard, readFile(kSamples + "dkp-history.clipboard"));
    }
}

// The store keeps the path and not the names, so an edit made between two runs takes effect at the
// next start.
TEST_F(RememberedNamesTest, AChangedNamesFileIsReadAsItIsNow) {
    click(&ImportActions::importNames, namesFile);
    // Overwritten after the import and before the restart. The new chat name "anna.new" can
    // therefore only have come from reading the file again.
    std::ofstream(namesFile, std::ios::binary | std::ios::trunc) << "anna.new,Anna\n";
    restart();
    click(&ImportActions::importLoot,
          writeTemporary("anna-loot.xml",
                         "<loothistory><lootentry><player>Anna</player><itemname>Axe</"
                         "itemname><itemnumber>12</itemnumber><cost>5</cost></"
                         "lootentry></loothistory>"));
    ASSERT_TRUE(desktop.clipboard.has_value());
    EXPECT_NE(desktop.clipboard->find("[anna.new]"), std::string::npos) << *desktop.clipboard;
}

// A start that cannot read the names stays quiet and only logs the reason. The user learns it when
// it matters, as an addition to the warning about missing names at the next export.
TEST_F(RememberedNamesTest, ANamesFileThatCannotBeReadAtStartShowsNothingUntilTheWarningSaysWhy) {
    // breakIt runs after the names were imported and remembered. The flag unreadable picks the
    // expected reason: the file cannot be opened, or it opens and is empty.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        bool unreadable;
    };
    // In the last case a plain file takes the place of the folder, so the path leads through
    // something that is not a folder. The reason expected is still that there is no such file.
    const Case cases[] = {
        {"the file is gone", [this] { std::filesystem::remove(namesFile); }, true},
        {"the file is emptied", [this] { std::ofstream(namesFile, std::ios::trunc).flush(); }, false},
        {"its folder is a file now",
         [this] {
             std::filesystem::remove_all(root / "files");
             std::ofstream(root / "files") << "in the way";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the folder tree that the case before broke, including the one where "files" had
        // become a plain file.
        SetUp();
        click(&ImportActions::importNames, namesFile);
        c.breakIt();
        const std::string reason =
            "The names file imported last time, '" + namesFile + "', could not be read again: " +
            (c.unreadable ? "The file '" + namesFile + "' cannot be read: there is no such file."
                          : std::string("CSV is empty."));
        restart();
        EXPECT_TRUE(desktop.events.empty()) << desktop.events.front();
        EXPECT_NE(log().find(reason + "\n"), std::string::npos) << log();
        EXPECT_EQ(names, nullptr);

        // Two exports in a row, since the reason has to be repeated as long as there are no names,
        // not told once and forgotten.
        for (int history = 0; history < 2; ++history) {
            desktop.events.clear();
            click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
            EXPECT_EQ(desktop.boxes().front(),
                      "Warning!: Name translation hasn't been imported yet\n" + reason);
        }
        // The next successful names import ends the reason.
        click(&ImportActions::importNames, kSamples + "names.csv");
        // Takes the new table away by hand so that the warning appears again; that it now comes
        // without the reason shows that the import cleared it.
        names.reset();
        desktop.events.clear();
        click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
        EXPECT_EQ(desktop.boxes().front(), "Warning!: Name translation hasn't been imported yet");
    }
}

// A store overwritten too early would lose a good path to a bad one. Three failures are tried
// after a good import: an empty file, an absent one, and an empty one dropped on the window.
TEST_F(RememberedNamesTest, AFailedNamesImportKeepsTheFileRememberedBefore) {
    click(&ImportActions::importNames, namesFile);
    click(&ImportActions::importNames, writeTemporary("empty-names.csv", ""));
    click(&ImportActions::importNames, (root / "files" / "absent.csv").string());
    actions().importDroppedFiles({writeTemporary("empty-names.csv", "")});
    restart();
    // restart() dropped the table, so the names can only have come from the path remembered first.
    EXPECT_TRUE(log().starts_with("Names read again from '" + namesFile + "'")) << log();
    EXPECT_NE(names, nullptr);
}

// Remembering is an extra: if the path cannot be stored, the import still succeeds without a box
// and the log tells what will be missing at the next start.
TEST_F(RememberedNamesTest, AFolderThatCannotHoldTheStoreLeavesTheImportWorkingAndNothingRemembered) {
    // A file where the folder should be: no write and no read can pass it, even for root.
    std::filesystem::remove_all(root / "user");
    std::ofstream(root / "user") << "in the way";
    // Built anew, now that its folder is a plain file.
    remembered = std::make_unique<RememberedNames>((root / "user").string());

    click(&ImportActions::importNames, namesFile);
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog"}));
    EXPECT_NE(names, nullptr);
    EXPECT_NE(log().find("The names file '" + namesFile +
                         "' will not be read again at the next start: its path "
                         "cannot be kept in '" +
                         remembered->file.storePath() + "'.\n"),
              std::string::npos)
        << log();

    restart();
    // The exact log shows that the start treats the blocked folder as having nothing remembered
    // and reports no error.
    EXPECT_EQ(log(), "No names file is remembered from an earlier run.\n");
    click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
    EXPECT_EQ(desktop.boxes().front(), "Warning!: Name translation hasn't been imported yet");
}

// A store that cannot be understood must not stop the start or show a box. It is named in the log,
// the program goes on without names, and the next import replaces it.
TEST_F(RememberedNamesTest, ADamagedStoreIsLoggedAndPassedOver) {
    click(&ImportActions::importNames, namesFile);
    std::ofstream(remembered->file.storePath(), std::ios::binary | std::ios::trunc) << "garbage\n";
    restart();
    EXPECT_TRUE(desktop.events.empty());
    EXPECT_NE(log().find("RememberedNamesFile::recall: '" + remembered->file.storePath() +
                         "' is damaged (not a remembered path); it is passed over\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(names, nullptr);
    click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
    EXPECT_EQ(desktop.boxes().front(), "Warning!: Name translation hasn't been imported yet");
    // The next names import writes a sound store over it.
    click(&ImportActions::importNames, namesFile);
    restart();
    EXPECT_NE(names, nullptr);
}

#if !defined(_WIN32)
// Windows is left out because its file names cannot contain a line break. This name has bytes that
// are not UTF-8, a line break that must not end the path in the store, and a literal "%20" that
// must not come back as a space.
TEST_F(RememberedNamesTest, ANamesFileWhoseNameIsNotUtf8IsFoundAgain) {
    const std::string odd = (root / "files" / "Namen \xE9t\xE9\n%20.csv").string();
    std::filesystem::copy_file(namesFile, odd);
    click(&ImportActions::importNames, odd);
    restart();
    EXPECT_NE(names, nullptr) << log();
}
#endif

}  // namespace
}  // namespace vemra::tallymark::scenes

namespace vemra::tallymark::scenes {
namespace {

// Puts a carriage return before each line feed. It expects text with plain line feeds; a text that
// already has both would end up with two carriage returns.
std::string withWindowsLineEnds(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// A paste reads the export from the clipboard and puts the commands in its place, so the clipboard
// is input and output in one. No dialog is involved, and the log gives the size of the pasted
// text.
TEST_F(ImportActionsTest, APastedExportIsImportedAsItsFileIsAndItsCommandsReplaceIt) {
    struct Case {
        const char* name;
        std::string pasted;
        std::string expectedClipboard;
        // The root element says which confirmation the import gives.
        const char* confirmation;
    };
    const char* points = "DKP entries have been put in the clipboard.";
    const char* loot = "DKP loot entries have been put in the clipboard.";
    // The last two cases change only what lies around the XML: CR LF line ends, and a byte-order
    // mark with white space in front. Both have to give the same golden text as the file itself.
    const Case cases[] = {
        {"a points export", readFile(kSamples + "dkp-history.xml"),
         readFile(kSamples + "dkp-history.clipboard"), points},
        {"a loot export", readFile(kSamples + "loot-history.xml"),
         readFile(kSamples + "loot-history.clipboard"), loot},
        {"an export with Windows line ends", withWindowsLineEnds(readFile(kSamples + "dkp-history.xml")),
         readFile(kSamples + "dkp-history.clipboard"), points},
        {"an export after white space and a byte-order mark",
         "\xEF\xBB\xBF\r\n  " + readFile(kSamples + "loot-history.xml"),
         readFile(kSamples + "loot-history.clipboard"), loot},
    };
    importSampleNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        logCapture.clear();
        desktop.clipboard = c.pasted;
        actions().importPastedExport();
        EXPECT_EQ(desktop.clipboard, c.expectedClipboard);
        EXPECT_EQ(desktop.events, (std::vector<std::string>{"clipboard read", "clipboard",
                                                            std::string("box DKP: ") + c.confirmation}));
        // The size counts the bytes as pasted, with the added carriage returns and the byte-order
        // mark, and not what is left after trimming.
        EXPECT_TRUE(log().starts_with("Pasted export: " + std::to_string(c.pasted.size()) +
                                      " bytes from the clipboard.\nParsed data:\n"))
            << log();
    }
}

// The warning comes after the clipboard was read, whereas a button warns before its dialog opens:
// here the content has to be looked at first.
TEST_F(ImportActionsTest, APastedExportWithoutNamesWarnsFirst) {
    desktop.clipboard = readFile(kSamples + "dkp-history.xml");
    actions().importPastedExport();
    EXPECT_EQ(desktop.events, (std::vector<std::string>{
                                  "clipboard read", "box Warning!: Name translation hasn't been imported yet",
                                  "clipboard", "box DKP: DKP entries have been put in the clipboard."}));
}

// A paste with nothing to import must tell the user what was found and must not write to the
// clipboard, which may hold something the user still needs.
TEST_F(ImportActionsTest, AClipboardWithoutAnExportSaysWhatItHoldsAndKeepsIt) {
    const std::string copyAnExport =
        "Copy an export in the game (its text starts with <dkphistory> or <loothistory>), then press Ctrl+V "
        "here.";
    struct Case {
        const char* name;
        std::optional<std::string> held;
        std::string box;
    };
    // Text that is not an export is quoted up to its first 40 characters, here "!dkp [add] [Anna]
    // [5] [-] [On Time Bonus", followed by three dots. XML with an unknown root gets the parser's
    // own message and no hint about copying an export.
    const Case cases[] = {
        {"no text", std::nullopt, "The clipboard holds no text. " + copyAnExport},
        {"an empty text", "", "The clipboard holds only an empty text. " + copyAnExport},
        {"white space", " \r\n\t\n", "The clipboard holds only an empty text. " + copyAnExport},
        {"the bot's commands",
         "!dkp [add] [Anna] [5] [-] [On Time Bonus]\n!dkp [add] [Bo] [5] [-] [On Time Bonus]\n",
         "The clipboard holds text that is not an export: \"!dkp [add] [Anna] [5] [-] [On Time Bonus...\". " +
             copyAnExport},
        {"XML of another program", "<html><body>Raid night</body></html>",
         "No parser for XML of type 'html' from the clipboard."},
    };
    importSampleNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        desktop.clipboard = c.held;
        logCapture.clear();
        actions().importPastedExport();
        // Compares the optional itself, so a clipboard without text must still be without text and
        // not have become an empty one.
        EXPECT_EQ(desktop.clipboard, c.held);
        EXPECT_EQ(desktop.boxes(), (std::vector<std::string>{"Error: " + c.box}));
        // std::count compares whole strings, so the "clipboard read" event of the paste does not
        // count as a write.
        EXPECT_EQ(std::count(desktop.events.begin(), desktop.events.end(), "clipboard"), 0)
            << "nothing is put on the clipboard";
        EXPECT_NE(log().find("Import failed: " + c.box), std::string::npos) << log();
    }
}

// The message differs from the one after a file import: what the clipboard still holds is known
// here, namely the pasted export.
TEST_F(ImportActionsTest, ACommandsTextTheClipboardRefusesKeepsThePastedExport) {
    importSampleNames();
    desktop.clipboard = readFile(kSamples + "dkp-history.xml");
    desktop.clipboardFails = true;
    actions().importPastedExport();
    EXPECT_EQ(desktop.clipboard, readFile(kSamples + "dkp-history.xml"));
    EXPECT_EQ(
        desktop.boxes(),
        (std::vector<std::string>{
            "Error: The commands could not be put on the clipboard; it still holds the pasted export."}));
}

// A points export of `count` entries from entry `first` on, each with its own players,
// points and time, so no two are equal.
std::string generatedHistory(int first, int count) {
    std::string exported = "<dkphistory>\n";
    for (int index = first; index < first + count; ++index) {
        // Entry 3, for example, has Anna and Raider3a to Raider3e, 5 + 3 = 8 points and the time
        // 1700000000 + 3 × 600 = 1700001800. The points repeat after 20 entries; the players and
        // the time do not. An entry depends on its index alone, so two calls with overlapping
        // ranges give the same entries where they overlap, which is what the tests on repeated
        // exports build on.
        exported += fmt::format(
            "<historyentry><playerstring>Anna,Raider{0}a,Raider{0}b,Raider{0}c,Raider{0}d,Raider{0}e,</"
            "playerstring>"
            "<dkp>{1}</dkp><timestamp>{2}</timestamp><reason>Boss Kill Bonus</reason><boss>Boss {0}</boss>"
            "<zone>Molten Core</zone><index>Raider{0}a-{2}</index></historyentry>\n",
            index, 5 + index % 20, 1700000000 + index * 600);
    }
    return exported + "</dkphistory>\n";
}

// Cuts with the same function the import relies on, so the tests check which part goes out when,
// and not where the cuts fall. The parts are copied into strings that no longer depend on the
// split.
std::vector<std::string> partsOf(const std::string& commands, std::size_t size) {
    std::vector<std::string> texts;
    for (const tallymarker::data::MessagePart& part :
         tallymarker::data::splitIntoParts(commands, size).parts) {
        texts.emplace_back(tallymarker::data::partText(commands, part));
    }
    return texts;
}

// Adds a memory of sent entries in a file of its own and a small part size, so that a modest
// export already needs several parts.
class PartsAndSentEntriesTest : public ImportActionsTest {
protected:
    // The file is named after the test, so tests running at the same time do not share a memory.
    void SetUp() override {
        memoryPath =
            std::filesystem::path(::testing::TempDir()) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-sent.txt");
        // Entries remembered by an earlier run would make the first import ask a question no test
        // has an answer for. The ".damaged" file goes too, as one test checks that it appears.
        std::filesystem::remove(memoryPath);
        std::filesystem::remove(memoryPath.string() + ".damaged");
        sent = std::make_unique<tallymarker::data::SentEntriesStore>(memoryPath.string());
        partSize = 1000;
        // With the names in place, no import of these tests starts with the warning about missing
        // names.
        importSampleNames();
    }

    // Events and log are cleared first, so after a paste they tell of this import alone. The
    // export overwrites whatever the last import put on the clipboard, as copying it in the game
    // would.
    void paste(const std::string& exported) {
        desktop.events.clear();
        logCapture.clear();
        desktop.clipboard = exported;
        actions().importPastedExport();
    }

    // Every remaining part through the item, checking each on the clipboard.
    void walkRemainingParts(const std::vector<std::string>& parts) {
        // Starts at 2 because part 1 went out with the import itself. Part numbers count from 1
        // and the vector from 0, hence parts[number - 1].
        for (std::size_t number = 2; number <= parts.size(); ++number) {
            SCOPED_TRACE(fmt::format("part {}", number));
            ASSERT_TRUE(remaining.any());
            // Checked before putNextPart, since the item names the part that is still to come.
            EXPECT_EQ(remaining.itemText(), fmt::format("Next part ({} of {})", number, parts.size()));
            desktop.events.clear();
            actions().putNextPart();
            EXPECT_EQ(desktop.clipboard, parts[number - 1]);
            EXPECT_EQ(desktop.events,
                      (std::vector<std::string>{
                          "clipboard",
                          fmt::format("box DKP: Part {} of {} is on the clipboard.", number, parts.size())}));
        }
        EXPECT_FALSE(remaining.any()) << "the item goes after the last part";
    }

    // The commands of `exported` as the converter prints them, with the sample names.
    std::string commandsOf(const std::string& exported) const {
        // Uses the fixture's registry and so its names table, and has to be called while the
        // sample names are in use, as SetUp leaves them.
        return tallymarker::data::joinCommands(
            xml.parseText(exported, parsers::ImportSource::described("test")).entries);
    }

    std::string lastSent() const { return tallymarker::data::localSentTimeText(kNow); }

    std::filesystem::path memoryPath;
};

// The import puts part 1 on the clipboard and says so; each putNextPart brings one more, and after
// the last the call does nothing.
TEST_F(PartsAndSentEntriesTest, AThreePartImportGoesPartByPartAndTheItemGoesAfterTheLast) {
    const std::string exported = generatedHistory(0, 30);
    const std::vector<std::string> parts = partsOf(commandsOf(exported), partSize);
    // The box texts below speak of three parts, so a change in the size of the generated commands
    // stops the test here with a plain reason.
    ASSERT_EQ(parts.size(), 3u);
    desktop.dialogAnswers.push_back(writeTemporary("three-parts.exported", exported));
    desktop.events.clear();
    actions().importDkp();
    EXPECT_EQ(desktop.clipboard, parts[0]);
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{"dialog", "clipboard",
                                        "box DKP: DKP entries have been put in the clipboard.\n"
                                        "Part 1 of 3 is on the clipboard."}));
    walkRemainingParts(parts);
    desktop.events.clear();
    actions().putNextPart();
    EXPECT_TRUE(desktop.events.empty()) << "no part is left";

    // Every part was remembered as it went: the same export again is all known.
    answers.push_back(engine::QuestionAnswer::first);
    paste(exported);
    // "All 30" is the proof that the parts sent by putNextPart were remembered as well as the
    // first. With the answer No there is neither a write nor a box.
    EXPECT_EQ(desktop.events, (std::vector<std::string>{
                                  "clipboard read",
                                  "question DKP: All 30 entries were put on the clipboard before (last on " +
                                      lastSent() + "). Put them all on the clipboard again? [No|Yes]"}));
}

// For an export that is known in full, the first answer is the one that does nothing. Both No and
// a cancelled question leave the clipboard as it was and differ only in the log.
TEST_F(PartsAndSentEntriesTest, TheSameExportAgainIsAskedAboutAndNoOrACancelLeaveTheClipboard) {
    partSize = 0;
    const std::string exported = generatedHistory(0, 12);
    // The first paste asks nothing and fills the memory that the cases below run into.
    paste(exported);
    ASSERT_EQ(desktop.clipboard, commandsOf(exported));
    const std::string question = "question DKP: All 12 entries were put on the clipboard before (last on " +
                                 lastSent() + "). Put them all on the clipboard again? [No|Yes]";
    struct Case {
        const char* name;
        engine::QuestionAnswer answer;
        bool putAgain;
        const char* log;
    };
    const Case cases[] = {
        {"No", engine::QuestionAnswer::first, false,
         "Answered \"No\"; the import is cancelled and the clipboard keeps what it held."},
        {"cancelled", engine::QuestionAnswer::cancelled, false,
         "The question was cancelled; the import is cancelled and the clipboard keeps what it held."},
        {"Yes", engine::QuestionAnswer::second, true, "Answered \"Yes\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before the paste, because the question is asked in the middle of the import.
        answers.push_back(c.answer);
        paste(exported);
        std::vector<std::string> expected = {"clipboard read", question};
        if (c.putAgain) {
            expected.insert(expected.end(),
                            {"clipboard", "box DKP: DKP entries have been put in the clipboard."});
        }
        EXPECT_EQ(desktop.events, expected);
        // After No or a cancel, the clipboard still holds the pasted export and not the commands
        // of the first paste.
        EXPECT_EQ(desktop.clipboard, c.putAgain ? commandsOf(exported) : exported);
        EXPECT_NE(log().find(c.log), std::string::npos) << log();
    }
}

// The grown export repeats entries 0 to 146 and adds 147 to 179, which makes 147 known and 180 -
// 147 = 33 new. Here the first answer does put something on the clipboard, the new entries alone,
// unlike the No of an export known in full.
TEST_F(PartsAndSentEntriesTest, AnExportThatAddsEntriesIsAskedAboutAndOnlyNewGivesTheNewOnes) {
    partSize = 0;
    paste(generatedHistory(0, 147));
    const std::string grown = generatedHistory(0, 180);
    const std::string question =
        "question DKP: 147 of the 180 entries were put on the clipboard before (last on " + lastSent() +
        "). Put only the 33 new ones on the clipboard? [Only new|All 180]";
    // No clipboard value means that the import writes nothing and the pasted export stays.
    struct Case {
        const char* name;
        engine::QuestionAnswer answer;
        std::optional<std::string> clipboard;
    };
    const Case cases[] = {
        {"cancelled", engine::QuestionAnswer::cancelled, std::nullopt},
        {"All 180", engine::QuestionAnswer::second, commandsOf(grown)},
        // All 180 remembered the new ones too; the memory is set back by a new store.
        {"Only new", engine::QuestionAnswer::first, commandsOf(generatedHistory(147, 33))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent = std::make_unique<tallymarker::data::SentEntriesStore>(memoryPath.string() + "-" + c.name);
        // Removes the memory a previous run left under this name, before the first paste makes use
        // of the store.
        std::filesystem::remove(sent->path());
        paste(generatedHistory(0, 147));
        answers.push_back(c.answer);
        paste(grown);
        // Event 0 is the reading of the clipboard, event 1 the question. at() throws if the
        // question was not asked, where an index would read past the end.
        EXPECT_EQ(desktop.events.at(1), question);
        EXPECT_EQ(desktop.clipboard, c.clipboard.value_or(grown));
    }
    // Now all 180 are known.
    answers.push_back(engine::QuestionAnswer::first);
    // The store in use is that of the last case, which took 147 entries from its first paste and
    // the 33 new ones after "Only new": together 180.
    paste(grown);
    EXPECT_EQ(desktop.events.at(1),
              "question DKP: All 180 entries were put on the clipboard before (last on " + lastSent() +
                  "). Put them all on the clipboard again? [No|Yes]");
}

// Entries are remembered part by part as they reach the clipboard, not at the import. If the user
// stops after part 2, the entries of part 3 still count as new.
TEST_F(PartsAndSentEntriesTest, OnlyThePartsThatWentOnTheClipboardAreRemembered) {
    const std::string exported = generatedHistory(0, 30);
    const std::vector<std::string> parts = partsOf(commandsOf(exported), partSize);
    ASSERT_EQ(parts.size(), 3u);
    paste(exported);
    actions().putNextPart();
    // Part 3 never went: its entries are the new ones.
    const std::size_t sentLines = lineCount(parts[0]) + lineCount(parts[1]);
    // Each generated entry gives one command, so the lines of parts 1 and 2 are the number of
    // known entries and 30 minus that number are new.
    answers.push_back(engine::QuestionAnswer::first);
    paste(exported);
    EXPECT_EQ(
        desktop.events.at(1),
        fmt::format("question DKP: {} of the 30 entries were put on the clipboard before (last on {}). Put "
                    "only the {} new ones on the clipboard? [Only new|All 30]",
                    sentLines, lastSent(), 30 - sentLines));
    // What is new is exactly the part that never went, so "Only new" gives the same text as
    // putNextPart would have.
    EXPECT_EQ(desktop.clipboard, parts[2]);
    EXPECT_FALSE(remaining.any()) << "the new entries fit in one part";
}

// The remaining parts belong to the latest import that went through. A cancelled one leaves them
// alone; a completed one replaces them, also when it has no further parts itself.
TEST_F(PartsAndSentEntriesTest, ANewImportWhilePartsRemainStartsOver) {
    const std::string first = generatedHistory(0, 30);
    paste(first);
    ASSERT_EQ(remaining.itemText(), "Next part (2 of 3)");
    actions().putNextPart();
    ASSERT_EQ(remaining.itemText(), "Next part (3 of 3)");
    // A cancelled import changes nothing, the remaining part included.
    answers.push_back(engine::QuestionAnswer::cancelled);
    paste(first);
    EXPECT_EQ(desktop.events.size(), 2u) << "read, asked, nothing more";
    EXPECT_EQ(remaining.itemText(), "Next part (3 of 3)");

    // An import that fits in one part leaves no part of the earlier one.
    const std::string small = generatedHistory(100, 3);
    // Entries 100 to 102 do not occur in the first export, so no question is asked and no answer
    // is needed.
    paste(small);
    EXPECT_EQ(desktop.clipboard, commandsOf(small));
    EXPECT_FALSE(remaining.any());
    // With no part left the call must leave the clipboard alone, and above all must not bring back
    // part 3 of the first export.
    actions().putNextPart();
    EXPECT_EQ(desktop.clipboard, commandsOf(small));

    // One of several parts counts from its own part 2.
    const std::string second = generatedHistory(200, 30);
    const std::vector<std::string> parts = partsOf(commandsOf(second), partSize);
    paste(second);
    EXPECT_EQ(desktop.clipboard, parts[0]);
    walkRemainingParts(parts);
}

// A memory that cannot be understood is put aside under another name and begun again. The import
// goes on as if nothing had been sent, and no box mentions it; the log does.
TEST_F(PartsAndSentEntriesTest, ADamagedMemoryIsLoggedOnceAndEveryEntryCountsAsNew) {
    // Written after SetUp built the store, which finds the damage only when the import uses the
    // file.
    std::ofstream(memoryPath, std::ios::binary) << "this is not a memory of entries sent\n";
    partSize = 0;
    const std::string exported = generatedHistory(0, 5);
    paste(exported);
    EXPECT_EQ(desktop.clipboard, commandsOf(exported));
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{"clipboard read", "clipboard",
                                        "box DKP: DKP entries have been put in the clipboard."}));
    const std::string problem = "The memory of entries sent, '" + memoryPath.string() + "', is damaged: ";
    EXPECT_NE(log().find(problem), std::string::npos) << log();
    EXPECT_TRUE(std::filesystem::exists(memoryPath.string() + ".damaged"));
    // Written anew, the memory works again, and the problem is not told twice.
    answers.push_back(engine::QuestionAnswer::cancelled);
    paste(exported);
    // Two events, the reading and the question: the first import was remembered in the new file,
    // or there would be nothing to ask about.
    EXPECT_EQ(desktop.events.size(), 2u);
    EXPECT_EQ(log().find(problem), std::string::npos) << log();
}

// The folder of this store does not exist, so saving fails. The import still has to finish, and
// the failure goes to the log once.
TEST_F(PartsAndSentEntriesTest, AMemoryThatCannotBeWrittenNeverBlocksAnImport) {
    sent = std::make_unique<tallymarker::data::SentEntriesStore>(
        (std::filesystem::path(::testing::TempDir()) / "no-such-folder" / "sent.txt").string());
    partSize = 0;
    const std::string exported = generatedHistory(0, 5);
    paste(exported);
    EXPECT_EQ(desktop.clipboard, commandsOf(exported));
    EXPECT_NE(log().find("cannot be written"), std::string::npos) << log();
    // Kept in memory for the rest of the run.
    answers.push_back(engine::QuestionAnswer::first);
    paste(exported);
    // The export still lies there because the question was asked and answered with No, so the
    // entries were remembered although no file could be written.
    EXPECT_EQ(desktop.clipboard, exported);
    EXPECT_EQ(log().find("cannot be written"), std::string::npos) << "told once: " << log();
}

// The commands of all dropped exports are joined before they are cut, so a part may hold commands
// of two files. The 15 + 15 entries make the same three parts that one export of 30 would.
TEST_F(PartsAndSentEntriesTest, DroppedExportsAreJoinedThenSplitIntoParts) {
    const std::string first = generatedHistory(0, 15);
    const std::string second = generatedHistory(15, 15);
    const std::vector<std::string> parts = partsOf(commandsOf(first) + commandsOf(second), partSize);
    ASSERT_EQ(parts.size(), 3u);
    desktop.events.clear();
    // The ending ".exported" shows that a dropped export does not need to be called .xml.
    actions().importDroppedFiles(
        {writeTemporary("first-raid.exported", first), writeTemporary("second-raid.exported", second)});
    EXPECT_EQ(desktop.clipboard, parts[0]);
    // With several parts the summary says that the commands "go on the clipboard in 3 parts",
    // since only the first is there when the box appears.
    EXPECT_EQ(desktop.boxes(),
              (std::vector<std::string>{"DKP: 2 files imported; 30 commands go on the clipboard "
                                        "in 3 parts.\nPart 1 of 3 is on the clipboard."}));
    walkRemainingParts(parts);

    // The second raid again, beside a third: only the third's entries are new.
    const std::string third = generatedHistory(30, 4);
    answers.push_back(engine::QuestionAnswer::first);
    desktop.events.clear();
    actions().importDroppedFiles(
        {writeTemporary("second-raid.exported", second), writeTemporary("third-raid.exported", third)});
    // A drop does not read the clipboard, so the question is the first event, and not the second
    // as after a paste. It counts over all files of the drop: 15 known and 4 new make 19.
    EXPECT_EQ(desktop.events.front(),
              "question DKP: 15 of the 19 entries were put on the clipboard before (last on " + lastSent() +
                  "). Put only the 4 new ones on the clipboard? [Only new|All 19]");
    EXPECT_EQ(desktop.clipboard, commandsOf(third));
    // Both files count as imported, but only the 4 commands that went on the clipboard are counted
    // as put there.
    EXPECT_EQ(
        desktop.boxes(),
        (std::vector<std::string>{"DKP: 2 files imported; 4 commands have been put in the clipboard."}));
}

// The first drop makes the entries known and the second asks about them. Cancelling the question
// ends the import without a summary, as the user already knows the outcome.
TEST_F(PartsAndSentEntriesTest, ACancelledDropLeavesTheClipboardAndShowsNoBox) {
    partSize = 0;
    const std::string path = writeTemporary("raid.exported", generatedHistory(0, 3));
    actions().importDroppedFiles({path});
    answers.push_back(engine::QuestionAnswer::cancelled);
    desktop.clipboard = "older text";
    desktop.events.clear();
    actions().importDroppedFiles({path});
    EXPECT_EQ(desktop.clipboard, "older text");
    EXPECT_EQ(desktop.boxes(), std::vector<std::string>{});
}

// A command is not cut in two to fit: a line over the limit goes out as one part, and the box
// carries a warning about it.
TEST_F(PartsAndSentEntriesTest, ALineLongerThanAPartIsAPartOfItsOwnWithAWarning) {
    const std::string exported = generatedHistory(0, 3);
    const std::string commands = commandsOf(exported);
    // The position of the first line feed is the length of the first command without it. The
    // command with its line feed is therefore the smallest one that no longer fits.
    partSize = commands.find('\n');  // the first line and its line feed are one unit longer
    const tallymarker::data::MessageParts split = tallymarker::data::splitIntoParts(commands, partSize);
    ASSERT_FALSE(split.warnings.empty());
    paste(exported);
    const std::vector<std::string> boxes = desktop.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared, as the warnings follow; how many parts there are is taken
    // from the split made above.
    EXPECT_TRUE(
        boxes[0].starts_with(fmt::format("DKP: DKP entries have been put in the clipboard.\nPart 1 of {} is "
                                         "on the clipboard.\n",
                                         split.parts.size())))
        << boxes[0];
    EXPECT_NE(boxes[0].find(split.warnings[0]), std::string::npos) << boxes[0];
}

}  // namespace
}  // namespace vemra::tallymark::scenes
