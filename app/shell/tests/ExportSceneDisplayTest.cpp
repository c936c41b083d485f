/*
 * Exercises the export screen in a real window: file drops, keyboard shortcuts, menu layout,
 * remembered names and exports split over several parts. SetUp opens the window first and then
 * swaps the process-wide services for recorders that write into the fixture; TearDown puts the old
 * ones back before the window closes. A test starts the screen, runs one frame so that it becomes
 * current, and sends events through the director's dispatcher. What the screen did is then read
 * from the clipboard string, the list of boxes, the dialog count and the menu itself.
 */
#include "app/shell/ExportScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/EntryTexts.h"
#include "app/core/ImportFile.h"
#include "app/core/MessageParts.h"
#include "app/core/NamesTable.h"
#include "app/core/SentEntriesStore.h"
#include "app/shell/ExportScreenObjects.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuHighlight.h"
#include "engine/2d/MenuItem.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/LogCapture.h"

namespace vemra::tallymark::scenes {
namespace {

const std::string kSamples = std::string(POINTBRIDGE_SOURCE_DIR) + "/data/samples/";

// Binary mode keeps line endings as they are, which matters because the text is compared byte for
// byte with the clipboard. A file that can't be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds a reference to the fixture's string, not a copy, because the factory makes a new clipboard
// object at each opening and the text has to outlast it.
struct RecordingClipboard final : platform::IClipboard {
    explicit RecordingClipboard(std::string& target) : _target(target) {}
    bool setText(std::string text) override {
        _target = std::move(text);
        return true;
    }
    std::optional<std::string> getText() override { return _target; }
    std::string& _target;
};

// Counts the dialogs asked for and cancels each.
struct CancellingFileChooser final : platform::IFileChooser {
    explicit CancellingFileChooser(int& dialogs) : _dialogs(dialogs) {}
    std::string chooseFile() override {
        ++_dialogs;
        return {};
    }
    int& _dialogs;
};

// The screen in a real window (its labels need an OpenGL context) on a director without GPU
// work, with the process's desktop services swapped for recorders while the test runs.
class ExportSceneDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Boxes shown while the window opens go to a list of their own, so they can't be mistaken
        // for those of the screen under test.
        engine::testing::collectMessageBoxes(startupBoxes);
        engine::GLViewImpl* view = nullptr;
        engine::testing::openWindowWithoutGpu("Pointbridge", 900, 480, startupBoxes, view);
        engine::setMessageBoxSink(nullptr);
        // A fatal failure in a helper ends only the helper, so SetUp has to stop here itself. No
        // service has been swapped yet, and TearDown recognises that by the empty saved values.
        if (HasFatalFailure()) return;
        director = engine::Director::instance();
        // The tests' coordinates are in this 450 x 240 space, not in the window's 900 x 480
        // pixels.
        view->setDesignResolution(450.0f, 240.0f, engine::ResolutionPolicy::Cover);

        ExportScreenObjects& objects = exportScreenObjects();
        // std::exchange installs the recorder and hands back the old service in one step. The
        // recorder captures the fixture, so it must be taken out again before the fixture is
        // destroyed.
        savedClipboard = std::exchange(objects.openClipboard,
                                       [this] { return std::make_unique<RecordingClipboard>(clipboard); });
        savedBoxes =
            std::exchange(objects.showMessageBox, [this](const std::string& text, const std::string& title) {
                boxes.push_back(title + ": " + text);
            });
        // Each test starts with nothing remembered from an earlier one.
        const std::filesystem::path remembered =
            std::filesystem::path(::testing::TempDir()) / "export-scene-user";
        // Removed before the new RememberedNames is built on the same path, and created again
        // further down before the sent-entries store is given a file in it.
        std::filesystem::remove_all(remembered);
        savedRememberedNames =
            std::exchange(objects.rememberedNames, std::make_unique<RememberedNames>(remembered.string()));
        savedChooser = std::exchange(objects.fileChooser, std::make_unique<CancellingFileChooser>(dialogs));
        // Nothing sent before, no question box on the display, and the default part size.
        std::filesystem::create_directories(remembered);
        savedSentEntries =
            std::exchange(objects.sentEntries, std::make_unique<tallymarker::data::SentEntriesStore>(
                                                   (remembered / "sent-entries.txt").string()));
        // Questions land in the same list as message boxes, marked with a prefix, so a test that
        // expects an exact list also fails on an unexpected question.
        savedQuestions = std::exchange(objects.askQuestion, [this](const engine::Question& question) {
            boxes.push_back("question: " + question.text);
            return answer;
        });
        // Reads the fixture's field at each call, so a test can change the size after SetUp.
        savedPartSize = std::exchange(objects.partSize, [this] { return partSize; });
        // The remaining parts and the names table belong to the process, not to the screen, so
        // without these two resets a test could see what an earlier one left.
        objects.remainingParts.clear();
        tallymarker::parsers::processNamesTable().reset();
    }

