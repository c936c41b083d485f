#include "app/shell/ImportActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/EntryTexts.h"
#include "engine/platform/tests/LogCapture.h"

namespace vemra::tallymark::scenes {
namespace {

namespace parsers = tallymarker::parsers;

const std::string kSamples = std::string(POINTBRIDGE_SOURCE_DIR) + "/data/samples/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the fake desktop saw, in order: "dialog", "box <title>: <text>", "clipboard".
struct Desktop {
    std::vector<std::string> events;
    // Answers of the file dialog, in order; a text starting with "!" makes the dialog fail.
    std::deque<std::string> dialogAnswers;
    std::optional<std::string> clipboard;
    bool clipboardFails = false;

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

class FakeFileChooser final : public platform::IFileChooser {
public:
    explicit FakeFileChooser(Desktop& desktop) : _desktop(desktop) {}
    std::string chooseFile() override {
        _desktop.events.emplace_back("dialog");
        if (_desktop.dialogAnswers.empty()) {
            throw std::logic_error("the test gave the dialog no answer");
        }
        std::string answer = _desktop.dialogAnswers.front();
        _desktop.dialogAnswers.pop_front();
        if (answer.starts_with('!')) {
            throw std::runtime_error(answer.substr(1));
        }
        return answer;
    }

private:
    Desktop& _desktop;
};

class FakeClipboard final : public platform::IClipboard {
public:
    explicit FakeClipboard(Desktop& desktop) : _desktop(desktop) {}
    bool setText(std::string text) override {
        _desktop.events.emplace_back("clipboard");
        if (_desktop.clipboardFails) {
            return false;
        }
        _desktop.clipboard = std::move(text);
        return true;
    }
    std::optional<std::string> getText() override {
        _desktop.events.emplace_back("clipboard read");
        return _desktop.clipboard;
    }

private:
    Desktop& _desktop;
};

class ImportActionsTest : public ::testing::Test {
protected:
    ImportActions actions() {
        ImportServices services;
        services.fileChooser = &chooser;
        services.openClipboard = [this] { return std::make_unique<FakeClipboard>(desktop); };
        services.showMessageBox = [this](const std::string& text, const std::string& title) {
            desktop.events.push_back("box " + title + ": " + text);
        };
        return ImportActions(std::move(services), ImportConverters{&names, &csv, &xml});
    }

    // Runs one button with the dialog answering `path`.
    template <typename Action>
    void click(Action action, const std::string& path) {
        desktop.dialogAnswers.push_back(path);
        (actions().*action)();
    }

    void importSampleNames() {
        click(&ImportActions::importNames, kSamples + "names.csv");
        desktop.events.clear();
        logCapture.clear();
    }

