// A full-window node that owns menu items and turns single touches into highlighting the item
// under the touch and activating the item where the touch ends. The keyboard works it too: a
// highlight moves over the items and Return activates the highlighted one.
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Layer.h"
#include "engine/base/EventKeyboard.h"

namespace engine {

class Camera;
class MenuHighlight;
class MenuItem;

enum class MenuState { Waiting = 0, TrackingTouch = 1 };

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;

    bool init() override;
    // Covers the view with its origin at the view's centre; item i gets local z-order i.
    bool initWithArray(const std::vector<MenuItem*>& items);
    std::string description() const override;

    // Removing the selected item in any way forgets it.
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildren(bool cleanup) override;
    using Node::removeAllChildren;
    // Leaving the scene ends the tracked touch and forgets the selection.
    void onExit() override;

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    MenuState state() const { return _state; }
    MenuItem* selectedItem() const { return _selectedItem; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The first visible, enabled item in child order whose content rectangle holds the
    // touch as the camera sees it; null when there is none.
    virtual MenuItem* itemForTouch(Touch* touch, const Camera* camera);

    // Keyboard order is child order (items added later come last), over the items that are
    // visible and enabled, wrapping round at both ends. Nothing is highlighted until a key
    // moves the highlight, so a menu nobody typed at looks as it always did: the first
    // forward move highlights the first item, the first backward move the last.
    MenuItem* highlightedItem() const { return _highlightedItem; }
    void highlightNext();
    void highlightPrevious();
    // Moves the highlight to the item, or takes it away with null; an item that is not a
    // visible, enabled child of this menu takes it away too.
    void highlightItem(MenuItem* item);
    // Activates the highlighted item, which keeps the highlight; false when none is.
    bool activateHighlighted();

    // Up, Down, Tab and Shift+Tab move the highlight; Return and keypad Enter activate.
    // Keys held with Ctrl, Alt or Super are shortcuts, left to others. True when the key
    // was the menu's.
    virtual bool onKeyPressed(KeyCode code, const EventKeyboard& event);

    // The band behind the highlighted item; null before the first highlight.
    MenuHighlight* highlightMarker() const { return _highlightMarker; }

protected:
    Menu() = default;

private:
    bool takesKeys() const;
    bool isSelectable(const MenuItem* item) const;
    // The selectable item `step` places after (or before, when negative) the highlighted
    // one in keyboard order; from no highlight, the first or the last item.
    MenuItem* selectableItemAfterHighlight(int step) const;
    void forgetHighlight();
    void addKeyboardListener();

    bool ancestorsVisible() const;
    void setTrackingCamera(Camera* camera);
    void stopTracking();

    bool _enabled = false;
    MenuState _state = MenuState::Waiting;
    // Not retained: always a child of this menu, forgotten when it is removed.
    MenuItem* _selectedItem = nullptr;
    // Retained while a touch is tracked, so a camera removed meanwhile never dangles.
    Camera* _selectedWithCamera = nullptr;
    // Not retained: always a child of this menu, forgotten when it is removed.
    MenuItem* _highlightedItem = nullptr;
    // Retained from its first use; a child of the highlighted item while there is one.
    MenuHighlight* _highlightMarker = nullptr;
};

}  // namespace engine
