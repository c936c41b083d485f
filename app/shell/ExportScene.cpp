#include "app/shell/ExportScene.h"

#include <memory>
#include <string>
#include <vector>

#include "app/core/NamesTable.h"
#include "app/shell/ExportScreenObjects.h"
#include "engine/2d/Layer.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/platform/GLViewImpl.h"

namespace vemra::tallymark::scenes {

namespace parsers = tallymarker::parsers;

ExportScene* ExportScene::create() {
    auto* scene = new ExportScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ExportScene::init() {
    if (!Scene::init()) {
        return false;
    }
    ExportScreenObjects& objects = exportScreenObjects();
    objects.csvRegistry = std::make_unique<parsers::CsvParserRegistry>(&parsers::processNamesTable());
    objects.xmlRegistry = std::make_unique<parsers::XmlParserRegistry>(&parsers::processNamesTable());

    addChild(engine::LayerColor::create(engine::ColorRGBA8(255, 255, 255, 255)));

    // Filed under the scene, so drops are heard only while the screen runs.
    auto* drops = engine::EventListenerCustom::create(
        engine::kFilesDroppedEventName, [this](engine::EventCustom* event) { onFilesDropped(event); });
    engine::Director::instance()->eventDispatcher()->addListenerForNode(drops, this);
    return true;
}

void ExportScene::onFilesDropped(engine::EventCustom* event) {
    const auto* paths = static_cast<const std::vector<std::string>*>(event->userData());
    if (paths != nullptr) {
        exportScreenImportActions().importDroppedFiles(*paths);
    }
}

}  // namespace vemra::tallymark::scenes
