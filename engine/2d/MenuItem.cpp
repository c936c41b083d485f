/*
 * Holds the press, enable and callback behaviour of menu entries. The base item only keeps flags
 * and calls back; the label item adds a tagged scale action on press and release, and a colour
 * swap when disabled. Its methods share _restingScale, which must hold the scale without any zoom,
 * and _colorBackup, which must hold the colour from before disabling. The font item builds a label
 * from process-wide settings and hands it to the label item.
 */
#include "engine/2d/MenuItem.h"

#include "engine/2d/Label.h"
#include "engine/2d/ScaleTo.h"

namespace engine {

MenuItem* MenuItem::create() { return create(MenuCallback()); }

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* item = new MenuItem();
    if (!item->initWithCallback(callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    setAnchorPoint(Vector2D(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

std::string MenuItem::description() const { return "<MenuItem | tag = " + std::to_string(tag()) + ">"; }

void MenuItem::activate() {
    // Calling an empty std::function would throw, so an item without a callback does nothing.
    if (!_enabled || !_callback) return;
    // The callback may replace itself or release this item's last owner; the copy and the
    // retain keep both alive until it returns.
    const MenuCallback callback = _callback;
    retain();
    callback(this);
    release();
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    auto* item = new MenuItemLabel();
    if (!item->initWithLabel(label, callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, MenuCallback()); }

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    initWithCallback(callback);
    _restingScale = 1.0f;
    _colorBackup = ColorRGB8::WHITE;
    _disabledColor = ColorRGB8(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // Without this return, setting the same label again would add it and then remove it as the old
    // one.
    if (label == _label) return;
    if (label != nullptr) {
        label->setAnchorPoint(Vector2D(0.0f, 0.0f));
        // A null label skips this block, so the item keeps its last size.
        setContentSize(label->contentSize());
        addChild(label);
    }
    if (_label != nullptr) removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::activate() {
    if (!_enabled) return;
    // Stops every action on the item, not just the zoom, so that none goes on changing the scale
    // set next.
    stopAllActions();
    setScale(_restingScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    MenuItem::selected();
    // A running zoom means scale() is somewhere in between, so the recorded value is kept. With a
    // resting scale of 1.0, a press at 1.1 on the way back still aims at 1.2, not 1.32.
    if (Action* zoom = actionByTag(kZoomActionTag)) {
        stopAction(zoom);
    } else {
        _restingScale = scale();
    }
    runZoom(_restingScale * kZoomFactor);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    runZoom(_restingScale);
}

void MenuItemLabel::runZoom(float endScale) {
    Action* zoom = ScaleTo::create(kZoomDuration, endScale);
    if (zoom == nullptr) return;
    // selected and unselected find the running zoom by this tag; an untagged one would go on
    // against its successor.
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Only a real change swaps colours; disabling twice would otherwise store the disabled colour
    // as the backup.
    if (_enabled != enabled) {
        if (enabled) {
            setColor(_colorBackup);
        } else {
            _colorBackup = color();
            setColor(_disabledColor);
        }
    }
    // Comes last because the comparison above needs the old state.
    MenuItem::setEnabled(enabled);
}

namespace {

// A static inside the function is set up on first use, so it is ready even for code that runs
// during static initialisation.
std::string& globalFontName() {
    static std::string name = MenuItemFont::kDefaultFontName;
    return name;
}

int& globalFontSize() {
    static int size = MenuItemFont::kDefaultFontSize;
    return size;
}

}  // namespace

void MenuItemFont::setFontName(const std::string& name) { globalFontName() = name; }

const std::string& MenuItemFont::fontName() { return globalFontName(); }

void MenuItemFont::setFontSize(int size) { globalFontSize() = size; }

int MenuItemFont::fontSize() { return globalFontSize(); }

MenuItemFont* MenuItemFont::create(const std::string& text, const MenuCallback& callback) {
    auto* item = new MenuItemFont();
    if (!item->initWithString(text, callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemFont::initWithString(const std::string& text, const MenuCallback& callback) {
    // Copied into the item, so later changes to the global font leave its recorded name and size
    // alone.
    _fontName = globalFontName();
    _fontSize = globalFontSize();
    Label* label = Label::createSystemFontLabel(text, _fontName, static_cast<float>(_fontSize), Size::ZERO,
                                                HorizontalAlignment::Left, VerticalAlignment::Top);
    return initWithLabel(label, callback);
}

}  // namespace engine
