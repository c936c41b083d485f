/*
 * Gives a window-sized node that accepts touches by default, and a layer that draws its rectangle
 * as two triangles of one colour. Size and colour changes only write arrays in memory:
 * setContentSize sets the local corners, updateColor the vertex colours. The first draw makes the
 * GPU objects through prepareDrawing, which must succeed before the command or the uniform
 * location is used. Each draw then transforms the corners itself and uploads them, leaving only
 * the projection to the shader.
 */
#include "engine/2d/Layer.h"

#include "engine/base/Director.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

namespace {

// Corner 0 is the origin, 1 lies along x, 2 along y and 3 opposite, as setContentSize fills them.
// Triangles 0-1-2 and 2-1-3 share the edge from 1 to 2 and wind the same way.
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// Three position floats and four colour floats, 28 bytes where a float takes 4.
constexpr std::size_t kVertexStride = sizeof(float) * 7;

}  // namespace

static_assert(sizeof(LayerColor::Vertex) == kVertexStride, "the vertex buffer takes the corners as they are");

Layer* Layer::create() {
    auto* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Layer::Layer() {
    setIgnoresAnchorPoint(true);
    setAnchorPoint(Vector2D(0.5f, 0.5f));
}

bool Layer::init() {
    setContentSize(director()->viewSizeInPoints());
    return true;
}

std::string Layer::description() const { return "<Layer | Tag = " + std::to_string(tag()) + ">"; }

// A subclass that wants only some touches has to override this and return false for the others.
bool Layer::onTouchBegan(Touch*, Event*) { return true; }

void Layer::onTouchMoved(Touch*, Event*) {}

void Layer::onTouchEnded(Touch*, Event*) {}

void Layer::onTouchCancelled(Touch*, Event*) {}

LayerColor* LayerColor::create(const ColorRGBA8& color) {
    const Size size = Director::instance()->viewSizeInPoints();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const ColorRGBA8& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() = default;

bool LayerColor::init() {
    const Size size = director()->viewSizeInPoints();
    return initWithColor(ColorRGBA8(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const ColorRGBA8& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    // updateColor does not multiply the colour by its alpha, so the premultiplied default of the
    // field would not fit.
    _blendFunc = BlendFunc::AlphaNonPremultiplied;
    // These fields are written directly, so the vertices get the colour only through the
    // updateColor call below.
    _displayedColor = _realColor = ColorRGB8(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // Layer::init has already reached the setContentSize override and stored the view size in the
    // corners; they start again from zero here.
    _squareVertices.fill(Vector2D());
    updateColor();
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    // Corner 0 is not written because it stays at the origin.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3] = Vector2D(size.width, size.height);
    Layer::setContentSize(size);
}

// Takes the displayed colour and opacity, not the real ones, and scales bytes to 0..1: 255 becomes
// 1.0 and 51 becomes 0.2.
void LayerColor::updateColor() {
    const ColorRGBAF color(
        static_cast<float>(_displayedColor.r) / 255.0f, static_cast<float>(_displayedColor.g) / 255.0f,
        static_cast<float>(_displayedColor.b) / 255.0f, static_cast<float>(_displayedOpacity) / 255.0f);
    for (Vertex& vertex : _vertexData) {
        vertex.color = color;
    }
}

bool LayerColor::prepareDrawing() {
    if (_drawingPrepared) {
        return true;
    }
    backend::Program* program =
        backend::ProgramCache::instance()->builtinProgram(backend::ProgramType::PositionColor);
    if (program == nullptr) {
        return false;
    }
    // Set only once the program is there, so a draw that found none tries again next time.
    _drawingPrepared = true;
    auto* state = new backend::ProgramState(program);
    setProgramState(state);
    // Gives up the reference from new; the one taken by setProgramState keeps the state alive for
    // later draws.
    state->release();
    _customCommand = std::make_unique<CustomCommand>();
    _customCommand->pipelineDescriptor().programState = state;
    backend::VertexLayout* layout = state->vertexLayout();
    layout->setAttribute("a_position", state->attributeLocation("a_position"), backend::VertexFormat::Float3,
                         0, false);
    // The colour starts right after the three position floats, matching the order of the fields in
    // Vertex.
    layout->setAttribute("a_color", state->attributeLocation("a_color"), backend::VertexFormat::Float4,
                         sizeof(Vector3D), false);
    layout->setLayout(kVertexStride);
    _mvpLocation = state->uniformLocation("u_MVPMatrix");
    // The indices stay the same, so they are uploaded once; the vertices are rewritten by every
    // draw.
    _customCommand->createIndexBuffer(backend::IndexFormat::UnsignedShort, 6, backend::BufferUsage::Static);
    _customCommand->updateIndexBuffer(kQuadIndices, sizeof kQuadIndices);
    _customCommand->createVertexBuffer(static_cast<unsigned>(kVertexStride), 4,
                                       backend::BufferUsage::Dynamic);
    _customCommand->setDrawType(CustomCommand::DrawType::Element);
    _customCommand->setPrimitiveType(backend::PrimitiveType::Triangle);
    return true;
}

void LayerColor::draw(Renderer* renderer, const Matrix4&, std::uint32_t) {
    if (renderer == nullptr || !prepareDrawing()) {
        return;
    }
    // Repeated on each draw so that a changed z-order or blend function takes effect.
    _customCommand->init(globalZOrder(), _blendFunc);
    renderer->addCommand(_customCommand.get());
    const Matrix4& projection = director()->topMatrix(MatrixStackKind::Projection);
    programState()->setUniform(_mvpLocation, projection.m, sizeof projection.m);
    for (std::size_t i = 0; i < _squareVertices.size(); ++i) {
        // Uses the node's own model-view matrix rather than the transform argument. Because the
        // corners are already transformed, the uniform above carries the projection alone.
        const Vector4D v = _modelViewTransform.transform(
            Vector4D(_squareVertices[i].x, _squareVertices[i].y, positionZ(), 1.0f));
        _vertexData[i].position = Vector3D(v.x / v.w, v.y / v.w, v.z / v.w);
    }
    _customCommand->updateVertexBuffer(_vertexData.data(), sizeof _vertexData);
}

}  // namespace engine
