/*
 * Checks the export screen's start and its file drops on a director with a fake view, fake clock
 * and recording graphics, so no window is opened. The fixture replaces the clipboard and message
 * box services with recorders and empties the shared names table. A test then creates the screen,
 * makes it current with one frame where that matters, and sends the drop event the way the window
 * would. Results are read from the fixture's clipboard string and list of boxes.
 */
#include "app/shell/ExportScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/NamesTable.h"
#include "app/shell/ExportScreenObjects.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/tests/DirectorTestDoubles.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/tests/LogCapture.h"

namespace vemra::tallymark::scenes {
namespace {

const std::string kSamples = std::string(POINTBRIDGE_SOURCE_DIR) + "/data/samples/";

// Reads raw bytes so that line endings survive the comparison with the clipboard; a file that
// fails to open yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh one is made whenever the screen opens the clipboard, so the text is kept in the
// fixture's string, which outlives them.
struct RecordingClipboard final : platform::IClipboard {
    explicit RecordingClipboard(std::string& target) : _target(target) {}
    bool setText(std::string text) override {
        _target = std::move(text);
        return true;
    }
    std::string& _target;
};

// The screen on a director that draws into a trace, with the process's desktop services
// swapped for recorders while the test runs.
class ExportSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DirectorServices services;
        services.clock = &clock;
        // Called by the director when it wants its graphics; the result draws into the fixture's
        // trace, which therefore has to outlive the director.
        services.makeGraphics = [this] {
            return std::make_unique<engine::testing::RecordingGraphics>(trace);
        };
        director = engine::Director::createInstance(std::move(services));
        auto* view = new engine::testing::FakeView(trace, viewDestroyed, 900.0f, 480.0f);
        director->setView(view);
        // Gives up the test's own reference after the director has taken the view, which leaves
        // its lifetime to the director.
        view->release();

        ExportScreenObjects& objects = exportScreenObjects();
        // Keeps the old service for TearDown while installing one that captures the fixture. Left
        // in place, it would refer to a destroyed fixture in the next test.
        savedClipboard = std::exchange(objects.openClipboard,
                                       [this] { return std::make_unique<RecordingClipboard>(clipboard); });
        savedBoxes =
            std::exchange(objects.showMessageBox, [this](const std::string& text, const std::string& title) {
                boxes.push_back(title + ": " + text);
            });
        // The table is shared by the whole process, so names imported by an earlier test would
        // otherwise still be there.
        tallymarker::parsers::processNamesTable().reset();
        engine::tests::startLogCapture();
    }

    void TearDown() override {
        // Ends the log capture begun in SetUp, before the rest is taken down.
        engine::setLogSink(nullptr);
        ExportScreenObjects& objects = exportScreenObjects();
        objects.openClipboard = std::move(savedClipboard);
        objects.showMessageBox = std::move(savedBoxes);
        tallymarker::parsers::processNamesTable().reset();
        engine::Director::destroyInstance();
        // Comes after the director's end, to free scenes and other autoreleased objects before the
        // next test begins.
        engine::AutoreleasePoolStack::instance().currentPool()->drain();
    }

    // The list is passed by address and belongs to this call, so listeners must finish with it
    // during the dispatch.
    void drop(std::vector<std::string> paths) {
        director->eventDispatcher()->dispatchCustomEvent(engine::kFilesDroppedEventName, &paths);
    }

    engine::testing::FakeClock clock;
    engine::testing::Trace trace;
    bool viewDestroyed = false;
    engine::Director* director = nullptr;
    // A recognisable starting value, so a test can prove that the clipboard was left alone.
    std::string clipboard = "older text";
    std::vector<std::string> boxes;
    decltype(ExportScreenObjects::openClipboard) savedClipboard;
    decltype(ExportScreenObjects::showMessageBox) savedBoxes;
};

TEST_F(ExportSceneTest, InitMakesRegistriesOverTheProcessNamesTable) {
    ExportScene* scene = ExportScene::create();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(exportScreenObjects().csvRegistry, nullptr);
    ASSERT_NE(exportScreenObjects().xmlRegistry, nullptr);
    exportScreenObjects().csvRegistry->parse(kSamples + "names.csv",
                                             tallymarker::parsers::CsvType::namesTranslation);
    // The table was null after SetUp, so a value here means the registry made by the screen writes
    // into the shared holder.
    EXPECT_NE(tallymarker::parsers::processNamesTable(), nullptr);
}

TEST_F(ExportSceneTest, FilesDroppedOnTheRunningScreenAreImported) {
    director->runWithScene(ExportScene::create());
    // runWithScene() alone does not make the screen current; without this frame the drop would
    // find no running screen to hear it.
    director->runFrame();
    // One drop with two files: the names are taken in first, then used for the commands of the
    // history file, and a single box reports the result.
    drop({kSamples + "names.csv", kSamples + "dkp-history.xml"});
    EXPECT_EQ(clipboard, readFile(kSamples + "dkp-history.clipboard"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"DKP: DKP entries have been put in the clipboard."}));
}

TEST_F(ExportSceneTest, AScreenThatIsNotRunningHearsNoDrops) {
    // Created without being run, so the drop below has to leave both the clipboard and the list of
    // boxes untouched.
    ASSERT_NE(ExportScene::create(), nullptr);
    drop({kSamples + "dkp-history.xml"});
    EXPECT_EQ(clipboard, "older text");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vemra::tallymark::scenes
