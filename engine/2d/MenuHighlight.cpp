/*
 * Draws a band from two colour layers, a larger one for the outline and a smaller one on top for
 * the fill. One marker moves from item to item: markItem reparents it when needed and then refits
 * both layers.
 */
#include "engine/2d/MenuHighlight.h"

#include "engine/2d/Layer.h"

namespace engine {

namespace {

// Below the label, which an item adds at z-order 0, so the band is drawn first, behind it.
constexpr int kBehindTheLabel = -1;

}  // namespace

MenuHighlight* MenuHighlight::create() {
    auto* highlight = new MenuHighlight();
    if (!highlight->init()) {
        delete highlight;
        return nullptr;
    }
    highlight->autorelease();
    return highlight;
}

bool MenuHighlight::init() {
    if (!Node::init()) return false;
    _outline = LayerColor::create(kOutlineColor, 0.0f, 0.0f);
    _fill = LayerColor::create(kFillColor, 0.0f, 0.0f);
    if (_outline == nullptr || _fill == nullptr) return false;
    for (LayerColor* layer : {_outline, _fill}) {
        // Layers ignore their anchor by default; using a lower-left anchor makes the positions in
        // fitTo mean that corner.
        layer->setIgnoresAnchorPoint(false);
        layer->setAnchorPoint(Vector2D(0.0f, 0.0f));
        addChild(layer);
    }
    return true;
}

void MenuHighlight::markItem(Node* item) {
    if (item == nullptr) {
        unmark();
        return;
    }
    if (parent() != item) {
        // unmark may drop the only reference, so this one carries the marker over to its new
        // parent.
        retain();
        unmark();
        item->addChild(this, kBehindTheLabel);
        release();
    }
    fitTo(item->contentSize());
}

void MenuHighlight::unmark() {
    if (parent() != nullptr) removeFromParent(false);
}

// Content of 100 by 40 gives an outline of 112 by 44 at (-6, -2) and a fill of 108 by 40 inset by
// 2 on each side.
void MenuHighlight::fitTo(const Size& content) {
    const Size outer(content.width + 2.0f * kMarginX, content.height + 2.0f * kMarginY);
    setPosition(-kMarginX, -kMarginY);
    setContentSize(outer);
    _outline->setContentSize(outer);
    _outline->setPosition(0.0f, 0.0f);
    _fill->setContentSize(Size(outer.width - 2.0f * kOutlineWidth, outer.height - 2.0f * kOutlineWidth));
    _fill->setPosition(kOutlineWidth, kOutlineWidth);
}

}  // namespace engine
