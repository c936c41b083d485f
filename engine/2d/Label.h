// A node that shows a string. Every label here is a system-font label: the platform's font
// engine rasterizes the whole text into one texture, shown through a private sprite that is
// rebuilt lazily, on the next visit or size query after a change.
#pragma once

#include <string>

#include "engine/2d/BlendProtocol.h"
#include "engine/2d/Node.h"
#include "engine/platform/SystemFontDefinition.h"

namespace engine {

class Sprite;

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& string() const = 0;
};

enum class LabelKind { Ttf = 0, BitmapFont = 1, CharMap = 2, SystemFont = 3 };

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    static Label* create();
    static Label* createSystemFontLabel(const std::string& text, const std::string& fontName, float fontSize,
                                        const Size& dimensions = Size::ZERO,
                                        HorizontalAlignment horizontal = HorizontalAlignment::Left,
                                        VerticalAlignment vertical = VerticalAlignment::Top);
    ~Label() override;

    std::string description() const override;

    // A text that is not valid UTF-8 keeps the decoded text it had; the rasterizer draws the
    // bytes it cannot decode as U+FFFD.
    void setString(const std::string& text) override;
    const std::string& string() const override { return _utf8Text; }
    const std::u32string& utf32Text() const { return _utf32Text; }

    void setSystemFontName(const std::string& name);
    const std::string& systemFontName() const { return _systemFontName; }
    void setSystemFontSize(float size);
    float systemFontSize() const { return _systemFontSize; }
    void requestSystemFontRefresh() { _systemFontDirty = true; }

    // 0 means as large as the text.
    void setDimensions(float width, float height);
    Size dimensions() const { return Size(_labelWidth, _labelHeight); }
    void setOverflow(LabelOverflow overflow) { _overflow = overflow; }
    LabelOverflow overflow() const { return _overflow; }
    void setTextColor(const ColorRGBA8& color);
    const ColorRGBA8& textColor() const { return _textColor; }
    LabelKind kind() const { return _kind; }

    SystemFontDefinition fontDefinition() const;

    // Rasterizes first when the text or font changed, so a new label knows its size at once.
    const Size& contentSize() const override;
    Rect boundingBox() const override;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& blendFunc() const override { return _blendFunc; }
    void setOpacityModifyRGB(bool modify) override { _opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    void setGlobalZOrder(float z) override;
    void setCameraMask(std::uint16_t mask, bool applyToChildren = true) override;
    void updateDisplayedColor(const ColorRGB8& parentColor) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

    void visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags) override;

    // Null until the text has been rasterized, and whenever it could not be.
    Sprite* textSprite() const { return _textSprite; }

protected:
    Label(HorizontalAlignment horizontal, VerticalAlignment vertical);

private:
    // Also true when the content scale has changed since the text was rasterized: its texture
    // would otherwise show at the old pixel density and the new scale's size in points.
    bool needsUpdate() const;
    void updateContent();
    void releaseSprites();

    LabelKind _kind = LabelKind::SystemFont;
    bool _contentDirty = false;
    float _rasterizedContentScale = 1.0f;
    std::string _utf8Text;
    std::u32string _utf32Text;
    bool _systemFontDirty = false;
    std::string _systemFontName = "Helvetica";
    float _systemFontSize = 12.0f;
    float _restingFontSize = 0.0f;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    HorizontalAlignment _horizontalAlignment;
    VerticalAlignment _verticalAlignment;
    ColorRGBA8 _textColor = ColorRGBA8::WHITE;
    bool _enableWrap = true;
    LabelOverflow _overflow = LabelOverflow::None;
    BlendFunc _blendFunc = BlendFunc::AlphaPremultiplied;
    bool _blendFuncDirty = false;
    bool _opacityModifyRGB = false;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowSprite = nullptr;
};

}  // namespace engine
