// A command that draws itself from its own GPU buffers, with optional callbacks around the draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/renderer/DrawTypes.h"
#include "engine/renderer/RenderCommand.h"

namespace engine {

namespace backend {
class Buffer;
class Device;
}  // namespace backend

class CustomCommand : public RenderCommand {
public:
    enum class DrawType : std::uint32_t { Array = 0, Element = 1 };

    CustomCommand() : RenderCommand(RenderCommandKind::Custom) {}
    // Releases both buffers.
    ~CustomCommand() override;

    using RenderCommand::init;
    // Switches blending on with blend's factors for colour and alpha.
    void init(float globalOrder, const BlendFunc& blend);

    // Replace the buffer with a new one of size x capacity bytes from the device (the process
    // device unless one is given). Sizes that do not fit in 32 bits are refused with a log line.
    void createVertexBuffer(unsigned vertexSize, unsigned capacity, backend::BufferUsage usage);
    void createVertexBuffer(unsigned vertexSize, unsigned capacity, backend::BufferUsage usage,
                            backend::Device& device);
    void createIndexBuffer(backend::IndexFormat format, unsigned capacity, backend::BufferUsage usage);
    void createIndexBuffer(backend::IndexFormat format, unsigned capacity, backend::BufferUsage usage,
                           backend::Device& device);

    // Whole uploads, or a range of the vertex buffer.
    void updateVertexBuffer(const void* data, std::size_t length);
    void updateVertexBuffer(const void* data, std::size_t offset, std::size_t length);
    void updateIndexBuffer(const void* data, std::size_t length);

    backend::Buffer* vertexBuffer() const { return _vertexBuffer; }
    backend::Buffer* indexBuffer() const { return _indexBuffer; }

    unsigned vertexDrawStart() const { return _vertexDrawStart; }
    unsigned vertexDrawCount() const { return _vertexDrawCount; }
    void setVertexDrawInfo(unsigned start, unsigned count) {
        _vertexDrawStart = start;
        _vertexDrawCount = count;
    }
    // offsetBytes counts bytes into the index buffer.
    unsigned indexDrawOffset() const { return _indexDrawOffset; }
    unsigned indexDrawCount() const { return _indexDrawCount; }
    void setIndexDrawInfo(unsigned offsetBytes, unsigned count) {
        _indexDrawOffset = offsetBytes;
        _indexDrawCount = count;
    }

    DrawType drawType() const { return _drawType; }
    void setDrawType(DrawType type) { _drawType = type; }
    backend::PrimitiveType primitiveType() const { return _primitiveType; }
    void setPrimitiveType(backend::PrimitiveType type) { _primitiveType = type; }
    backend::IndexFormat indexFormat() const { return _indexFormat; }
    float lineWidth() const { return _lineWidth; }
    void setLineWidth(float width) { _lineWidth = width; }
    unsigned indexElementSize() const { return _indexElementSize; }
    unsigned vertexCapacity() const { return _vertexCapacity; }
    unsigned indexCapacity() const { return _indexCapacity; }

    std::function<void()> beforeCallback;
    std::function<void()> afterCallback;

private:
    backend::Buffer* _vertexBuffer = nullptr;
    backend::Buffer* _indexBuffer = nullptr;
    unsigned _vertexDrawStart = 0;
    unsigned _vertexDrawCount = 0;
    unsigned _indexDrawOffset = 0;
    unsigned _indexDrawCount = 0;
    DrawType _drawType = DrawType::Element;
    backend::PrimitiveType _primitiveType = backend::PrimitiveType::Triangle;
    backend::IndexFormat _indexFormat = backend::IndexFormat::UnsignedShort;
    float _lineWidth = 0.0f;
    unsigned _indexElementSize = 0;
    unsigned _vertexCapacity = 0;
    unsigned _indexCapacity = 0;
};

}  // namespace engine
