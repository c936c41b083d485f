#include "app/shell/ExportScene.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/core/NamesTable.h"
#include "app/shell/ExportScreenObjects.h"
#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/platform/GLViewImpl.h"

namespace vemra::tallymark::scenes {
namespace {

namespace parsers = tallymarker::parsers;

struct Button {
    const char* text;
    // Of the view's height, from the bottom.
    float heightFraction;
    void (ImportActions::*action)();
};

constexpr std::array<Button, 3> kButtons = {{
    {"Import names translations CSV", 0.75f, &ImportActions::importNames},
    {"Import loot entries XML", 0.5f, &ImportActions::importLoot},
    {"Import DKP entries XML", 0.25f, &ImportActions::importDkp},
}};

constexpr const char* kButtonFont = "arial";

// Grey enough to read as a hint beside the black buttons, dark enough to read on white.
constexpr engine::ColorRGB8 kHintColor{112, 112, 112};

struct Shortcut {
    engine::KeyCode key;
    void (ImportActions::*action)();
};

// Held with Ctrl alone: Ctrl with Alt is AltGr on many keyboards, which types characters.
constexpr std::array<Shortcut, 2> kShortcuts = {{
    {engine::KeyCode::O, &ImportActions::importNames},
    {engine::KeyCode::V, &ImportActions::importPastedExport},
}};

}  // namespace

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
    // Before the first frame, so the screen never shows before its names are in.
    exportScreenImportActions().importRememberedNames();

    addChild(engine::LayerColor::create(engine::ColorRGBA8::WHITE));

    _menu = engine::Menu::create();
    _menu->setAnchorPoint(engine::Vector2D(0.0f, 0.0f));
    _menu->setPosition(0.0f, 0.0f);
    addChild(_menu);

    engine::MenuItemFont::setFontName(kButtonFont);
    const engine::Size view = engine::Director::instance()->viewSizeInPoints();
    for (const Button& button : kButtons) {
        const auto action = button.action;
        engine::MenuItemFont* item =
            engine::MenuItemFont::create(button.text, [this, action](engine::Ref*) { runAction(action); });
        item->setColor(engine::ColorRGB8::BLACK);
        item->setPosition(view.width * 0.5f, view.height * button.heightFraction);
        _menu->addChild(item);
    }
    addHintLine(view);
    // Parts an import on an earlier screen left are still there to be sent.
    showRemainingParts();
    listenForShortcuts();

    // Filed under the scene, so drops are heard only while the screen runs.
    auto* drops = engine::EventListenerCustom::create(
        engine::kFilesDroppedEventName, [this](engine::EventCustom* event) { onFilesDropped(event); });
    engine::Director::instance()->eventDispatcher()->addListenerForNode(drops, this);
    return true;
}

void ExportScene::addHintLine(const engine::Size& view) {
    engine::Label* hint = engine::Label::createSystemFontLabel(kHintText, kButtonFont, kHintFontSize);
    if (hint == nullptr) {
        return;
    }
    hint->setAnchorPoint(engine::Vector2D(0.5f, 0.5f));
    hint->setPosition(view.width * 0.5f, kHintCentreHeight);
    hint->setColor(kHintColor);
    addChild(hint);
}

void ExportScene::runAction(void (ImportActions::*action)()) {
    (exportScreenImportActions().*action)();
    showRemainingParts();
}

void ExportScene::showRemainingParts() {
    if (_nextPartItem != nullptr) {
        // Removed while its own click runs: the menu holds the item until the click is over.
        _menu->removeChild(_nextPartItem, true);
        _nextPartItem = nullptr;
    }
    const RemainingParts& remaining = exportScreenObjects().remainingParts;
    if (!remaining.any()) {
        return;
    }
    const int buttonFontSize = engine::MenuItemFont::fontSize();
    engine::MenuItemFont::setFontSize(kNextPartFontSize);
    _nextPartItem = engine::MenuItemFont::create(
        remaining.itemText(), [this](engine::Ref*) { runAction(&ImportActions::putNextPart); });
    engine::MenuItemFont::setFontSize(buttonFontSize);
    if (_nextPartItem == nullptr) {
        return;
    }
    _nextPartItem->setColor(engine::ColorRGB8::BLACK);
    const engine::Size view = engine::Director::instance()->viewSizeInPoints();
    _nextPartItem->setPosition(view.width * 0.5f, kNextPartCentreHeight);
    _menu->addChild(_nextPartItem);
}

void ExportScene::listenForShortcuts() {
    // Filed under the scene, like the drops: heard only while the screen runs.
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](engine::KeyCode code, engine::Event* event) {
        onShortcut(code, *static_cast<engine::EventKeyboard*>(event));
    };
    engine::Director::instance()->eventDispatcher()->addListenerForNode(keys, this);
}

bool ExportScene::onShortcut(engine::KeyCode code, const engine::EventKeyboard& event) {
    if (!event.holds(engine::KeyModifiers::Control) ||
        event.holds(engine::KeyModifiers::Alt | engine::KeyModifiers::Super)) {
        return false;
    }
    for (const Shortcut& shortcut : kShortcuts) {
        if (shortcut.key == code) {
            runAction(shortcut.action);
            return true;
        }
    }
    return false;
}

void ExportScene::onFilesDropped(engine::EventCustom* event) {
    const auto* paths = static_cast<const std::vector<std::string>*>(event->userData());
    if (paths != nullptr) {
        exportScreenImportActions().importDroppedFiles(*paths);
        showRemainingParts();
    }
}

}  // namespace vemra::tallymark::scenes
