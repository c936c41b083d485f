/*
 * Draws a textured rectangle as two triangles. Texture, rectangle, content size and flips are
 * turned into four local vertices in _quad; changes to these or to the colour mark _worldQuad, the
 * copy transformed for the renderer, as stale. A draw refreshes the projection uniform, checks
 * visibility, transforms the quad if needed and queues the sprite's one command. Sprites start on
 * a program state shared per texture and program, which lets them batch; asking for the state
 * gives a sprite its own copy. The texture must be set before the rectangle, because clipping and
 * texture coordinates read its size.
 */
#include "engine/2d/Sprite.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/image/Image.h"
#include "engine/platform/Log.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SharedProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

namespace {

constexpr std::size_t kCacheLineBytes = 64;

// Asks for every cache line the bytes touch, without waiting for any.
void prefetchBytes(const void* start, std::size_t size) {
    const auto* bytes = static_cast<const char*>(start);
    for (std::size_t offset = 0; offset < size; offset += kCacheLineBytes) {
        __builtin_prefetch(bytes + offset);
    }
    // The start need not sit on a line boundary, so the loop can miss the last line: 72 bytes from
    // offset 60 are probed at 60 and 124, while the final byte, at 131, lies one line further. The
    // size must not be 0.
    __builtin_prefetch(bytes + size - 1);
}

// Entry 0 of the location belongs to the vertex stage and entry 1 to the fragment stage, and a
// negative value means there is none. A uniform used by both stages needs both.
bool isUsable(const backend::UniformLocation& uniform) {
    const auto& location = uniform.location;
    switch (uniform.shaderStage) {
        case backend::ShaderStage::Vertex:
            return location[0] >= 0;
        case backend::ShaderStage::Fragment:
            return location[1] >= 0;
        case backend::ShaderStage::VertexAndFragment:
            return location[0] >= 0 && location[1] >= 0;
    }
    return false;
}

// Two triangles over the quad's top-left, bottom-left, top-right, bottom-right corners.
std::uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};

// A quotient that is not greater than 0 (0 / 0 included) counts as 0; so does one whose
// denominator is 0, where a finite factor is the only usable answer.
float positiveQuotient(float numerator, float denominator) {
    if (denominator == 0.0f) {
        return 0.0f;
    }
    const float q = numerator / denominator;
    return q > 0.0f ? q : 0.0f;
}

template <typename T>
T* finishCreate(T* sprite, bool initialised) {
    // The sprite is not autoreleased yet, so one that failed to initialise is deleted directly and
    // the caller gets null.
    if (!initialised) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->init());
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::create(const std::string& fileName) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithFile(fileName));
}

Sprite::Sprite() {
    // The two triangle lists point into this object, one at the local quad and one at the
    // transformed quad, and share the index table. A memberwise copy of a sprite would still point
    // at the old object's vertices.
    _triangles.vertices = _quad.data();
    _triangles.indices = quadIndices;
    _triangles.vertexCount = 4;
    _triangles.indexCount = 6;
    _worldTriangles = _triangles;
    _worldTriangles.vertices = _worldQuad.data();
}

Sprite::~Sprite() {
    if (_texture != nullptr) {
        _texture->release();
    }
}

// The null texture is replaced by the white one in setTexture; the empty rectangle leaves the
// sprite without an area until a rectangle is set.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithTexture(Texture2D* texture) {
    const Rect rect = texture != nullptr ? Rect(Vector2D(), texture->contentSize()) : Rect();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vector2D(0.5f, 0.5f));
    _drawOffset = Vector2D();
    _quad = {};
    for (PosColorTexVertex& vertex : _quad) {
        vertex.color = ColorRGBA8::WHITE;
    }
    _worldQuadStale = true;
    setTexture(texture);
    // Null was already replaced by the white texture, so this fails only when that one cannot be
    // had either.
    if (_texture == nullptr) {
        return false;
    }
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
    if (fileName.empty()) {
        return false;
    }
    _fileName = fileName;
    TextureCache* cache = director()->textureCache();
    // A file that cannot be loaded fails the creation here, whereas setTexture(fileName) falls
    // back to the white texture.
    Texture2D* texture = cache != nullptr ? cache->addImage(fileName) : nullptr;
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, Rect(Vector2D(), texture->contentSize()));
}

std::string Sprite::description() const {
    char text[128];
    std::snprintf(text, sizeof text, "<Sprite | Tag = %d, TextureID = %p>", tag(),
                  static_cast<void*>(_texture != nullptr ? _texture->backendTexture() : nullptr));
    return text;
}

