/*
 * Runs a menu as a small state machine for touches, with a separate keyboard highlight beside it.
 * A touch that begins on an item moves the state from Waiting to TrackingTouch and fixes the
 * camera; moves change the selected item, and the end or a cancel goes back to Waiting through
 * stopTracking. Keys move _highlightedItem, which has its own marker and does not depend on the
 * touch state. Both item pointers are unretained, so the removal methods clear them before the
 * base class lets the child go.
 */
#include "engine/2d/Menu.h"

#include "engine/2d/Camera.h"
#include "engine/2d/MenuHighlight.h"
#include "engine/2d/MenuItem.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

// Drops the two references the menu may hold itself: the tracking camera and the highlight marker.
Menu::~Menu() {
    setTrackingCamera(nullptr);
    if (_highlightMarker != nullptr) _highlightMarker->release();
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;
    const Size viewSize = Director::instance()->viewSizeInPoints();
    setIgnoresAnchorPoint(true);
    setAnchorPoint(Vector2D(0.5f, 0.5f));
    setContentSize(viewSize);
    // Items are placed relative to the middle of the view: in a 960 by 640 view the menu sits at
    // (480, 320).
    setPosition(viewSize.width * 0.5f, viewSize.height * 0.5f);
    int z = 0;
    for (MenuItem* item : items) addChild(item, z++);
    _selectedItem = nullptr;
    _state = MenuState::Waiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas keep a bare this, so the listener is tied to this node. They call the virtual
    // handlers, so overrides in subclasses are reached.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    EventDispatcher* dispatcher = eventDispatcher();
    // A false here makes createWithArray delete the menu. It also means addKeyboardListener can
    // use the dispatcher without a check of its own.
    if (dispatcher == nullptr || !dispatcher->addListenerForNode(listener, this)) return false;
    addKeyboardListener();
    return true;
}

void Menu::addKeyboardListener() {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event* event) {
        // The cast relies on a keyboard listener being called with keyboard events only.
        onKeyPressed(code, *static_cast<EventKeyboard*>(event));
    };
    eventDispatcher()->addListenerForNode(keys, this);
}

std::string Menu::description() const { return "<Menu | Tag = " + std::to_string(tag()) + ">"; }

// The pointers are cleared first because the base call may free the child. A touch being tracked
// goes on with no selected item, so a later move can still pick another one.
void Menu::removeChild(Node* child, bool cleanup) {
    if (child != nullptr && child == _selectedItem) _selectedItem = nullptr;
    if (child != nullptr && child == _highlightedItem) forgetHighlight();
    Node::removeChild(child, cleanup);
}

void Menu::removeAllChildren(bool cleanup) {
    _selectedItem = nullptr;
    forgetHighlight();
    Node::removeAllChildren(cleanup);
}

void Menu::onExit() {
    // Must come before stopTracking, which clears the pointer; otherwise the item would stay in
    // its pressed look.
    if (_state == MenuState::TrackingTouch && _selectedItem != nullptr) _selectedItem->unselected();
    stopTracking();
    Node::onExit();
}

