// A GPU vertex or index buffer.
#pragma once

#include <cstddef>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class Buffer : public Ref {
public:
    ~Buffer() override = default;

    // Replaces the whole contents; the buffer takes the new size.
    virtual void updateData(const void* data, std::size_t size) = 0;
    virtual void updateSubData(const void* data, std::size_t offset, std::size_t size) = 0;
    // Whether a CPU copy of the data is kept for context loss; OpenGL here keeps none.
    virtual void usingDefaultStoredData(bool needDefaultStoredData) = 0;

    std::size_t size() const { return _size; }
    BufferType type() const { return _type; }
    BufferUsage usage() const { return _usage; }

protected:
    Buffer(std::size_t size, BufferType type, BufferUsage usage) : _size(size), _type(type), _usage(usage) {}

    std::size_t _size = 0;
    BufferType _type = BufferType::Vertex;
    BufferUsage _usage = BufferUsage::Static;
};

}  // namespace engine::backend
