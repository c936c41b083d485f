/*
 * Keeps the one set of objects the export screen works with and lends it to the imports. The set
 * is built on the first call and held in a function's static, so parts still to be sent outlast
 * the screen that made them. Import actions are assembled anew for each request from copied
 * callables and borrowed pointers, so whatever must survive between two imports has to live in the
 * set.
 */
#include "app/shell/ExportScreenObjects.h"

#include <ctime>
#include <string>

#include "app/core/UserSettings.h"
#include "app/platform/Clipboard.h"
#include "app/platform/FileChooser.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"

namespace vemra::tallymark::scenes {

namespace {

namespace data = tallymarker::data;

// Problems in the settings are logged, not raised; the part size is taken from what was read
// either way.
std::size_t partSizeOfTheUser() {
    const data::UserSettings settings = data::readUserSettings(data::defaultUserSettingsPath());
    for (const std::string& problem : settings.problems) {
        engine::writeLog("%s", problem.c_str());
    }
    return settings.partSize;
}

ExportScreenObjects withPlatformServices() {
    ExportScreenObjects objects;
    objects.fileChooser = std::make_unique<platform::FileChooser>();
    objects.openClipboard = [] { return std::make_unique<platform::Clipboard>(); };
    objects.showMessageBox = [](const std::string& text, const std::string& title) {
        engine::showMessageBox(text, title);
    };
    // Without a file service both stores stay null, and the imports then skip remembering.
    if (engine::FileUtils* files = engine::FileUtils::instance()) {
        objects.rememberedNames = std::make_unique<RememberedNames>(files->writableDirectory());
        objects.sentEntries = std::make_unique<data::SentEntriesStore>(data::SentEntriesStore::defaultPath());
    }
    objects.partSize = partSizeOfTheUser;
    objects.now = [] { return static_cast<data::SentTime>(std::time(nullptr)); };
    objects.askQuestion = [](const engine::Question& question) { return engine::askQuestion(question); };
    return objects;
}

}  // namespace

ExportScreenObjects& exportScreenObjects() {
    static ExportScreenObjects objects = withPlatformServices();
    return objects;
}

ImportActions exportScreenImportActions() {
    ExportScreenObjects& objects = exportScreenObjects();
    ImportServices services;
    services.fileChooser = objects.fileChooser.get();
    services.openClipboard = objects.openClipboard;
    services.showMessageBox = objects.showMessageBox;
    services.rememberedNames = objects.rememberedNames.get();
    services.askQuestion = objects.askQuestion;
    services.sentEntries = objects.sentEntries.get();
    services.partSize = objects.partSize;
    services.now = objects.now;
    services.remainingParts = &objects.remainingParts;
    // The registries are passed as raw pointers and ExportScene::init() replaces them, so use the
    // returned actions at once and do not keep them.
    return ImportActions(std::move(services),
                         ImportConverters{&tallymarker::parsers::processNamesTable(),
                                          objects.csvRegistry.get(), objects.xmlRegistry.get()});
}

}  // namespace vemra::tallymark::scenes
