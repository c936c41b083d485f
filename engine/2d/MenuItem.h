// Clickable entries of a menu: the item with its callback and its selected and enabled states,
// the item that shows a label and zooms it while pressed, and the item that makes that label
// from a text in a system font.
#pragma once

#include <functional>
#include <string>

#include "engine/2d/Node.h"
#include "engine/math/Color.h"

namespace engine {

// Receives the item that was activated.
using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);

    bool initWithCallback(const MenuCallback& callback);
    std::string description() const override;

    // Calls the callback with this item when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const MenuCallback& callback) { _callback = callback; }

protected:
    MenuItem() = default;

    bool _selected = false;
    bool _enabled = false;
    MenuCallback _callback;
};

class MenuItemLabel : public MenuItem {
public:
    // The tag of the zoom a press runs, so that the next press or release can find it.
    static constexpr int kZoomActionTag = static_cast<int>(0xC0C05002u);
    static constexpr float kZoomDuration = 0.1f;
    static constexpr float kZoomFactor = 1.2f;

    static MenuItemLabel* create(Node* label, const MenuCallback& callback);
    static MenuItemLabel* create(Node* label);

    // The item takes the label's content size once, here; later changes of the label's size
    // do not resize the item.
    bool initWithLabel(Node* label, const MenuCallback& callback);

    Node* label() const { return _label; }
    void setLabel(Node* label);
    const ColorRGB8& disabledColor() const { return _disabledColor; }
    void setDisabledColor(const ColorRGB8& color) { _disabledColor = color; }

    // Snaps back to the resting scale before calling back.
    void activate() override;
    // Zooms to 1.2 times the resting scale over 0.1 s; a press during the zoom back keeps
    // the resting scale recorded by the first press.
    void selected() override;
    void unselected() override;
    // Disabling shows the disabled colour; enabling restores the colour from before.
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

    void runZoom(float endScale);

    ColorRGB8 _colorBackup = ColorRGB8::WHITE;
    float _restingScale = 1.0f;
    ColorRGB8 _disabledColor{126, 126, 126};
    Node* _label = nullptr;
};

class MenuItemFont : public MenuItemLabel {
public:
    static constexpr const char* kDefaultFontName = "Marker Felt";
    static constexpr int kDefaultFontSize = 32;

    // Process-wide: items created afterwards take them; existing items keep theirs.
    static void setFontName(const std::string& name);
    static const std::string& fontName();
    static void setFontSize(int size);
    static int fontSize();

    static MenuItemFont* create(const std::string& text, const MenuCallback& callback);

    // A system-font label of the text in the process-wide font, as large as the text.
    bool initWithString(const std::string& text, const MenuCallback& callback);

    const std::string& itemFontName() const { return _fontName; }
    int itemFontSize() const { return _fontSize; }

protected:
    MenuItemFont() = default;

private:
    int _fontSize = 0;
    std::string _fontName;
};

}  // namespace engine
