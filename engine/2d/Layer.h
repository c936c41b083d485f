// A full-window node with overridable single-touch handlers, and the layer that fills its
// rectangle with one colour (the export screen's background).
#pragma once

#include <array>
#include <memory>

#include "engine/2d/BlendProtocol.h"
#include "engine/2d/Node.h"
#include "engine/math/Color.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class CustomCommand;
class Event;
class Touch;

class Layer : public Node {
public:
    static Layer* create();

    // Lays the layer out over the director's view size.
    bool init() override;
    std::string description() const override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer();
};

class LayerColor : public Layer, public BlendProtocol {
public:
    // Over the director's view size.
    static LayerColor* create(const ColorRGBA8& color);
    static LayerColor* create(const ColorRGBA8& color, float width, float height);
    ~LayerColor() override;

    bool init() override;
    virtual bool initWithColor(const ColorRGBA8& color, float width, float height);

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& blendFunc() const override { return _blendFunc; }

    // Position in world space and colour of each corner, as the last draw uploaded them.
    struct Vertex {
        Vector3D position;
        ColorRGBAF color;
    };
    const std::array<Vertex, 4>& vertices() const { return _vertexData; }

protected:
    LayerColor();
    void updateColor() override;

private:
    // The program state and buffers are made on the first draw, so that a layer can be built
    // and laid out before (or without) a GPU context.
    bool prepareDrawing();

    BlendFunc _blendFunc = BlendFunc::AlphaPremultiplied;
    std::array<Vector2D, 4> _squareVertices{};
    std::unique_ptr<CustomCommand> _customCommand;
    std::array<Vertex, 4> _vertexData{};
    backend::UniformLocation _mvpLocation;
    bool _drawingPrepared = false;
};

}  // namespace engine
