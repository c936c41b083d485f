/*
 * Manages the vertex and index buffers a command draws from. Creating a buffer releases the one
 * before it, and the destructor releases what is left. The overloads without a device forward to
 * those that take one, using the process device. Updates write into the current buffer and do
 * nothing while there is none.
 */
#include "engine/renderer/CustomCommand.h"

#include <cstdint>
#include <limits>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/Device.h"

namespace engine {

namespace {

// Takes the pointer by reference so that the member itself becomes null. A creation that is then
// refused leaves no dangling pointer, and the destructor cannot release the same buffer twice.
void releaseBuffer(backend::Buffer*& buffer) {
    if (buffer != nullptr) {
        buffer->release();
        buffer = nullptr;
    }
}

bool fitsIn32Bits(std::uint64_t bytes) { return bytes <= std::numeric_limits<unsigned>::max(); }

}  // namespace

CustomCommand::~CustomCommand() {
    releaseBuffer(_vertexBuffer);
    releaseBuffer(_indexBuffer);
}

void CustomCommand::init(float globalOrder, const BlendFunc& blend) {
    _globalOrder = globalOrder;
    enableBlend(blend);
}

void CustomCommand::createVertexBuffer(unsigned vertexSize, unsigned capacity, backend::BufferUsage usage) {
    createVertexBuffer(vertexSize, capacity, usage, *backend::Device::instance());
}

void CustomCommand::createVertexBuffer(unsigned vertexSize, unsigned capacity, backend::BufferUsage usage,
                                       backend::Device& device) {
    releaseBuffer(_vertexBuffer);
    _vertexCapacity = capacity;
    // A new buffer is drawn whole until setVertexDrawInfo narrows it; the draw start keeps its
    // earlier value.
    _vertexDrawCount = capacity;
    // Widened before multiplying: 24 bytes * 200,000,000 vertices is 4,800,000,000, which 32-bit
    // arithmetic would wrap to 505,032,704 and let through the check.
    const std::uint64_t bytes = std::uint64_t{vertexSize} * capacity;
    if (!fitsIn32Bits(bytes)) {
        writeLog("CustomCommand::createVertexBuffer: %u vertices of %u bytes exceed the largest buffer",
                 capacity, vertexSize);
        // The buffer stays null here, while capacity and draw count already hold the requested
        // values.
        return;
    }
    _vertexBuffer = device.newBuffer(static_cast<unsigned>(bytes), backend::BufferType::Vertex, usage);
}

void CustomCommand::createIndexBuffer(backend::IndexFormat format, unsigned capacity,
                                      backend::BufferUsage usage) {
    createIndexBuffer(format, capacity, usage, *backend::Device::instance());
}

void CustomCommand::createIndexBuffer(backend::IndexFormat format, unsigned capacity,
                                      backend::BufferUsage usage, backend::Device& device) {
    releaseBuffer(_indexBuffer);
    _indexFormat = format;
    _indexCapacity = capacity;
    _indexDrawCount = capacity;
    // Set before the size is computed from it: 6 indices take 24 bytes as UnsignedInt and 12
    // otherwise.
    _indexElementSize = format == backend::IndexFormat::UnsignedInt ? 4 : 2;
    const std::uint64_t bytes = std::uint64_t{_indexElementSize} * capacity;
    if (!fitsIn32Bits(bytes)) {
        writeLog("CustomCommand::createIndexBuffer: %u indices of %u bytes exceed the largest buffer",
                 capacity, _indexElementSize);
        return;
    }
    _indexBuffer = device.newBuffer(static_cast<unsigned>(bytes), backend::BufferType::Index, usage);
}

void CustomCommand::updateVertexBuffer(const void* data, std::size_t length) {
    if (_vertexBuffer != nullptr) {
        _vertexBuffer->updateData(data, length);
    }
}

void CustomCommand::updateVertexBuffer(const void* data, std::size_t offset, std::size_t length) {
    if (_vertexBuffer != nullptr) {
        _vertexBuffer->updateSubData(data, offset, length);
    }
}

void CustomCommand::updateIndexBuffer(const void* data, std::size_t length) {
    if (_indexBuffer != nullptr) {
        _indexBuffer->updateData(data, length);
    }
}

}  // namespace engine
