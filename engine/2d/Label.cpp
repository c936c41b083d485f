/*
 * Shows a string by rasterizing it into a texture and drawing that through a sprite the label
 * owns. Setters that affect the raster only raise dirty flags; contentSize and visit check them
 * through needsUpdate and call updateContent, which replaces the sprite. The sprite is not a child
 * of the label, so colour, opacity, z order, camera mask and blend function are forwarded to it by
 * hand, and draw visits it explicitly.
 */
#include "engine/2d/Label.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Utf8.h"
#include "engine/platform/Log.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

Label* Label::create() {
    auto* label = new Label(HorizontalAlignment::Left, VerticalAlignment::Top);
    label->autorelease();
    return label;
}

Label* Label::createSystemFontLabel(const std::string& text, const std::string& fontName, float fontSize,
                                    const Size& dimensions, HorizontalAlignment horizontal,
                                    VerticalAlignment vertical) {
    auto* label = new Label(horizontal, vertical);
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

Label::Label(HorizontalAlignment horizontal, VerticalAlignment vertical)
    : _horizontalAlignment(horizontal), _verticalAlignment(vertical) {
    setAnchorPoint(Vector2D(0.5f, 0.5f));
    setColor(ColorRGB8::WHITE);
}

Label::~Label() { releaseSprites(); }

std::string Label::description() const {
    return "<Label | Tag = " + std::to_string(tag()) + ", Label = >" + _utf8Text;
}

void Label::setString(const std::string& text) {
    if (text == _utf8Text) return;
    _utf8Text = text;
    _contentDirty = true;
    // Only the decoded copy depends on this succeeding; the rasterizer is given _utf8Text.
    if (std::optional<std::u32string> decoded = decodeUtf8Strict(text)) _utf32Text = std::move(*decoded);
}

void Label::setSystemFontName(const std::string& name) {
    if (name == _systemFontName) return;
    _systemFontName = name;
    _kind = LabelKind::SystemFont;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float size) {
    if (size == _systemFontSize) return;
    _systemFontSize = size;
    _restingFontSize = size;
    _kind = LabelKind::SystemFont;
    _systemFontDirty = true;
}

void Label::setDimensions(float width, float height) {
    // With ResizeHeight the height follows the text, so a requested one is replaced by 0 before
    // the comparison.
    if (_overflow == LabelOverflow::ResizeHeight) height = 0.0f;
    if (width == _labelWidth && height == _labelHeight) return;
    _labelWidth = width;
    _labelHeight = height;
    _contentDirty = true;
    if (_overflow == LabelOverflow::Shrink && _restingFontSize > 0.0f) setSystemFontSize(_restingFontSize);
}

// The text colour is part of the font definition and so ends up in the texture's pixels, which is
// why a change needs a new raster. The node's own colour is applied to the sprite instead and
// needs none.
void Label::setTextColor(const ColorRGBA8& color) {
    if (_kind == LabelKind::SystemFont && !(color == _textColor)) _contentDirty = true;
    _textColor = color;
}

SystemFontDefinition Label::fontDefinition() const {
    SystemFontDefinition def;
    def.fontName = _systemFontName;
    // The fraction is cut off: a size of 12.7 is rasterized as 12, though systemFontSize() still
    // returns 12.7.
    def.fontSize = static_cast<std::int32_t>(_systemFontSize);
    def.horizontalAlignment = _horizontalAlignment;
    def.verticalAlignment = _verticalAlignment;
    def.dimensions = Size(_labelWidth, _labelHeight);
    def.fillColor = ColorRGB8(_textColor.r, _textColor.g, _textColor.b);
    def.fontAlpha = _textColor.a;
    def.enableWrap = _enableWrap;
    def.overflow = _overflow;
    return def;
}

const Size& Label::contentSize() const {
    // The size is the rasterized text's, so asking for it is what builds the texture.
    if (needsUpdate()) const_cast<Label*>(this)->updateContent();
    return Node::contentSize();
}

Rect Label::boundingBox() const {
    // Called for its side effect, so that the box is computed from the current text's size.
    contentSize();
    return Node::boundingBox();
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // Never reset: it records that a blend function was chosen explicitly, and updateContent then
    // applies it to each new sprite. Until then a sprite keeps the one it was created with.
    _blendFuncDirty = true;
    if (_textSprite != nullptr) _textSprite->setBlendFunc(blendFunc);
    if (_shadowSprite != nullptr) _shadowSprite->setBlendFunc(blendFunc);
}

void Label::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    if (_textSprite != nullptr) _textSprite->setGlobalZOrder(z);
    if (_shadowSprite != nullptr) _shadowSprite->setGlobalZOrder(z);
}