    void TearDown() override {
        ExportScreenObjects& objects = exportScreenObjects();
        // When SetUp stopped early the saved clipboard is empty, and moving it back would wipe out
        // the real service.
        if (objects.openClipboard && savedClipboard) {
            objects.openClipboard = std::move(savedClipboard);
            objects.showMessageBox = std::move(savedBoxes);
            objects.rememberedNames = std::move(savedRememberedNames);
            objects.sentEntries = std::move(savedSentEntries);
            objects.askQuestion = std::move(savedQuestions);
            objects.partSize = std::move(savedPartSize);
        }
        objects.remainingParts.clear();
        // Checked on its own, for the same reason: a null saved chooser means none was swapped.
        if (savedChooser) {
            objects.fileChooser = std::move(savedChooser);
        }
        tallymarker::parsers::processNamesTable().reset();
        // Comes last, after the services and shared tables have been put back.
        engine::testing::closeWindowWithoutGpu();
    }

    // Sends the key down and then up, with the same modifiers, as a full stroke. Both events live
    // on the stack, so they are valid only during their dispatch.
    void press(engine::KeyCode code, engine::KeyModifiers modifiers = engine::KeyModifiers::None) {
        engine::EventKeyboard down(code, true, modifiers);
        director->eventDispatcher()->dispatchEvent(&down);
        engine::EventKeyboard up(code, false, modifiers);
        director->eventDispatcher()->dispatchEvent(&up);
    }

    // The event carries a pointer to this parameter, so a listener may use the list only until the
    // dispatch returns.
    void drop(std::vector<std::string> paths) {
        director->eventDispatcher()->dispatchCustomEvent(engine::kFilesDroppedEventName, &paths);
    }

    engine::testing::LogCapture logCapture;
    std::vector<std::string> startupBoxes;
    engine::Director* director = nullptr;
    // A marker value: finding it unchanged shows that nothing was written to the clipboard.
    std::string clipboard = "older text";
    std::vector<std::string> boxes;
    decltype(ExportScreenObjects::openClipboard) savedClipboard;
    decltype(ExportScreenObjects::showMessageBox) savedBoxes;
    decltype(ExportScreenObjects::rememberedNames) savedRememberedNames;
    std::unique_ptr<platform::IFileChooser> savedChooser;
    decltype(ExportScreenObjects::sentEntries) savedSentEntries;
    decltype(ExportScreenObjects::askQuestion) savedQuestions;
    decltype(ExportScreenObjects::partSize) savedPartSize;
    // The answer given to any question the screen asks, unless a test sets another before the
    // action.
    engine::QuestionAnswer answer = engine::QuestionAnswer::cancelled;
    std::size_t partSize = tallymarker::data::kDefaultPartSize;
    int dialogs = 0;
};

// Looks at direct children only and returns the first menu, or null when there is none.
engine::Menu* menuOf(engine::Scene* scene) {
    for (engine::Node* child : scene->children()) {
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) return menu;
    }
    return nullptr;
}

