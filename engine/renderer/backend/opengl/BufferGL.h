// A vertex or index buffer object.
#pragma once

#include <GL/glew.h>

#include "engine/renderer/backend/Buffer.h"

namespace engine::backend {

class BufferGL final : public Buffer {
public:
    BufferGL(std::size_t size, BufferType type, BufferUsage usage);
    ~BufferGL() override;

    void updateData(const void* data, std::size_t size) override;
    void updateSubData(const void* data, std::size_t offset, std::size_t size) override;
    void usingDefaultStoredData(bool) override {}

    GLuint handler() const { return _buffer; }
    // Bytes given to the last whole upload.
    std::size_t bufferAllocated() const { return _bufferAllocated; }

private:
    GLenum target() const;

    GLuint _buffer = 0;
    std::size_t _bufferAllocated = 0;
};

}  // namespace engine::backend