Texture2D* Sprite::whiteTexture() {
    TextureCache* cache = Director::instance()->textureCache();
    if (cache == nullptr) {
        return nullptr;
    }
    if (Texture2D* texture = cache->textureForKey(kWhiteTextureKey)) {
        return texture;
    }
    static const unsigned char kWhitePixels[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithRawData(kWhitePixels, sizeof kWhitePixels, 2, 2, 8, false)) {
        texture = cache->addImage(image, kWhiteTextureKey);
    }
    image->release();
    return texture;
}

// Leaves the rectangle and texture coordinates alone, so a texture of another size needs a
// setTextureRect call afterwards, as the file-name form makes. The new texture is retained before
// the old one is released.
void Sprite::setTexture(Texture2D* texture) {
    if (texture == nullptr) {
        texture = whiteTexture();
    }
    if (texture != _texture) {
        if (texture != nullptr) {
            texture->retain();
        }
        if (_texture != nullptr) {
            _texture->release();
        }
        _texture = texture;
    }
    // Done for an unchanged pointer too, as the texture's alpha mode or alpha texture may differ
    // from last time.
    updateBlendFunc();
    chooseProgramState();
}

// A state the sprite was given or asked for keeps its uniforms while the program fits and
// only follows the texture; otherwise the sprite draws with the state every sprite of its
// texture and program shares.
void Sprite::chooseProgramState() {
    const backend::ProgramType type = _texture != nullptr && _texture->hasAlphaTexture()
                                          ? backend::ProgramType::SeparateAlphaTexture
                                          : backend::ProgramType::PositionTextureColor;
    // The sprite's own state stays only if its program matches the texture's kind. In that case,
    // or when the cache has no such program, the current state just receives the new texture.
    const bool ownFits =
        _ownsProgramState && _programState != nullptr && _programState->program()->programType() == type;
    backend::Program* program = ownFits ? nullptr : backend::ProgramCache::instance()->builtinProgram(type);
    if (program == nullptr) {
        updateProgramStateTexture();
        return;
    }
    backend::TextureBackend* texture = _texture != nullptr ? _texture->backendTexture() : nullptr;
    Texture2D* alpha = _texture != nullptr ? _texture->alphaTexture() : nullptr;
    SharedProgramState* shared =
        SharedProgramState::acquire(program, texture, alpha != nullptr ? alpha->backendTexture() : nullptr);
    installProgramState(shared, false);
    shared->release();
}

void Sprite::setTexture(const std::string& fileName) {
    TextureCache* cache = director()->textureCache();
    setTexture(cache != nullptr ? cache->addImage(fileName) : nullptr);
    _frameOffset = Vector2D();
    setTextureRect(_texture != nullptr ? Rect(Vector2D(), _texture->contentSize()) : Rect());
}

void Sprite::setProgramState(backend::ProgramState* state) { installProgramState(state, true); }

backend::ProgramState* Sprite::programState() const {
    // Logically const: the sprite draws the same until the caller writes to its copy.
    return const_cast<Sprite*>(this)->ownProgramState();
}

// Copies on first request, so the shared state and the other sprites drawing with it stay
// untouched. The copy also ends batching for this sprite, which makes programState() costly even
// for a caller that only reads.
backend::ProgramState* Sprite::ownProgramState() {
    if (_programState == nullptr || _ownsProgramState) {
        return _programState;
    }
    backend::ProgramState* own = _programState->clone();
    installProgramState(own, true);
    own->release();
    return _programState;
}

// A state of the sprite's own is drawn alone: batched, the last command's state would draw
// the whole batch and its uniforms would reach the other sprites or be lost.
void Sprite::installProgramState(backend::ProgramState* state, bool owned) {
    // This comes first because setVertexLayout and updateProgramStateTexture work on
    // _programState. The uniform locations are looked up next, before anything is written through
    // them, as they belong to the new state.
    Node::setProgramState(state);
    _ownsProgramState = owned;
    _trianglesCommand.pipelineDescriptor().programState = state;
    _trianglesCommand.setSkipBatching(owned);
    _trianglesCommand.forgetMaterial();
    if (state == nullptr) {
        return;
    }
    _mvpLocation = state->uniformLocation(backend::BuiltinUniform::MvpMatrix);
    _textureLocation = state->uniformLocation(backend::BuiltinUniform::Texture);
    _alphaTextureLocation = state->uniformLocation(backend::BuiltinUniform::Texture1);
    _mvpUsable = isUsable(_mvpLocation);
    setVertexLayout();
    updateProgramStateTexture();
    setMVPMatrixUniform();
}