// Finds the line by its exact text, so a label with other wording counts as missing.
engine::Label* hintOf(engine::Scene* scene) {
    for (engine::Node* child : scene->children()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (label != nullptr && label->string() == ExportScene::kHintText) return label;
    }
    return nullptr;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: spans 0 to 10 and 10
// to 20 fail on 10 < 10. Both axes have to overlap for the result to be true.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

TEST_F(ExportSceneDisplayTest, InitMakesRegistriesOverTheProcessNamesTable) {
    ExportScene* scene = ExportScene::create();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(exportScreenObjects().csvRegistry, nullptr);
    ASSERT_NE(exportScreenObjects().xmlRegistry, nullptr);
    exportScreenObjects().csvRegistry->parse(tallymarker::parsers::readImportText(kSamples + "names.csv"),
                                             tallymarker::parsers::ImportSource::file(kSamples + "names.csv"),
                                             tallymarker::parsers::CsvType::namesTranslation);
    // SetUp emptied the shared table, so a table here shows that the registry fills the process's
    // holder and not a private one.
    EXPECT_NE(tallymarker::parsers::processNamesTable(), nullptr);
}

TEST_F(ExportSceneDisplayTest, FilesDroppedOnTheRunningScreenAreImported) {
    director->runWithScene(ExportScene::create());
    director->runFrame();
    // The names come first, as the commands expected from the history are those made with the
    // names in place.
    drop({kSamples + "names.csv", kSamples + "dkp-history.xml"});
    // Each command ends with a newline, so counting newlines in the expected text gives the number
    // the box should announce.
    const std::string commands = readFile(kSamples + "dkp-history.clipboard");
    EXPECT_EQ(clipboard, commands);
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"DKP: 2 files imported; " +
                                        std::to_string(std::count(commands.begin(), commands.end(), '\n')) +
                                        " commands have been put in the clipboard."}));
}

TEST_F(ExportSceneDisplayTest, AScreenThatIsNotRunningHearsNoDrops) {
    // The screen is created but not handed to the director, so its drop handling is not active and
    // the event below must change nothing.
    ASSERT_NE(ExportScene::create(), nullptr);
    drop({kSamples + "dkp-history.xml"});
    EXPECT_EQ(clipboard, "older text");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExportSceneDisplayTest, ANewScreenReadsTheNamesTheLastNamesImportRemembered) {
    director->runWithScene(ExportScene::create());
    director->runFrame();
    drop({kSamples + "names.csv"});
    // With the table emptied and the log cleared, a table found after the next create() can only
    // come from the remembered path, and the log line names that path.
    tallymarker::parsers::processNamesTable().reset();
    logCapture.clear();
    ASSERT_NE(ExportScene::create(), nullptr);
    EXPECT_NE(tallymarker::parsers::processNamesTable(), nullptr);
    EXPECT_TRUE(logCapture.text().starts_with("Names read again from '" + kSamples + "names.csv'"))
        << logCapture.text();
    // Covers both halves of the test: neither the names import nor the silent reading at creation
    // shows a box.
    EXPECT_TRUE(boxes.empty());
}

// The hint lies inside the view, below every item of the menu and the room its highlight
// and a press take.
void expectHintClearOfEveryItem(engine::Scene* scene) {
    engine::Label* hint = hintOf(scene);
    ASSERT_NE(hint, nullptr) << "no hint line";
    EXPECT_EQ(hint->color(), engine::ColorRGB8(112, 112, 112));
    const engine::Rect line = hint->boundingBox();
    EXPECT_GE(line.origin.x, 0.0f);
    EXPECT_GE(line.origin.y, 0.0f);
    EXPECT_LE(line.origin.x + line.size.width, 450.0f);
    engine::Menu* menu = menuOf(scene);
    ASSERT_NE(menu, nullptr);
    for (engine::Node* child : menu->children()) {
        SCOPED_TRACE(child->description());
        engine::Rect button = child->boundingBox();
        // The highlight band reaches beyond the button, and a press zooms it by 1.2.
        const float grow =
            (button.size.height * 1.2f - button.size.height) / 2.0f + engine::MenuHighlight::kMarginY;
        // The origin is the bottom edge, since y grows upwards. Moving it down by one share and
        // adding two to the height widens the button equally above and below.
        button.origin.y -= grow;
        button.size.height += 2.0f * grow;
        EXPECT_FALSE(overlap(line, button));
        EXPECT_LT(line.origin.y + line.size.height, button.origin.y) << "the hint is below the buttons";
    }
}