// Looks at the parents only; callers check the menu's own visibility separately.
bool Menu::ancestorsVisible() const {
    for (const Node* node = parent(); node != nullptr; node = node->parent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

void Menu::setTrackingCamera(Camera* camera) {
    // Retaining before releasing keeps the camera alive when the same one is passed again.
    if (camera != nullptr) camera->retain();
    if (_selectedWithCamera != nullptr) _selectedWithCamera->release();
    _selectedWithCamera = camera;
}

void Menu::stopTracking() {
    _selectedItem = nullptr;
    _state = MenuState::Waiting;
    setTrackingCamera(nullptr);
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    Camera* camera = Camera::visitingCamera();
    // A second touch is refused while one is tracked, since the state is no longer Waiting.
    if (_state != MenuState::Waiting || !isVisible() || !_enabled || camera == nullptr ||
        !ancestorsVisible()) {
        return false;
    }
    _selectedItem = itemForTouch(touch, camera);
    if (_selectedItem == nullptr) return false;
    _state = MenuState::TrackingTouch;
    setTrackingCamera(camera);
    // Someone working the menu by keys who clicks an item goes on from that item.
    if (_highlightedItem != nullptr) highlightItem(_selectedItem);
    _selectedItem->selected();
    return true;
}

// Tests against the camera from the start of the touch. Dragging from item A over empty space to
// item B unselects A, leaves nothing selected, then selects B, and lifting there activates B.
void Menu::onTouchMoved(Touch* touch, Event*) {
    if (_state != MenuState::TrackingTouch) return;
    MenuItem* item = itemForTouch(touch, _selectedWithCamera);
    if (item == _selectedItem) return;
    if (_selectedItem != nullptr) _selectedItem->unselected();
    _selectedItem = item;
    if (_selectedItem != nullptr) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (_state != MenuState::TrackingTouch) return;
    // The touch is over before the callback runs, so a callback that takes the menu off the
    // screen finds nothing left to unselect. The callback may remove the item or this menu
    // from the tree; both stay alive until the handler is done with them.
    retain();
    // Copied because stopTracking clears the field.
    MenuItem* item = _selectedItem;
    stopTracking();
    if (item != nullptr) {
        item->retain();
        // Comes before activate, so that a label item's activate can stop the zoom back that this
        // starts.
        item->unselected();
        item->activate();
        item->release();
    }
    release();
}

// Ends the touch as onTouchEnded does, but without activating the item.
void Menu::onTouchCancelled(Touch*, Event*) {
    if (_state != MenuState::TrackingTouch) return;
    retain();
    if (_selectedItem != nullptr) _selectedItem->unselected();
    stopTracking();
    release();
}

MenuItem* Menu::itemForTouch(Touch* touch, const Camera* camera) {
    if (touch == nullptr || camera == nullptr) return nullptr;
    const Vector2D point = touch->location();
    for (Node* child : children()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) continue;
        const Size& size = item->contentSize();
        const Rect rect(0.0f, 0.0f, size.width, size.height);
        // The point is tested in the item's own space, so its position and scale count: an item
        // zoomed to 1.2 also takes touches over the larger area.
        if (isScreenPointInRect(point, camera, item->worldToNodeTransform(), rect, nullptr)) return item;
    }
    return nullptr;
}

bool Menu::takesKeys() const { return _enabled && isVisible() && ancestorsVisible(); }

// Accepts null, and activateHighlighted relies on that when nothing is highlighted.
bool Menu::isSelectable(const MenuItem* item) const {
    return item != nullptr && item->parent() == this && item->isVisible() && item->isEnabled();
}

MenuItem* Menu::selectableItemAfterHighlight(int step) const {
    std::vector<MenuItem*> order;
    for (Node* child : children()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (isSelectable(item) || (item != nullptr && item == _highlightedItem)) order.push_back(item);
    }
    const auto count = static_cast<int>(order.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (order[static_cast<std::size_t>(i)] == _highlightedItem) at = i;
    }
    // One place outside the list, so the first step lands on an end: with three items, -1 + 1
    // gives 0 and 3 - 1 gives 2.
    if (at < 0) at = step > 0 ? -1 : count;
    // The highlighted item itself stays in the order, so that moving on from an item that
    // was hidden or disabled meanwhile keeps its place; it is never landed on again.
    for (int tries = 0; tries < count; ++tries) {
        // Adding count before the second remainder keeps the index from going negative: with three
        // items, stepping back from 0 gives (-1 + 3) % 3 = 2. An empty list never gets here, so
        // there is no division by zero.
        at = ((at + step) % count + count) % count;
        MenuItem* item = order[static_cast<std::size_t>(at)];
        if (isSelectable(item)) return item;
    }
    return nullptr;
}

// When no item can be selected the search returns null, and highlightItem then takes the highlight
// away.
void Menu::highlightNext() { highlightItem(selectableItemAfterHighlight(1)); }

void Menu::highlightPrevious() { highlightItem(selectableItemAfterHighlight(-1)); }

void Menu::highlightItem(MenuItem* item) {
    if (!isSelectable(item)) {
        forgetHighlight();
        return;
    }
    if (_highlightMarker == nullptr) {
        _highlightMarker = MenuHighlight::create();
        if (_highlightMarker == nullptr) return;
        // create returns an autoreleased marker, and the menu needs it to outlast its stays on
        // different items.
        _highlightMarker->retain();
    }
    _highlightedItem = item;
    _highlightMarker->markItem(item);
}

void Menu::forgetHighlight() {
    _highlightedItem = nullptr;
    if (_highlightMarker != nullptr) _highlightMarker->unmark();
}

bool Menu::activateHighlighted() {
    // Checked again because the item may have been hidden or disabled since it was highlighted.
    if (!isSelectable(_highlightedItem)) return false;
    // As after a touch: the callback may remove the item or this menu from the tree.
    retain();
    // The callback may clear or change _highlightedItem, so the retain and release work on a local
    // copy.
    MenuItem* item = _highlightedItem;
    item->retain();
    item->activate();
    item->release();
    release();
    return true;
}

bool Menu::onKeyPressed(KeyCode code, const EventKeyboard& event) {
    // Shift is not among the refused modifiers because Shift+Tab is handled below.
    if (!takesKeys() || event.holds(KeyModifiers::Control | KeyModifiers::Alt | KeyModifiers::Super)) {
        return false;
    }
    switch (code) {
        case KeyCode::DownArrow:
            highlightNext();
            return true;
        case KeyCode::UpArrow:
            highlightPrevious();
            return true;
        case KeyCode::Tab:
            if (event.holds(KeyModifiers::Shift)) {
                highlightPrevious();
            } else {
                highlightNext();
            }
            return true;
        case KeyCode::Enter:
        case KeyCode::KeypadEnter:
            // Returns false when nothing is highlighted, so Return is not claimed then.
            return activateHighlighted();
        default:
            return false;
    }
}

}  // namespace engine