void Sprite::setVertexLayout() {
    backend::ProgramState* state = _programState;
    backend::VertexLayout* layout = state->vertexLayout();
    // Formats and offsets must follow PosColorTexVertex. Only the colour is normalised, so a byte
    // of 255 reaches the shader as 1.0.
    layout->setAttribute("a_position", state->attributeLocation(backend::BuiltinAttribute::Position),
                         backend::VertexFormat::Float3, offsetof(PosColorTexVertex, position), false);
    layout->setAttribute("a_texCoord", state->attributeLocation(backend::BuiltinAttribute::TexCoord),
                         backend::VertexFormat::Float2, offsetof(PosColorTexVertex, texCoord), false);
    layout->setAttribute("a_color", state->attributeLocation(backend::BuiltinAttribute::Color),
                         backend::VertexFormat::UByte4, offsetof(PosColorTexVertex, color), true);
    layout->setLayout(sizeof(PosColorTexVertex));
}

void Sprite::updateProgramStateTexture() {
    backend::ProgramState* state = _programState;
    if (state == nullptr || _texture == nullptr || _texture->backendTexture() == nullptr) {
        return;
    }
    // The main texture goes into slot 0 and a separate alpha texture into slot 1; without an alpha
    // texture slot 1 is not written.
    state->setTexture(_textureLocation, 0, _texture->backendTexture());
    Texture2D* alpha = _texture->alphaTexture();
    if (alpha != nullptr && alpha->backendTexture() != nullptr) {
        state->setTexture(_alphaTextureLocation, 1, alpha->backendTexture());
    }
}

// Every sprite sharing a state writes the same projection, so the shared state is written
// once per projection change; a state of the sprite's own is written at every draw, as a
// hand-written matrix there is meant to be replaced.
void Sprite::setMVPMatrixUniform() {
    // The command's copy of the state pointer lies in the part of the sprite a draw reads
    // anyway.
    backend::ProgramState* state = _trianglesCommand.pipelineDescriptor().programState;
    if (state == nullptr || !_mvpUsable) {
        return;
    }
    const Director* current = director();
    if (!_ownsProgramState) {
        // The cast holds because chooseProgramState is the one caller that installs a state as not
        // owned, and it passes a SharedProgramState.
        auto* shared = static_cast<SharedProgramState*>(state);
        const std::uint64_t generation = current->projectionGeneration();
        if (shared->projectionGeneration() == generation) {
            return;
        }
        shared->setProjectionGeneration(generation);
    }
    // For the 2D path the projection alone is enough, since updateWorldQuad has already applied
    // the model-view matrix to the vertices.
    const Matrix4& projection = current->topMatrix(MatrixStackKind::Projection);
    state->setUniform(_mvpLocation, projection.m, sizeof projection.m);
}

