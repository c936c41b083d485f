/*
 * Draws the quads of a texture atlas with a single quad command. The constructor sets up the
 * shader program and its locations, initWithTexture creates the atlas and works out how many cells
 * fit the texture, and draw submits what the atlas holds. Whether the texture has premultiplied
 * alpha decides both the blend function and whether vertexColor scales the colour by opacity; the
 * two have to change together, which updateBlendFunc sees to.
 */
#include "engine/2d/AtlasNode.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/Director.h"
#include "engine/platform/Log.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture.h"

namespace engine {

AtlasNode* AtlasNode::create(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender) {
    auto* node = new AtlasNode();
    if (!node->initWithTexture(texture, itemWidth, itemHeight, itemsToRender)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

AtlasNode::AtlasNode() {
    backend::Program* program =
        backend::ProgramCache::instance()->builtinProgram(backend::ProgramType::PositionTextureColor);
    // Without the built-in program the node keeps no state from here, and draw returns early until
    // one is set.
    if (program != nullptr) {
        auto* state = new backend::ProgramState(program);
        setProgramState(state);
        state->release();
    }
}

AtlasNode::~AtlasNode() {
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
}

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender) {
    if (texture == nullptr) {
        writeLog("AtlasNode::initWithTexture: no texture");
        return false;
    }
    // Refused before anything changes, since both sizes are divisors below.
    if (itemWidth <= 0 || itemHeight <= 0) {
        writeLog("AtlasNode::initWithTexture: a cell of %d x %d holds no pixels", itemWidth, itemHeight);
        return false;
    }
    // The new atlas is fully initialized before the old one is released, so a failure leaves the
    // node as it was.
    auto* atlas = new TextureAtlas();
    if (!atlas->init(texture, std::max(itemsToRender, 0))) {
        atlas->release();
        return false;
    }
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
    _textureAtlas = atlas;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _plainColor = ColorRGB8(255, 255, 255);
    _opacityModifyRGB = true;
    _blendFunc = BlendFunc::AlphaPremultiplied;
    // Needs the new atlas in place, because texture() reads it. It replaces the blend defaults set
    // just above with what the texture calls for.
    updateBlendFunc();
    const Size cells = _ignoreContentScaleFactor ? texture->contentSizeInPixels() : texture->contentSize();
    _quadsToDraw = std::max(itemsToRender, 0);
    // Truncation leaves out a partial cell: a height of 100 with items of 32 gives 3.
    _itemsPerColumn = static_cast<int>(cells.height / static_cast<float>(itemHeight));
    _itemsPerRow = static_cast<int>(cells.width / static_cast<float>(itemWidth));
    if (backend::ProgramState* state = programState()) {
        state->setTexture(_textureLocation, 0, texture->backendTexture());
    }
    return true;
}

Texture2D* AtlasNode::texture() const {
    return _textureAtlas != nullptr ? _textureAtlas->texture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    if (_textureAtlas == nullptr) {
        writeLog("AtlasNode::setTexture: the node has no atlas yet; initWithTexture first");
        return;
    }
    _textureAtlas->setTexture(texture);
    // The new texture may differ from the old one in premultiplication.
    updateBlendFunc();
}

// A missing texture counts as not premultiplied.
void AtlasNode::updateBlendFunc() {
    const Texture2D* current = texture();
    if (current != nullptr && current->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::AlphaPremultiplied;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::AlphaNonPremultiplied;
        setOpacityModifyRGB(false);
    }
}

const ColorRGB8& AtlasNode::color() const { return _opacityModifyRGB ? _plainColor : Node::color(); }

// The node keeps the colour as given; only the vertices are premultiplied, in vertexColor, so
// that opacity darkens the colour once however often colour and opacity are set.
void AtlasNode::setColor(const ColorRGB8& color) {
    _plainColor = color;
    Node::setColor(color);
}

void AtlasNode::setOpacityModifyRGB(bool modify) {
    _opacityModifyRGB = modify;
    // vertexColor gives another result once the flag changes, so the colours have to be applied
    // again.
    updateColor();
}

// Starts from the displayed colour and opacity, not the plain ones. Red 200 at opacity 128 becomes
// 200 * 128 / 255 = 100, rounded down, while alpha stays 128. The product is formed in unsigned,
// as it can reach 65025.
ColorRGBA8 AtlasNode::vertexColor() const {
    ColorRGBA8 result(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        const unsigned opacity = _displayedOpacity;
        result.r = static_cast<std::uint8_t>(result.r * opacity / 255u);
        result.g = static_cast<std::uint8_t>(result.g * opacity / 255u);
        result.b = static_cast<std::uint8_t>(result.b * opacity / 255u);
    }
    return result;
}

void AtlasNode::setProgramState(backend::ProgramState* state) {
    Node::setProgramState(state);
    // The command's pipeline must name the same state as the node, because draw sets the texture
    // and matrix on the node's state.
    _quadCommand.pipelineDescriptor().programState = state;
    // With a null state the old locations remain but go unused: draw and initWithTexture both test
    // the state first.
    if (state == nullptr) {
        return;
    }
    _textureLocation = state->uniformLocation(backend::BuiltinUniform::Texture);
    _mvpLocation = state->uniformLocation(backend::BuiltinUniform::MvpMatrix);
    setVertexLayout();
}

// Requires a non-null program state. Offsets and stride come from PosColorTexVertex, so the layout
// follows the struct when it changes. The colour is normalized, which makes a byte of 255 read as
// 1.0 in the shader.
void AtlasNode::setVertexLayout() {
    backend::ProgramState* state = programState();
    backend::VertexLayout* layout = state->vertexLayout();
    layout->setAttribute("a_position", state->attributeLocation(backend::BuiltinAttribute::Position),
                         backend::VertexFormat::Float3, offsetof(PosColorTexVertex, position), false);
    layout->setAttribute("a_color", state->attributeLocation(backend::BuiltinAttribute::Color),
                         backend::VertexFormat::UByte4, offsetof(PosColorTexVertex, color), true);
    layout->setAttribute("a_texCoord", state->attributeLocation(backend::BuiltinAttribute::TexCoord),
                         backend::VertexFormat::Float2, offsetof(PosColorTexVertex, texCoord), false);
    layout->setLayout(sizeof(PosColorTexVertex));
}

void AtlasNode::draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags) {
    backend::ProgramState* state = programState();
    Texture2D* current = texture();
    // A node without an atlas has a null texture, so that test has to come before the atlas is
    // dereferenced.
    if (renderer == nullptr || state == nullptr || current == nullptr || _textureAtlas->totalQuads() == 0) {
        return;
    }
    // Quads past those in use hold nothing worth drawing, or nothing at all past the capacity.
    const int quads = std::min(_quadsToDraw, _textureAtlas->totalQuads());
    if (quads <= 0) {
        return;
    }
    // Bound on every draw because setTexture changes the atlas but not the program state.
    state->setTexture(_textureLocation, 0, current->backendTexture());
    const Matrix4& projection = director()->topMatrix(MatrixStackKind::Projection);
    state->setUniform(_mvpLocation, projection.m, sizeof projection.m);
    if (_quadCommand.init(globalZOrder(), current->backendTexture(), current->hasAlphaTexture(), _blendFunc,
                          _textureAtlas->vertices(), quads, transform, flags)) {
        // The renderer gets the address of the node's own command, which each draw refills, so no
        // command is allocated per frame.
        renderer->addCommand(&_quadCommand);
    }
}

}  // namespace engine
