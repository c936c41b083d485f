#include "app/shell/ExportScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/ImportFile.h"
#include "app/core/NamesTable.h"
#include "app/shell/ExportScreenObjects.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/LogCapture.h"

namespace vemra::tallymark::scenes {
namespace {

const std::string kSamples = std::string(POINTBRIDGE_SOURCE_DIR) + "/data/samples/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RecordingClipboard final : platform::IClipboard {
    explicit RecordingClipboard(std::string& target) : _target(target) {}
    bool setText(std::string text) override {
        _target = std::move(text);
        return true;
    }
    std::string& _target;
};

// The screen in a real window (its labels need an OpenGL context) on a director without GPU
// work, with the process's desktop services swapped for recorders while the test runs.
class ExportSceneDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::collectMessageBoxes(startupBoxes);
        engine::GLViewImpl* view = nullptr;
        engine::testing::openWindowWithoutGpu("Pointbridge", 900, 480, startupBoxes, view);
        engine::setMessageBoxSink(nullptr);
        if (HasFatalFailure()) return;
        director = engine::Director::instance();
        view->setDesignResolution(450.0f, 240.0f, engine::ResolutionPolicy::Cover);

        ExportScreenObjects& objects = exportScreenObjects();
        savedClipboard = std::exchange(objects.openClipboard,
                                       [this] { return std::make_unique<RecordingClipboard>(clipboard); });
        savedBoxes =
            std::exchange(objects.showMessageBox, [this](const std::string& text, const std::string& title) {
                boxes.push_back(title + ": " + text);
            });
        // Each test starts with nothing remembered from an earlier one.
        const std::filesystem::path remembered =
            std::filesystem::path(::testing::TempDir()) / "export-scene-user";
        std::filesystem::remove_all(remembered);
        savedRememberedNames =
            std::exchange(objects.rememberedNames, std::make_unique<RememberedNames>(remembered.string()));
        tallymarker::parsers::processNamesTable().reset();
    }

    void TearDown() override {
        ExportScreenObjects& objects = exportScreenObjects();
        if (objects.openClipboard && savedClipboard) {
            objects.openClipboard = std::move(savedClipboard);
            objects.showMessageBox = std::move(savedBoxes);
            objects.rememberedNames = std::move(savedRememberedNames);
        }
        tallymarker::parsers::processNamesTable().reset();
        engine::testing::closeWindowWithoutGpu();
    }

    void drop(std::vector<std::string> paths) {
        director->eventDispatcher()->dispatchCustomEvent(engine::kFilesDroppedEventName, &paths);
    }

    engine::testing::LogCapture logCapture;
    std::vector<std::string> startupBoxes;
    engine::Director* director = nullptr;
    std::string clipboard = "older text";
    std::vector<std::string> boxes;
    decltype(ExportScreenObjects::openClipboard) savedClipboard;
    decltype(ExportScreenObjects::showMessageBox) savedBoxes;
    decltype(ExportScreenObjects::rememberedNames) savedRememberedNames;
};

TEST_F(ExportSceneDisplayTest, InitMakesRegistriesOverTheProcessNamesTable) {
    ExportScene* scene = ExportScene::create();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(exportScreenObjects().csvRegistry, nullptr);
    ASSERT_NE(exportScreenObjects().xmlRegistry, nullptr);
    exportScreenObjects().csvRegistry->parse(tallymarker::parsers::readImportText(kSamples + "names.csv"),
                                             tallymarker::parsers::ImportSource::file(kSamples + "names.csv"),
                                             tallymarker::parsers::CsvType::namesTranslation);
    EXPECT_NE(tallymarker::parsers::processNamesTable(), nullptr);
}

TEST_F(ExportSceneDisplayTest, FilesDroppedOnTheRunningScreenAreImported) {
    director->runWithScene(ExportScene::create());
    director->runFrame();
    drop({kSamples + "names.csv", kSamples + "dkp-history.xml"});
    const std::string commands = readFile(kSamples + "dkp-history.clipboard");
    EXPECT_EQ(clipboard, commands);
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"DKP: 2 files imported; " +
                                        std::to_string(std::count(commands.begin(), commands.end(), '\n')) +
                                        " commands have been put in the clipboard."}));
}

TEST_F(ExportSceneDisplayTest, AScreenThatIsNotRunningHearsNoDrops) {
    ASSERT_NE(ExportScene::create(), nullptr);
    drop({kSamples + "dkp-history.xml"});
    EXPECT_EQ(clipboard, "older text");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExportSceneDisplayTest, ANewScreenReadsTheNamesTheLastNamesImportRemembered) {
    director->runWithScene(ExportScene::create());
    director->runFrame();
    drop({kSamples + "names.csv"});
    tallymarker::parsers::processNamesTable().reset();
    logCapture.clear();
    ASSERT_NE(ExportScene::create(), nullptr);
    EXPECT_NE(tallymarker::parsers::processNamesTable(), nullptr);
    EXPECT_TRUE(logCapture.text().starts_with("Names read again from '" + kSamples + "names.csv'"))
        << logCapture.text();
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vemra::tallymark::scenes