    std::string writeTemporary(const std::string& name, const std::string& content) {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    const std::string& log() const { return logCapture.text(); }

    engine::testing::LogCapture logCapture;
    Desktop desktop;
    FakeFileChooser chooser{desktop};
    parsers::NamesTableHolder names;
    parsers::CsvParserRegistry csv{&names};
    parsers::XmlParserRegistry xml{&names};
};

TEST_F(ImportActionsTest, HistoryWithoutNamesWarnsBeforeTheDialogAndKeepsTheNamesOfTheExport) {
    click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
    EXPECT_EQ(desktop.events, (std::vector<std::string>{
                                  "box Warning!: Name translation hasn't been imported yet", "dialog",
                                  "clipboard", "box DKP: DKP entries have been put in the clipboard."}));
    const parsers::NamesTableHolder noNames;
    EXPECT_EQ(desktop.clipboard,
              tallymarker::data::joinCommands(
                  parsers::XmlParserRegistry(&noNames).parse(kSamples + "dkp-history.xml").entries));
    EXPECT_NE(desktop.clipboard->find("[Anna,Bo,Zo\xC3\xAB,\xC3\x86rwen]"), std::string::npos);
    EXPECT_TRUE(
        log().starts_with("DKP entries XML selected: " + kSamples + "dkp-history.xml.\nParsed data:\n"))
        << log();
}

TEST_F(ImportActionsTest, NamesImportOnlyLogsThenHistoriesCarryTheChatNames) {
    click(&ImportActions::importNames, kSamples + "names.csv");
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog"}));
    EXPECT_FALSE(desktop.clipboard.has_value());
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(log().starts_with("Selected file URL: " + kSamples +
                                  "names.csv.\nParsed data:\nName translation entry:"))
        << log();

    struct Case {
        const char* name;
        void (ImportActions::*button)();
        const char* file;
        const char* golden;
        const char* confirmation;
    };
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
        EXPECT_EQ(desktop.events,
                  (std::vector<std::string>{"dialog", "clipboard", std::string("box ") + c.confirmation}));
        EXPECT_EQ(desktop.clipboard, readFile(kSamples + c.golden));
    }
}

TEST_F(ImportActionsTest, EmptyHistoryPutsTheEmptyTextOnTheClipboardAndStillConfirms) {
    importSampleNames();
    desktop.clipboard = "older text";
    click(&ImportActions::importDkp, writeTemporary("empty-history.xml", "<dkphistory></dkphistory>"));
    EXPECT_EQ(desktop.clipboard, "");
    EXPECT_EQ(desktop.boxes(),
              (std::vector<std::string>{"DKP: DKP entries have been put in the clipboard."}));
}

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
    EXPECT_EQ(desktop.boxes(), (std::vector<std::string>{"DKP: DKP entries have been put in the clipboard.\n"
                                                         "2 entries were skipped; the log lists them."}));
    EXPECT_NE(log().find("Warning: historyentry 1 skipped"), std::string::npos) << log();
    EXPECT_NE(log().find("Warning: historyentry 3 skipped"), std::string::npos) << log();
    EXPECT_EQ(desktop.clipboard, "!dkp [add] [anna.k] [5] [-] [unknown]\n");
}

TEST_F(ImportActionsTest, TheConfirmationGivesThePathOfTheLogFileWhereTheLogGoesToOne) {
    importSampleNames();
    const std::string logPath = ::testing::TempDir() + "import-actions-test.log";
    std::filesystem::remove(logPath);
    ASSERT_TRUE(engine::startLogFile(logPath));
    const std::string history = writeTemporary(
        "one-skipped-history.xml",
        "<dkphistory>"
        "<historyentry><playerstring>Anna,</playerstring><dkp>5</dkp><reason>r</reason></historyentry>"
        "<historyentry><playerstring>Bo</playerstring><dkp>1,2</dkp><reason>r</reason></historyentry>"
        "</dkphistory>");
    click(&ImportActions::importDkp, history);
    engine::stopLogFile();
    EXPECT_EQ(desktop.boxes(), (std::vector<std::string>{"DKP: DKP entries have been put in the clipboard.\n"
                                                         "1 entry was skipped; the log lists it:\n" +
                                                         logPath}));
    EXPECT_NE(readFile(logPath).find("Warning: historyentry 2 skipped"), std::string::npos)
        << readFile(logPath);
}

TEST_F(ImportActionsTest, ConversionErrorsAreShownAndLeaveClipboardAndNamesTableAsTheyWere) {
    importSampleNames();
    const parsers::NamesTable* namesBefore = names.get();
    const std::string missing = ::testing::TempDir() + "no-such-export.xml";
    const std::string unknownRoot = writeTemporary("unknown-root.xml", "<guildroster/>");
    const std::string badNumber = writeTemporary(
        "bad-number.xml",
        "<loothistory><lootentry><player>Anna</player><itemname>Axe</itemname><itemnumber>x12</itemnumber>"
        "<cost>5</cost></lootentry></loothistory>");
    const std::string emptyCsv = writeTemporary("empty-names.csv", "");
    struct Case {
        const char* name;
        void (ImportActions::*button)();
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"missing export", &ImportActions::importDkp, missing,
         "Missing first element of XML under path '" + missing + "'."},
        {"unknown root", &ImportActions::importLoot, unknownRoot,
         "No parser for XML of type 'guildroster' from file '" + unknownRoot + "'."},
        {"bad number", &ImportActions::importLoot, badNumber,
         "lootentry 1, element 'itemnumber' ('x12'): invalid stoul argument"},
        {"empty names CSV", &ImportActions::importNames, emptyCsv, "CSV is empty."},
        {"missing names CSV", &ImportActions::importNames, ::testing::TempDir() + "absent.csv",
         "CSV is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        logCapture.clear();
        desktop.clipboard = "older text";
        click(c.button, c.path);
        EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog", "box Error: " + c.error}));
        EXPECT_EQ(desktop.clipboard, "older text");
        EXPECT_EQ(names.get(), namesBefore);
        EXPECT_NE(log().find("Import failed: " + c.error + "\n"), std::string::npos) << log();
    }
}

TEST_F(ImportActionsTest, CancelledDialogOnlyLogsAndDialogFailureIsAnError) {
    importSampleNames();
    for (void (ImportActions::*button)() :
         {&ImportActions::importNames, &ImportActions::importLoot, &ImportActions::importDkp}) {
        desktop.events.clear();
        logCapture.clear();
        click(button, "");
        EXPECT_EQ(desktop.events, (std::vector<std::string>{"dialog"}));
        EXPECT_EQ(log(), "No file chosen; the import is cancelled.\n");
    }
    EXPECT_FALSE(desktop.clipboard.has_value());

    desktop.events.clear();
    click(&ImportActions::importDkp, "!The file dialog cannot be shown: GTK cannot open the display.");
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{
                  "dialog", "box Error: The file dialog cannot be shown: GTK cannot open the display."}));
}