TEST_F(ExportSceneDisplayTest, TheGreyHintLineLiesInsideTheViewBelowEveryButtonAndItsHighlight) {
    ExportScene* scene = ExportScene::create();
    ASSERT_NE(scene, nullptr);
    expectHintClearOfEveryItem(scene);
}

TEST_F(ExportSceneDisplayTest, TheKeyboardWorksTheButtonsAndCtrlOAndCtrlVAreShortcuts) {
    director->runWithScene(ExportScene::create());
    director->runFrame();
    // One case holds the keys to press in order, and then the exact number of dialogs and the
    // exact boxes they must lead to.
    struct Case {
        const char* name;
        std::vector<std::pair<engine::KeyCode, engine::KeyModifiers>> keys;
        int dialogs;
        std::vector<std::string> boxes;
    };
    const engine::KeyModifiers none = engine::KeyModifiers::None;
    const engine::KeyModifiers ctrl = engine::KeyModifiers::Control;
    const std::string noNames = "Warning!: Name translation hasn't been imported yet";
    // All cases run without imported names, so the loot button and the last button warn first and
    // still open their dialog, while the names import opens one without a warning. The pasted text
    // is the marker string, which is why the last case quotes it in its error.
    const Case cases[] = {
        {"Ctrl+O opens the names import", {{engine::KeyCode::O, ctrl}}, 1, {}},
        {"O alone is no shortcut", {{engine::KeyCode::O, none}}, 0, {}},
        {"Ctrl+Alt+O is AltGr's", {{engine::KeyCode::O, ctrl | engine::KeyModifiers::Alt}}, 0, {}},
        {"Down, Return: the first button",
         {{engine::KeyCode::DownArrow, none}, {engine::KeyCode::Enter, none}},
         1,
         {}},
        {"Up, keypad Enter: the last button",
         {{engine::KeyCode::UpArrow, none}, {engine::KeyCode::KeypadEnter, none}},
         1,
         {noNames}},
        {"Tab twice, Return: the loot button",
         {{engine::KeyCode::Tab, none}, {engine::KeyCode::Tab, none}, {engine::KeyCode::Enter, none}},
         1,
         {noNames}},
        {"Ctrl+V reads the clipboard",
         {{engine::KeyCode::V, ctrl}},
         0,
         {"Error: The clipboard holds text that is not an export: \"older text\". Copy an export in the game "
          "(its "
          "text starts with <dkphistory> or <loothistory>), then press Ctrl+V here."}},
    };
    engine::Menu* menu = menuOf(director->runningScene());
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the highlight left by the previous case, so that Down begins at the first button,
        // Up at the last, and two Tabs end on the second.
        menu->highlightItem(nullptr);
        dialogs = 0;
        boxes.clear();
        for (const auto& [code, modifiers] : c.keys) press(code, modifiers);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(boxes, c.boxes);
        // Holds for every case: a cancelled dialog and a refused paste both leave the clipboard as
        // it was.
        EXPECT_EQ(clipboard, "older text");
    }
}

TEST_F(ExportSceneDisplayTest, CtrlVImportsTheExportOnTheClipboard) {
    director->runWithScene(ExportScene::create());
    director->runFrame();
    // Imported first, so the pasted loot export can be translated and gives no warning about
    // names.
    drop({kSamples + "names.csv"});
    // The clipboard is both source and target here: the screen reads the export from it and then
    // replaces it with the commands.
    clipboard = readFile(kSamples + "loot-history.xml");
    press(engine::KeyCode::V, engine::KeyModifiers::Control);
    EXPECT_EQ(clipboard, readFile(kSamples + "loot-history.clipboard"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"DKP: DKP loot entries have been put in the clipboard."}));
}

// A points export of `count` distinct entries whose commands are long.
std::string generatedHistory(int first, int count) {
    std::string text = "<dkphistory>\n";
    for (int index = first; index < first + count; ++index) {
        // The index goes into the player names and the time, which keeps entries distinct: index 2
        // gives Raider2a to Raider2d and time 1700001200. The sum is made in int, so with 32 bits
        // the index must not pass 745806.
        const std::string number = std::to_string(index);
        text += "<historyentry><playerstring>Raider" + number + "a,Raider" + number + "b,Raider" + number +
                "c,Raider" + number + "d,</playerstring><dkp>10</dkp><timestamp>" +
                std::to_string(1700000000 + index * 600) +
                "</timestamp><reason>Boss Kill Bonus</reason><boss></boss><zone></zone><index>x</index>"
                "</historyentry>\n";
    }
    return text + "</dkphistory>\n";
}

