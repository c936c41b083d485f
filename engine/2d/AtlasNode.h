// A node that draws a texture atlas (an array of quads over one texture whose cells all have
// one size) with one quad command; subclasses fill the quads in updateAtlasValues.
#pragma once

#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    // Null, with a log line, when the texture is missing or a cell is empty.
    static AtlasNode* create(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);
    ~AtlasNode() override;

    virtual bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);
    // Fills the atlas's quads from the node's state; empty here.
    virtual void updateAtlasValues() {}

    Texture2D* texture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& blendFunc() const override { return _blendFunc; }

    // Takes effect on the cell grid only when set before initWithTexture.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return _ignoreContentScaleFactor; }

    // The colour as set; the vertices carry it premultiplied by opacity when the texture is
    // (opacity changes reach the vertices through updateColor).
    const ColorRGB8& color() const override;
    void setColor(const ColorRGB8& color) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    void setProgramState(backend::ProgramState* programState) override;
    void draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags) override;

    TextureAtlas* textureAtlas() const { return _textureAtlas; }
    int quadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(int count) { _quadsToDraw = count; }
    int itemsPerRow() const { return _itemsPerRow; }
    int itemsPerColumn() const { return _itemsPerColumn; }
    int itemWidth() const { return _itemWidth; }
    int itemHeight() const { return _itemHeight; }

protected:
    AtlasNode();
    // The displayed colour and opacity as the vertices carry them.
    ColorRGBA8 vertexColor() const;

private:
    void updateBlendFunc();
    void setVertexLayout();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    ColorRGB8 _plainColor{0, 0, 0};
    TextureAtlas* _textureAtlas = nullptr;
    bool _opacityModifyRGB = false;
    BlendFunc _blendFunc{backend::BlendFactor::Zero, backend::BlendFactor::Zero};
    int _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
    backend::UniformLocation _textureLocation;
    backend::UniformLocation _mvpLocation;
};

}  // namespace engine
