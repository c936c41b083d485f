#include "app/shell/ExportScene.h"

#include <array>

#include "engine/2d/Layer.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/base/Director.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::scenes {
namespace {

struct Button {
    const char* text;
    // Of the view's height, from the bottom.
    float heightFraction;
};

constexpr std::array<Button, 3> kButtons = {{
    {"Import names translations CSV", 0.75f},
    {"Import loot entries XML", 0.5f},
    {"Import DKP entries XML", 0.25f},
}};

constexpr const char* kButtonFont = "arial";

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
    if (!Scene::init()) return false;
    addChild(engine::LayerColor::create(engine::ColorRGBA8::WHITE));

    engine::Menu* menu = engine::Menu::create();
    menu->setAnchorPoint(engine::Vector2D(0.0f, 0.0f));
    menu->setPosition(0.0f, 0.0f);
    addChild(menu);

    engine::MenuItemFont::setFontName(kButtonFont);
    const engine::Size view = engine::Director::instance()->viewSizeInPoints();
    for (const Button& button : kButtons) {
        const char* text = button.text;
        engine::MenuItemFont* item = engine::MenuItemFont::create(
            text, [text](engine::Ref*) { engine::writeLog("Pressed: %s", text); });
        item->setColor(engine::ColorRGB8::BLACK);
        item->setPosition(view.width * 0.5f, view.height * button.heightFraction);
        menu->addChild(item);
    }
    return true;
}

}  // namespace vemra::tallymark::scenes
