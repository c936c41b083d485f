/*
 * Wraps one GL buffer object. The constructor only generates its name; updateData must allocate
 * storage before updateSubData can overwrite part of it.
 */
#include "engine/renderer/backend/opengl/BufferGL.h"

namespace engine::backend {

BufferGL::BufferGL(std::size_t size, BufferType type, BufferUsage usage) : Buffer(size, type, usage) {
    glGenBuffers(1, &_buffer);
}

BufferGL::~BufferGL() {
    if (_buffer) {
        glDeleteBuffers(1, &_buffer);
    }
}

GLenum BufferGL::target() const {
    return _type == BufferType::Vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
}

void BufferGL::updateData(const void* data, std::size_t size) {
    if (!_buffer) {
        return;
    }
    glBindBuffer(target(), _buffer);
    // Replaces the whole storage, so the buffer may grow or shrink here; null data allocates
    // without filling.
    glBufferData(target(), static_cast<GLsizeiptr>(size), data,
                 _usage == BufferUsage::Static ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    _size = size;
    _bufferAllocated = size;
}

void BufferGL::updateSubData(const void* data, std::size_t offset, std::size_t size) {
    if (!_buffer) {
        return;
    }
    glBindBuffer(target(), _buffer);
    // Cannot grow the storage: GL rejects a range that runs past its end.
    glBufferSubData(target(), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

}  // namespace engine::backend