TEST_F(ImportActionsTest, ClipboardFailureIsShownInsteadOfTheConfirmation) {
    importSampleNames();
    desktop.clipboardFails = true;
    click(&ImportActions::importLoot, kSamples + "loot-history.xml");
    EXPECT_EQ(
        desktop.boxes(),
        (std::vector<std::string>{
            "Error: The commands could not be put on the clipboard; it still holds what it held before."}));
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(ImportActionsTest, FilesDroppedTogetherAreOneImportWithOneBox) {
    const std::string dkp = kSamples + "dkp-history.xml";
    const std::string loot = kSamples + "loot-history.xml";
    const std::string dkpCommands = readFile(kSamples + "dkp-history.clipboard");
    const std::string lootCommands = readFile(kSamples + "loot-history.clipboard");
    const std::string bothCommands = std::to_string(lineCount(dkpCommands) + lineCount(lootCommands));
    const std::string upperCaseCsv = writeTemporary("Names.CSV", readFile(kSamples + "names.csv"));
    const std::string emptyCsv = writeTemporary("empty-names.csv", "");
    const std::string notes = kSamples + "notes.txt";
    const std::string missing = ::testing::TempDir() + "no-such-export.xml";
    const std::string skipping = writeTemporary(
        "two-skipped.xml",
        "<dkphistory>"
        "<historyentry><playerstring>Anna,Bo</playerstring><dkp>1,2,3</dkp><reason>r</reason></historyentry>"
        "<historyentry><playerstring>Bo</playerstring><dkp>4</dkp><reason>r</reason></historyentry>"
        "<historyentry><playerstring>Anna,Bo,Cy</playerstring><dkp>10,20</dkp><reason>r</reason></"
        "historyentry>"
        "</dkphistory>");
    importSampleNames();
    const std::string skippingCommands = tallymarker::data::joinCommands(xml.parse(skipping).entries);
    const parsers::NamesTableHolder noNames;
    const parsers::XmlParserRegistry untranslated(&noNames);
    const std::string untranslatedCommands =
        tallymarker::data::joinCommands(untranslated.parse(dkp).entries) +
        tallymarker::data::joinCommands(untranslated.parse(loot).entries);
    const std::string notesError = "notes.txt: Missing first element of XML under path '" + notes + "'.";
    const std::string missingError =
        "no-such-export.xml: Missing first element of XML under path '" + missing + "'.";
    struct Case {
        const char* name;
        bool namesBefore;
        std::vector<std::string> drop;
        std::vector<std::string> events;
        std::string clipboard;
        bool namesAfter;
    };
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
          "skipped; the log lists them."},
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
        names.reset();
        if (c.namesBefore) {
            importSampleNames();
        }
        desktop.events.clear();
        desktop.clipboard = "older text";
        actions().importDroppedFiles(c.drop);
        EXPECT_EQ(desktop.events, c.events);
        EXPECT_EQ(desktop.clipboard, c.clipboard);
        EXPECT_EQ(names != nullptr, c.namesAfter);
    }
}

TEST_F(ImportActionsTest, TwoHundredExportsDroppedTogetherShowOneBoxAndPutEveryCommandOnTheClipboard) {
    importSampleNames();
    std::vector<std::string> drop;
    std::string expected;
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

TEST_F(ImportActionsTest, DroppedExportsTheClipboardRefusesAreAnErrorThatStillListsTheFailedFiles) {
    desktop.clipboard = "older text";
    desktop.clipboardFails = true;
    const std::string notes = kSamples + "notes.txt";
    actions().importDroppedFiles({kSamples + "dkp-history.xml", notes, kSamples + "names.csv"});
    EXPECT_EQ(
        desktop.events,
        (std::vector<std::string>{
            "clipboard", "box Error: 2 of 3 files imported, but the " +
                             std::to_string(lineCount(readFile(kSamples + "dkp-history.clipboard"))) +
                             " commands could not be put on the clipboard; it still holds what it held "
                             "before.\nNot imported:\nnotes.txt: Missing first element of XML under path '" +
                             notes + "'."}));
    EXPECT_EQ(desktop.clipboard, "older text");
    EXPECT_NE(log().find("Dropped files: 2 of 3 files imported, but"), std::string::npos) << log();
    EXPECT_NE(log().find("Import failed: Missing first element of XML under path '" + notes + "'.\n"),
              std::string::npos)
        << log();
}

// Under the asan preset LeakSanitizer checks what these imports leave behind.
TEST_F(ImportActionsTest, FiftyImportsOfTheSamplesGiveTheSameClipboardEachTime) {
    const std::string dkp = readFile(kSamples + "dkp-history.clipboard");
    const std::string loot = readFile(kSamples + "loot-history.clipboard");
    for (int round = 0; round < 25; ++round) {
        click(&ImportActions::importNames, kSamples + "names.csv");
        click(&ImportActions::importDkp, kSamples + "dkp-history.xml");
        ASSERT_EQ(desktop.clipboard, dkp);
        click(&ImportActions::importLoot, kSamples + "loot-history.xml");
        ASSERT_EQ(desktop.clipboard, loot);
    }
}

}  // namespace
}  // namespace vemra::tallymark::scenes