void Sprite::updateBlendFunc() {
    // Replaces any blend function set before. Premultiplied alpha needs the colour to shrink along
    // with the opacity, which setOpacityModifyRGB turns on in updateColor.
    if (_texture != nullptr && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::AlphaPremultiplied;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::AlphaNonPremultiplied;
        setOpacityModifyRGB(false);
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (modify == _opacityModifyRGB) {
        return;
    }
    _opacityModifyRGB = modify;
    updateColor();
}

Rect Sprite::clippedToTexture(const Rect& rect, bool rotated) const {
    if (_texture == nullptr) {
        return rect;
    }
    const Size bounds = _texture->contentSize();
    // A rotated rectangle covers its height along the texture's x axis.
    const float spanX = rotated ? rect.size.height : rect.size.width;
    const float spanY = rotated ? rect.size.width : rect.size.height;
    // Near and far edges are clamped separately, so an overhang on the left is cut off: x = -10
    // with width 40 becomes x = 0 with width 30. On a 100 x 100 texture a rotated (80, 10, 40, 30)
    // spans 30 along x and 40 along y; x ends at 100 instead of 110, which gives (80, 10, 40, 20).
    const float left = std::clamp(rect.origin.x, 0.0f, bounds.width);
    const float top = std::clamp(rect.origin.y, 0.0f, bounds.height);
    const float right = std::clamp(rect.origin.x + std::max(spanX, 0.0f), left, bounds.width);
    const float bottom = std::clamp(rect.origin.y + std::max(spanY, 0.0f), top, bounds.height);
    const Rect clipped =
        rotated ? Rect(left, top, bottom - top, right - left) : Rect(left, top, right - left, bottom - top);
    if (!(clipped == rect)) {
        writeLog(
            "Sprite::setTextureRect: (%g, %g, %g, %g) reaches outside the %g x %g texture; clipped to "
            "(%g, %g, %g, %g)",
            rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, bounds.width, bounds.height,
            clipped.origin.x, clipped.origin.y, clipped.size.width, clipped.size.height);
    }
    return clipped;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    const Rect clipped = clippedToTexture(rect, rotated);
    // After clipping, the given untrimmed size no longer belongs to the rectangle, so the clipped
    // size takes its place.
    const Size untrimmed = clipped == rect ? untrimmedSize : clipped.size;
    // The base version is called because the sprite's own would rebuild the quad from the old
    // _untrimmedSize and _rect. Content size and untrimmed size are equal afterwards, so an
    // earlier stretch is dropped.
    Node::setContentSize(untrimmed);
    _untrimmedSize = untrimmed;
    _rect = clipped;
    updateStretch();
    rebuildGeometry();
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateStretch();
    rebuildGeometry();
}

void Sprite::updateStretch() {
    const Size& size = contentSize();
    // An untrimmed size of 50 x 50 and a content size of 100 x 50 give (2, 1). An untrimmed side
    // of 0 gives 0, so such a sprite stays empty however large its content size is.
    _stretchFactor = Vector2D(positiveQuotient(size.width, _untrimmedSize.width),
                              positiveQuotient(size.height, _untrimmedSize.height));
}

void Sprite::rebuildGeometry() {
    _worldQuadStale = true;
    const Rect vertexRect(0.0f, 0.0f, _rect.size.width * _stretchFactor.x,
                          _rect.size.height * _stretchFactor.y);
    // Coordinates are written afresh before applyFlips, which swaps them in place; swapping the
    // same ones twice would cancel the flip.
    fillTextureCoords(_rect);
    fillVertexPositions(vertexRect);
    applyFlips();
}

void Sprite::fillTextureCoords(const Rect& rectInPoints) {
    if (_texture == nullptr || _texture->pixelsWide() <= 0 || _texture->pixelsHigh() <= 0) {
        return;
    }
    const float scale = Texture2D::contentScaleFactor();
    const Rect rect(rectInPoints.origin * scale, rectInPoints.size * scale);
    const auto wide = static_cast<float>(_texture->pixelsWide());
    const auto high = static_cast<float>(_texture->pixelsHigh());
    // With a scale factor of 2, x = 10 and width 20 in points become 20 and 40 pixels; a texture
    // 128 pixels wide then gives left = 20 / 128 = 0.156 and right = 60 / 128 = 0.469.
    const float left = rect.origin.x / wide;
    const float right = (rect.origin.x + (_rectRotated ? rect.size.height : rect.size.width)) / wide;
    const float top = rect.origin.y / high;
    const float bottom = (rect.origin.y + (_rectRotated ? rect.size.width : rect.size.height)) / high;
    if (_rectRotated) {
        // The image lies in the texture turned clockwise by 90 degrees: its bottom edge runs down
        // the left side of the region and its top edge down the right side.
        _quad[BottomLeft].texCoord = Vector2D(left, top);
        _quad[BottomRight].texCoord = Vector2D(left, bottom);
        _quad[TopLeft].texCoord = Vector2D(right, top);
        _quad[TopRight].texCoord = Vector2D(right, bottom);
    } else {
        _quad[BottomLeft].texCoord = Vector2D(left, bottom);
        _quad[BottomRight].texCoord = Vector2D(right, bottom);
        _quad[TopLeft].texCoord = Vector2D(left, top);
        _quad[TopRight].texCoord = Vector2D(right, top);
    }
}

void Sprite::fillVertexPositions(const Rect& vertexRect) {
    // Centres the trimmed rectangle in the untrimmed size, adds the frame offset and stretches the
    // sum. Untrimmed width 100, rectangle width 60, offset 5 and stretch 2 give x1 = (5 + 20) * 2
    // = 50 and x2 = 50 + 120 = 170.
    _drawOffset =
        Vector2D((_frameOffset.x + (_untrimmedSize.width - _rect.size.width) / 2) * _stretchFactor.x,
                 (_frameOffset.y + (_untrimmedSize.height - _rect.size.height) / 2) * _stretchFactor.y);
    const float x1 = _drawOffset.x + vertexRect.origin.x;
    const float y1 = _drawOffset.y + vertexRect.origin.y;
    const float x2 = x1 + vertexRect.size.width;
    const float y2 = y1 + vertexRect.size.height;
    _quad[BottomLeft].position = Vector3D(x1, y1, 0.0f);
    _quad[BottomRight].position = Vector3D(x2, y1, 0.0f);
    _quad[TopLeft].position = Vector3D(x1, y2, 0.0f);
    _quad[TopRight].position = Vector3D(x2, y2, 0.0f);
}

// Flipping exchanges the texture coordinates of opposite corners; the positions stay.
void Sprite::applyFlips() {
    if (_flippedX) {
        std::swap(_quad[TopLeft].texCoord, _quad[TopRight].texCoord);
        std::swap(_quad[BottomLeft].texCoord, _quad[BottomRight].texCoord);
    }
    if (_flippedY) {
        std::swap(_quad[TopLeft].texCoord, _quad[BottomLeft].texCoord);
        std::swap(_quad[TopRight].texCoord, _quad[BottomRight].texCoord);
    }
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped != _flippedX) {
        _flippedX = flipped;
        rebuildGeometry();
    }
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped != _flippedY) {
        _flippedY = flipped;
        rebuildGeometry();
    }
}

