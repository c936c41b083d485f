// A full-window node that owns menu items and turns single touches into highlighting the item
// under the touch and activating the item where the touch ends.
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Layer.h"

namespace engine {

class Camera;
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

protected:
    Menu() = default;

private:
    bool ancestorsVisible() const;
    void setTrackingCamera(Camera* camera);
    void stopTracking();

    bool _enabled = false;
    MenuState _state = MenuState::Waiting;
    // Not retained: always a child of this menu, forgotten when it is removed.
    MenuItem* _selectedItem = nullptr;
    // Retained while a touch is tracked, so a camera removed meanwhile never dangles.
    Camera* _selectedWithCamera = nullptr;
};

}  // namespace engine