void Label::setCameraMask(std::uint16_t mask, bool applyToChildren) {
    Node::setCameraMask(mask, applyToChildren);
    if (_textSprite != nullptr) _textSprite->setCameraMask(mask, applyToChildren);
    if (_shadowSprite != nullptr) _shadowSprite->setCameraMask(mask, applyToChildren);
}

// Node's version runs first because it computes the displayedColor() that the sprite receives as
// its parent colour. updateDisplayedOpacity depends on the same order.
void Label::updateDisplayedColor(const ColorRGB8& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (_textSprite != nullptr) _textSprite->updateDisplayedColor(displayedColor());
    if (_shadowSprite != nullptr) _shadowSprite->updateDisplayedColor(displayedColor());
}

void Label::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite != nullptr) _textSprite->updateDisplayedOpacity(displayedOpacity());
    if (_shadowSprite != nullptr) _shadowSprite->updateDisplayedOpacity(displayedOpacity());
}

// Clearing the pointers lets this run again, from updateContent or the destructor, without
// releasing a sprite twice.
void Label::releaseSprites() {
    if (_textSprite != nullptr) _textSprite->release();
    if (_shadowSprite != nullptr) _shadowSprite->release();
    _textSprite = nullptr;
    _shadowSprite = nullptr;
}

// The scale is compared only while a sprite exists; with empty or failed text there is no raster
// to go stale.
bool Label::needsUpdate() const {
    return _systemFontDirty || _contentDirty ||
           (_textSprite != nullptr && _rasterizedContentScale != Texture2D::contentScaleFactor());
}

void Label::updateContent() {
    // Flags and scale are settled before the work, so a size query made during the rebuild does
    // not start another, and a failed rasterization is not repeated on every visit but waits for
    // the next change.
    _systemFontDirty = false;
    _contentDirty = false;
    _rasterizedContentScale = Texture2D::contentScaleFactor();
    releaseSprites();
    _kind = LabelKind::SystemFont;
    if (_utf8Text.empty()) {
        Node::setContentSize(Size::ZERO);
        writeLog("Label::updateContent: the text is empty, nothing to draw");
        return;
    }
    auto* texture = new Texture2D();
    // A failed rasterization has logged its cause; the label then shows nothing and takes
    // no room.
    Sprite* sprite =
        texture->initWithText(_utf8Text, fontDefinition()) ? Sprite::createWithTexture(texture) : nullptr;
    // Gives up the reference from new; the label keeps no pointer to the texture, and on failure
    // nothing else here needs it.
    texture->release();
    if (sprite == nullptr) {
        Node::setContentSize(Size::ZERO);
        return;
    }
    _textSprite = sprite;
    // This reference is the label's own and is given back in releaseSprites.
    _textSprite->retain();
    _textSprite->setCameraMask(cameraMask(), true);
    _textSprite->setGlobalZOrder(globalZOrder());
    // With its anchor at the lower left, the sprite covers exactly the label's content rectangle
    // when drawn with the label's transform.
    _textSprite->setAnchorPoint(Vector2D(0.0f, 0.0f));
    Node::setContentSize(_textSprite->contentSize());
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    // A new sprite has missed all earlier colour and opacity updates, so the current values are
    // handed over here.
    _textSprite->updateDisplayedColor(displayedColor());
    _textSprite->updateDisplayedOpacity(displayedOpacity());
}

void Label::visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags) {
    // Returning before the update leaves the flags raised; an old sprite stays allocated but
    // undrawn until a size query or a later visit rebuilds.
    if (!isVisible() || (_utf8Text.empty() && childrenCount() == 0)) return;
    // Comes before Node::visit because rebuilding can change the content size.
    if (needsUpdate()) updateContent();
    Node::visit(renderer, parentTransform, parentFlags);
}

void Label::draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags) {
    if (_shadowSprite != nullptr) _shadowSprite->visit(renderer, transform, flags);
    if (_textSprite != nullptr) _textSprite->visit(renderer, transform, flags);
}

}  // namespace engine