namespace vemra::tallymark::scenes {
namespace {

std::string withWindowsLineEnds(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

TEST_F(ImportActionsTest, APastedExportIsImportedAsItsFileIsAndItsCommandsReplaceIt) {
    struct Case {
        const char* name;
        std::string pasted;
        std::string expectedClipboard;
    };
    const Case cases[] = {
        {"a points export", readFile(kSamples + "dkp-history.xml"),
         readFile(kSamples + "dkp-history.clipboard")},
        {"a loot export", readFile(kSamples + "loot-history.xml"),
         readFile(kSamples + "loot-history.clipboard")},
        {"an export with Windows line ends", withWindowsLineEnds(readFile(kSamples + "dkp-history.xml")),
         readFile(kSamples + "dkp-history.clipboard")},
        {"an export after white space and a byte-order mark",
         "\xEF\xBB\xBF\r\n  " + readFile(kSamples + "loot-history.xml"),
         readFile(kSamples + "loot-history.clipboard")},
    };
    importSampleNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        logCapture.clear();
        desktop.clipboard = c.pasted;
        actions().importPastedExport();
        EXPECT_EQ(desktop.clipboard, c.expectedClipboard);
        EXPECT_EQ(desktop.events,
                  (std::vector<std::string>{
                      "clipboard read", "clipboard",
                      "box DKP: The pasted export's commands have been put in the clipboard."}));
        EXPECT_TRUE(log().starts_with("Pasted export: " + std::to_string(c.pasted.size()) +
                                      " bytes from the clipboard.\nParsed data:\n"))
            << log();
    }
}

TEST_F(ImportActionsTest, APastedExportWithoutNamesWarnsFirst) {
    desktop.clipboard = readFile(kSamples + "dkp-history.xml");
    actions().importPastedExport();
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{
                  "clipboard read", "box Warning!: Name translation hasn't been imported yet", "clipboard",
                  "box DKP: The pasted export's commands have been put in the clipboard."}));
}

TEST_F(ImportActionsTest, AClipboardWithoutAnExportSaysWhatItHoldsAndKeepsIt) {
    const std::string copyAnExport =
        "Copy an export in the game (its text starts with <dkphistory> or <loothistory>), then press Ctrl+V "
        "here.";
    struct Case {
        const char* name;
        std::optional<std::string> held;
        std::string box;
    };
    const Case cases[] = {
        {"no text", std::nullopt, "The clipboard holds no text. " + copyAnExport},
        {"an empty text", "", "The clipboard holds only an empty text. " + copyAnExport},
        {"white space", " \r\n\t\n", "The clipboard holds only an empty text. " + copyAnExport},
        {"the bot's commands",
         "!dkp [add] [Anna] [5] [-] [On Time Bonus]\n!dkp [add] [Bo] [5] [-] [On Time Bonus]\n",
         "The clipboard holds text that is not an export: \"!dkp [add] [Anna] [5] [-] [On Time Bonus...\". " +
             copyAnExport},
        {"XML of another program", "<html><body>Raid night</body></html>",
         "No parser for XML of type 'html' from file 'the clipboard'."},
    };
    importSampleNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.events.clear();
        desktop.clipboard = c.held;
        logCapture.clear();
        actions().importPastedExport();
        EXPECT_EQ(desktop.clipboard, c.held);
        EXPECT_EQ(desktop.boxes(), (std::vector<std::string>{"Error: " + c.box}));
        EXPECT_EQ(std::count(desktop.events.begin(), desktop.events.end(), "clipboard"), 0)
            << "nothing is put on the clipboard";
        EXPECT_NE(log().find("Import failed: " + c.box), std::string::npos) << log();
    }
}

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

}  // namespace
}  // namespace vemra::tallymark::scenes
