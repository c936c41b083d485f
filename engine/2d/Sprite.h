// A node that shows a rectangle of a texture: one textured quad in node space, rebuilt only
// when its texture rectangle, size or colour change, submitted as one triangles command per
// visit so that sprites sharing texture, program and blending batch into one draw.
#pragma once

#include <array>
#include <string>

#include "engine/2d/BlendProtocol.h"
#include "engine/2d/Node.h"
#include "engine/renderer/DrawTypes.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* texture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

class Sprite : public Node, public TextureProtocol {
public:
    // The corners in the order the quad keeps them.
    enum Corner : std::size_t { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3 };

    // Shows the shared 2 x 2 white texture.
    static Sprite* create();
    // Shows the whole texture; without one, the shared white texture.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Through the texture cache.
    static Sprite* create(const std::string& fileName);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithFile(const std::string& fileName);

    std::string description() const override;

    // Null shows the shared 2 x 2 white texture.
    void setTexture(Texture2D* texture) override;
    virtual void setTexture(const std::string& fileName);
    Texture2D* texture() const override { return _texture; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& blendFunc() const override { return _blendFunc; }

    // In points, in the texture's top-down coordinates; a rotated rectangle lies turned by 90
    // degrees in the texture. A rectangle reaching outside the texture is clipped to it with a
    // log line.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& textureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    // Mirrors the texture across the vertical (X) or horizontal (Y) axis.
    void setFlippedX(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return _flippedY; }

    void setContentSize(const Size& size) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    // The sprite draws with the state every sprite of its texture and built-in program shares
    // until it is given one (setProgramState) or asked for one (programState): the state
    // handed out is the sprite's own, a copy made on that first request, whose uniforms the
    // caller may set for this sprite alone. A sprite with a state of its own is not batched
    // with its neighbours.
    void setProgramState(backend::ProgramState* programState) override;
    backend::ProgramState* programState() const override;
    bool ownsProgramState() const { return _ownsProgramState; }
    void draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags) override;

    const std::array<PosColorTexVertex, 4>& quad() const { return _quad; }
    const Vector2D& stretchFactor() const { return _stretchFactor; }
    bool isInsideBounds() const { return _insideBounds; }

    // The key of the shared white texture in the texture cache.
    static constexpr const char* kWhiteTextureKey = "/engine_2x2_white_image";

protected:
    Sprite();
    void updateColor() override;

private:
    static Texture2D* whiteTexture();
    Rect clippedToTexture(const Rect& rect, bool rotated) const;
    void chooseProgramState();
    backend::ProgramState* ownProgramState();
    void installProgramState(backend::ProgramState* state, bool owned);
    void setVertexLayout();
    void updateBlendFunc();
    void updateProgramStateTexture();
    void setMVPMatrixUniform();
    void updateStretch();
    void rebuildGeometry();
    void fillTextureCoords(const Rect& rect);
    void fillVertexPositions(const Rect& vertexRect);
    void applyFlips();
    void updateWorldQuad(const Matrix4& transform);

    // The hot part: what the draw and the renderer read in every frame. The command starts a
    // cache line of its own; its 2D batch data and the quad in the renderer's space follow it.
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::AlphaPremultiplied;
    std::uint32_t _worldQuadVersion = 0;
    bool _worldQuadStale = true;
    bool _insideBounds = true;
    bool _ownsProgramState = false;
    bool _mvpUsable = false;
    TrianglesCommand _trianglesCommand;
    // The quad through the last model-view matrix, which 2D draws hand to the renderer.
    std::array<PosColorTexVertex, 4> _worldQuad{};

    // The cold part.
    TriangleList _triangles;
    TriangleList _worldTriangles;
    backend::UniformLocation _mvpLocation;
    backend::UniformLocation _textureLocation;
    backend::UniformLocation _alphaTextureLocation;
    Rect _rect;
    bool _rectRotated = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _opacityModifyRGB = false;
    Vector2D _stretchFactor{1.0f, 1.0f};
    Size _untrimmedSize;
    Vector2D _drawOffset;
    Vector2D _frameOffset;
    std::array<PosColorTexVertex, 4> _quad{};
    std::string _fileName;
};

}  // namespace engine
