// The mark the keyboard highlight of a menu leaves on its item: a pale band with a darker
// outline behind the item's content, which reads on a white screen with black text and
// leaves the text itself as it is.
#pragma once

#include "engine/2d/Node.h"
#include "engine/math/Color.h"

namespace engine {

class LayerColor;

class MenuHighlight : public Node {
public:
    // Design units the band reaches beyond the item's content on each side, and the width of
    // its outline.
    static constexpr float kMarginX = 6.0f;
    static constexpr float kMarginY = 2.0f;
    static constexpr float kOutlineWidth = 2.0f;
    static constexpr ColorRGBA8 kOutlineColor{0, 95, 184, 255};
    static constexpr ColorRGBA8 kFillColor{217, 235, 252, 255};

    static MenuHighlight* create();

    bool init() override;

    // Becomes the item's child behind its label, fitted to its content size; leaves any earlier
    // item. The item's colour and opacity stop at this node, so a black or grey item keeps
    // the band's own colours.
    void markItem(Node* item);
    // Leaves the item it marks, if any.
    void unmark();

protected:
    MenuHighlight() = default;

private:
    void fitTo(const Size& content);

    LayerColor* _outline = nullptr;
    LayerColor* _fill = nullptr;
};

}  // namespace engine
