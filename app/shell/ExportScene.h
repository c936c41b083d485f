// The program's only screen: three black text buttons on white, one per import, a grey hint
// line under them, the keyboard's shortcuts, and files dropped on the window imported the
// same way.
#pragma once

#include "app/shell/ImportActions.h"
#include "engine/2d/Scene.h"
#include "engine/base/EventKeyboard.h"

namespace engine {
class EventCustom;
class Menu;
class MenuItemFont;
}  // namespace engine

namespace vemra::tallymark::scenes {

class ExportScene : public engine::Scene {
public:
    static ExportScene* create();

    // Replaces the process's parser registries with new ones over its names table, then
    // builds the white background and the menu of the three imports, stacked at a quarter, a
    // half and three quarters of the view's height. False only when the scene itself cannot
    // be set up.
    bool init() override;

    // The hint's text, and its place: centred, this far above the bottom of the view in
    // design units, below the lowest button and the room under it.
    static constexpr const char* kHintText = "Copy an export in the game, then press Ctrl+V here";
    static constexpr float kHintCentreHeight = 8.0f;
    static constexpr float kHintFontSize = 12.0f;

    // The item that puts the next part of the last import on the clipboard, while parts
    // remain: centred between the lowest button and the hint line, smaller than the buttons,
    // and the menu's last item, so Up from no highlight reaches it first.
    static constexpr float kNextPartCentreHeight = 30.0f;
    static constexpr int kNextPartFontSize = 15;

    // Ctrl+O imports names as the first button does, Ctrl+V the export on the clipboard;
    // true when the key was one of them.
    bool onShortcut(engine::KeyCode code, const engine::EventKeyboard& event);

protected:
    ExportScene() = default;

private:
    void addHintLine(const engine::Size& view);
    // Runs one of the import actions, then shows what it left for the "Next part" item.
    void runAction(void (ImportActions::*action)());
    // Replaces the "Next part" item by one that names the next part, or removes it when no
    // part remains. A new item starts without the highlight, so Up always reaches it.
    void showRemainingParts();
    void listenForShortcuts();
    void onFilesDropped(engine::EventCustom* event);

    // Children of the scene; the scene keeps them alive.
    engine::Menu* _menu = nullptr;
    engine::MenuItemFont* _nextPartItem = nullptr;
};

}  // namespace vemra::tallymark::scenes