// Compares the item's whole label text, so a part item with another number is not found. Returns
// null when the scene has no menu or no item matches.
engine::MenuItem* itemNamed(engine::Scene* scene, const std::string& text) {
    engine::Menu* menu = menuOf(scene);
    if (menu == nullptr) return nullptr;
    for (engine::Node* child : menu->children()) {
        auto* item = dynamic_cast<engine::MenuItemLabel*>(child);
        auto* label = item == nullptr ? nullptr : dynamic_cast<engine::Label*>(item->label());
        if (label != nullptr && label->string() == text) return item;
    }
    return nullptr;
}

TEST_F(ExportSceneDisplayTest, TheNextPartItemTakesTheKeyboardAndClicksUntilTheLastPart) {
    // Small enough to cut the twenty generated entries into three parts; set before the paste,
    // which is when the text is split.
    partSize = 600;
    director->runWithScene(ExportScene::create());
    director->runFrame();
    engine::Scene* scene = director->runningScene();
    const std::string exported = generatedHistory(0, 20);
    clipboard = exported;
    press(engine::KeyCode::V, engine::KeyModifiers::Control);
    // An empty holder, matching the emptied process table, so the commands worked out here are the
    // same as those the screen makes.
    const tallymarker::parsers::NamesTableHolder noNames;
    const std::string commands = tallymarker::data::joinCommands(
        tallymarker::parsers::XmlParserRegistry(&noNames)
            .parseText(exported, tallymarker::parsers::ImportSource::described("test"))
            .entries);
    // Works out the expected parts apart from the screen, with the same size. The fatal count
    // check guards the fixed indexes 0 to 2 used below.
    const tallymarker::data::MessageParts split = tallymarker::data::splitIntoParts(commands, partSize);
    ASSERT_EQ(split.parts.size(), 3u);
    // The paste itself delivers the first part, so the menu item starts by offering the second.
    EXPECT_EQ(clipboard, tallymarker::data::partText(commands, split.parts[0]));
    engine::MenuItem* item = itemNamed(scene, "Next part (2 of 3)");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(menuOf(scene)->children().back(), item) << "the last item, so Up reaches it first";
    // The extra item takes up room near the bottom, so the layout is checked again with it
    // present.
    expectHintClearOfEveryItem(scene);
    const engine::Rect place = item->boundingBox();
    // The limit is a quarter of the design height, 0.25 * 240 = 60.
    EXPECT_LT(place.origin.y + place.size.height, 0.25f * 240.0f) << "below the lowest button";

    // Up and Return, as a keyboard user goes; then a click.
    boxes.clear();
    // Nothing is highlighted yet, so Up goes to the last item, which is the one for the next part.
    press(engine::KeyCode::UpArrow);
    press(engine::KeyCode::Enter);
    EXPECT_EQ(clipboard, tallymarker::data::partText(commands, split.parts[1]));
    EXPECT_EQ(boxes, std::vector<std::string>{"DKP: Part 2 of 3 is on the clipboard."});
    EXPECT_EQ(itemNamed(scene, "Next part (2 of 3)"), nullptr);
    // Looked up again instead of reusing the old pointer, since delivering a part changes which
    // item the menu holds.
    item = itemNamed(scene, "Next part (3 of 3)");
    ASSERT_NE(item, nullptr);
    item->activate();
    EXPECT_EQ(clipboard, tallymarker::data::partText(commands, split.parts[2]));
    EXPECT_EQ(itemNamed(scene, "Next part (3 of 3)"), nullptr) << "the item goes after the last part";
    // The three standing buttons remain, so finishing a split leaves the menu as it was before the
    // paste.
    EXPECT_EQ(menuOf(scene)->children().size(), 3u);
}

}  // namespace
}  // namespace vemra::tallymark::scenes