void Sprite::updateColor() {
    ColorRGBA8 color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplied colours carry the opacity in every channel: at opacity 128 a red of 200
    // becomes 200 * 0.502 = 100.4, stored as 100.
    if (_opacityModifyRGB) {
        const float factor = static_cast<float>(_displayedOpacity) / 255.0f;
        color.r = static_cast<std::uint8_t>(static_cast<float>(color.r) * factor);
        color.g = static_cast<std::uint8_t>(static_cast<float>(color.g) * factor);
        color.b = static_cast<std::uint8_t>(static_cast<float>(color.b) * factor);
    }
    for (PosColorTexVertex& vertex : _quad) {
        vertex.color = color;
    }
    // The transformed quad holds its own colours, so it has to be refilled even if the sprite has
    // not moved.
    _worldQuadStale = true;
}

void Sprite::draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags) {
    if (renderer == nullptr || _texture == nullptr || _texture->backendTexture() == nullptr) {
        return;
    }
    // The command is prepared and the quad copied into the renderer's batch further down;
    // asking for their cache lines now lets them arrive together instead of one by one.
    prefetchBytes(&_trianglesCommand, sizeof(_trianglesCommand));
    prefetchBytes(_worldQuad.data(), sizeof(_worldQuad));
    setMVPMatrixUniform();
    const Camera* camera = Camera::visitingCamera();
    // Without a visiting camera there is nothing to test against, so the sprite is drawn.
    // Otherwise the last answer is reused only under the default camera while neither the
    // transform nor the view has changed.
    if (camera == nullptr) {
        _insideBounds = true;
    } else if ((flags & TransformDirty) != 0 || camera->isViewProjectionUpdated() ||
               camera != Camera::defaultCamera(*director())) {
        _insideBounds = renderer->checkVisibility(transform, contentSize());
    }
    if (!_insideBounds) {
        return;
    }
    // A 3D visit hands over the local quad together with its matrix; the other path hands over
    // vertices that are already transformed.
    if ((flags & kVisitFlagRenderAs3D) != 0) {
        _trianglesCommand.init(globalZOrder(), _texture, _blendFunc, _triangles, transform, flags);
    } else {
        updateWorldQuad(transform);
        _trianglesCommand.initTransformed(globalZOrder(), _texture->backendTexture(),
                                          _texture->hasAlphaTexture(), _blendFunc, _worldTriangles, transform,
                                          flags);
    }
    // The renderer is given the address of a member, so the sprite has to live until the queue has
    // been played.
    renderer->addCommand(&_trianglesCommand);
}

// The quad in the renderer's space is kept while neither the quad nor the matrix the visit
// hands down changed, so a sprite that stays where it is costs the renderer only a copy.
void Sprite::updateWorldQuad(const Matrix4& transform) {
    // The address tells whether this is the sprite's own model-view matrix, the one
    // modelViewVersion() stands for; with any other matrix the quad is transformed again.
    const bool visitMatrix = &transform == &modelViewTransform();
    if (visitMatrix && !_worldQuadStale && _worldQuadVersion == modelViewVersion()) {
        return;
    }
    copyTransformedVertices(_quad.data(), static_cast<std::uint32_t>(_quad.size()), transform,
                            _worldQuad.data());
    _worldQuadVersion = modelViewVersion();
    // A matrix from another caller says nothing about the next visit's.
    _worldQuadStale = !visitMatrix;
}

}  // namespace engine
