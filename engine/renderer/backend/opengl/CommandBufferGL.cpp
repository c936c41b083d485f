/*
 * Turns the engine's draw commands into OpenGL calls. beginRenderPass picks the framebuffer and
 * clears it; the setters then store objects or set GL state directly, and each draw applies the
 * stored program, vertex layout, uniforms, textures, depth-stencil and cull state just before the
 * GL call. Buffers and program state are held for one draw and released after it, so they must be
 * set again for the next, while the pipeline stays. A current GL context is needed from
 * construction to destruction.
 */
#include "engine/renderer/backend/opengl/CommandBufferGL.h"

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/opengl/BufferGL.h"
#include "engine/renderer/backend/opengl/DepthStencilStateGL.h"
#include "engine/renderer/backend/opengl/ProgramGL.h"
#include "engine/renderer/backend/opengl/RenderPipelineGL.h"
#include "engine/renderer/backend/opengl/TextureGL.h"
#include "engine/renderer/backend/opengl/UtilsGL.h"

namespace engine::backend {
namespace {

// Null gives 0, the name that detaches or unbinds in GL. The casts rely on textureType() matching
// the concrete class.
GLuint textureName(const TextureBackend* texture) {
    if (!texture) {
        return 0;
    }
    switch (texture->textureType()) {
        case TextureType::Texture2D:
            return static_cast<const Texture2DGL*>(texture)->handler();
        case TextureType::TextureCube:
            return static_cast<const TextureCubeGL*>(texture)->handler();
    }
    return 0;
}

// The texture must not be null, unlike in textureName.
GLenum textureTarget(const TextureBackend* texture) {
    return texture->textureType() == TextureType::TextureCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// With a buffer bound, GL takes byte offsets into it in place of pointers.
const void* bufferOffset(std::uintptr_t offset) {
    return reinterpret_cast<const void*>(offset);  // NOLINT(performance-no-int-to-ptr)
}

template <typename T>
void replaceRetained(T*& slot, T* object) {
    // Retain comes before release: if the slot already holds this object, releasing first could
    // destroy it while it is still in use.
    if (object) {
        object->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = object;
}

template <typename T>
void releaseAndClear(T*& slot) {
    if (slot) {
        slot->release();
        // Clearing the slot makes a second call harmless and keeps a later draw from using a
        // released object.
        slot = nullptr;
    }
}

// Sends one value to the program in use, so glUseProgram must come first. The caller checks that
// data holds all of the uniform's elements; arrays take the count-based call, single values the
// plain one.
void uploadUniform(const UniformInfo& info, const char* data) {
    const auto* floats = reinterpret_cast<const GLfloat*>(data);
    const auto* ints = reinterpret_cast<const GLint*>(data);
    const GLint location = info.location;
    const GLsizei count = info.count;
    switch (info.type) {
        case GL_FLOAT:
            info.isArray ? glUniform1fv(location, count, floats) : glUniform1f(location, floats[0]);
            break;
        case GL_FLOAT_VEC2:
            info.isArray ? glUniform2fv(location, count, floats)
                         : glUniform2f(location, floats[0], floats[1]);
            break;
        case GL_FLOAT_VEC3:
            info.isArray ? glUniform3fv(location, count, floats)
                         : glUniform3f(location, floats[0], floats[1], floats[2]);
            break;
        case GL_FLOAT_VEC4:
            info.isArray ? glUniform4fv(location, count, floats)
                         : glUniform4f(location, floats[0], floats[1], floats[2], floats[3]);
            break;
        case GL_INT:
        case GL_BOOL:
        // A sampler's value is the number of its texture unit, so it is sent as an integer.
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
            info.isArray ? glUniform1iv(location, count, ints) : glUniform1i(location, ints[0]);
            break;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            info.isArray ? glUniform2iv(location, count, ints) : glUniform2i(location, ints[0], ints[1]);
            break;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            info.isArray ? glUniform3iv(location, count, ints)
                         : glUniform3i(location, ints[0], ints[1], ints[2]);
            break;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
            info.isArray ? glUniform4iv(location, count, ints)
                         : glUniform4i(location, ints[0], ints[1], ints[2], ints[3]);
            break;
        case GL_FLOAT_MAT2:
            // GL_FALSE means the matrices are already stored column by column. A single matrix
            // needs no separate case, since its count is 1.
            glUniformMatrix2fv(location, count, GL_FALSE, floats);
            break;
        case GL_FLOAT_MAT3:
            glUniformMatrix3fv(location, count, GL_FALSE, floats);
            break;
        case GL_FLOAT_MAT4:
            glUniformMatrix4fv(location, count, GL_FALSE, floats);
            break;
        default:
            // Uniforms of other types are skipped and keep the value they have in the program.
            break;
    }
}

// Restores a framebuffer's write masks after a clear that needed all bits writable.
struct SavedWriteMasks {
    GLboolean color[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    // As an unsigned mask, -1 has every bit set.
    GLint stencilFront = -1;
    GLint stencilBack = -1;
};

}  // namespace

CommandBufferGL::CommandBufferGL() {
    GLint framebuffer = 0;
    // Whatever framebuffer is bound now is taken as the window's, since its name need not be 0.
    // The window's framebuffer must therefore be bound when this object is created.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    _defaultFBO = static_cast<GLuint>(framebuffer);
    _currentFBO = _defaultFBO;
    GLint drawBuffer = GL_BACK;
    GLint readBuffer = GL_BACK;
    // Remembered so that a pass with colour can switch the window's buffers back on after a
    // colourless one.
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    _defaultDrawBuffer = static_cast<GLenum>(drawBuffer);
    _defaultReadBuffer = static_cast<GLenum>(readBuffer);
}

CommandBufferGL::~CommandBufferGL() {
    if (_generatedFBO) {
        glDeleteFramebuffers(1, &_generatedFBO);
    }
    releaseAndClear(_vertexBuffer);
    releaseAndClear(_programState);
    releaseAndClear(_indexBuffer);
    releaseAndClear(_renderPipeline);
}

void CommandBufferGL::beginRenderPass(const RenderPassDescriptor& descriptor) {
    // Must run before the clear, which acts on the framebuffer bound at that moment.
    applyRenderPassAttachments(descriptor);
    clearBuffers(descriptor);
}

// Attaches mip level 0 to the framebuffer now bound and notes it, so that a later pass can take
// the texture off again.
void CommandBufferGL::attach(GLenum attachment, TextureBackend* texture, bool& noted) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, textureName(texture), 0);
    noted = _currentFBO == _generatedFBO;
}

void CommandBufferGL::detachIfNoted(GLenum attachment, bool& noted) {
    // On the window's framebuffer the note is kept, because the texture is still attached to the
    // generated one. Example: pass 1 draws into a depth texture, pass 2 into the window, pass 3
    // into a colour texture only; the depth texture comes off in pass 3.
    if (noted && _currentFBO == _generatedFBO) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
        noted = false;
    }
}

void CommandBufferGL::applyRenderPassAttachments(const RenderPassDescriptor& descriptor) {
    const bool useColor = descriptor.needColorAttachment && descriptor.colorAttachmentTexture;
    // A depth or stencil texture counts only while its test is enabled for the pass.
    const bool useDepth = descriptor.depthTestEnabled && descriptor.depthAttachmentTexture;
    const bool useStencil = descriptor.stencilTestEnabled && descriptor.stencilAttachmentTexture;

    // One usable texture is enough to move the pass to the generated framebuffer, which is created
    // on first need and then reused with changing attachments.
    if (useColor || useDepth || useStencil) {
        if (!_generatedFBO) {
            glGenFramebuffers(1, &_generatedFBO);
        }
        _currentFBO = _generatedFBO;
    } else {
        _currentFBO = _defaultFBO;
    }
    // Attaching and detaching below act on the bound framebuffer, so the bind has to come first.
    glBindFramebuffer(GL_FRAMEBUFFER, _currentFBO);

    if (useDepth) {
        attach(GL_DEPTH_ATTACHMENT, descriptor.depthAttachmentTexture, _generatedFBOBindDepth);
    } else {
        detachIfNoted(GL_DEPTH_ATTACHMENT, _generatedFBOBindDepth);
    }
    if (useStencil) {
        attach(GL_STENCIL_ATTACHMENT, descriptor.stencilAttachmentTexture, _generatedFBOBindStencil);
    } else {
        detachIfNoted(GL_STENCIL_ATTACHMENT, _generatedFBOBindStencil);
    }

    // Before the first offscreen pass _generatedFBO is 0, and the window's framebuffer may be 0 as
    // well; without the second test the window would pass for the generated one and get
    // GL_COLOR_ATTACHMENT0, which it does not have.
    const bool onGenerated = _currentFBO == _generatedFBO && _generatedFBO != 0;
    if (descriptor.needColorAttachment) {
        if (descriptor.colorAttachmentTexture) {
            attach(GL_COLOR_ATTACHMENT0, descriptor.colorAttachmentTexture, _generatedFBOBindColor);
        }
        // A colourless pass switches the framebuffer's draw and read buffers off; switch them
        // back on, or every later pass on this framebuffer would draw nowhere.
        glDrawBuffer(onGenerated ? GL_COLOR_ATTACHMENT0 : _defaultDrawBuffer);
        glReadBuffer(onGenerated ? GL_COLOR_ATTACHMENT0 : _defaultReadBuffer);
    } else {
        detachIfNoted(GL_COLOR_ATTACHMENT0, _generatedFBOBindColor);
        // With no colour to write, both buffers are set to none; older GL versions otherwise treat
        // a framebuffer without a colour attachment as incomplete. The setting belongs to the
        // bound framebuffer and lasts until changed.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
}

// Collects the requested buffers in one mask, opens the write masks that would hold glClear back,
// clears once and puts the old masks back. An enabled scissor rectangle still limits the clear.
void CommandBufferGL::clearBuffers(const RenderPassDescriptor& descriptor) {
    GLbitfield mask = 0;
    SavedWriteMasks saved;
    if (descriptor.needClearColor) {
        const auto& color = descriptor.clearColorValue;
        glClearColor(color[0], color[1], color[2], color[3]);
        // The pipeline's colour mask also limits glClear; a clear is meant to reach every channel.
        glGetBooleanv(GL_COLOR_WRITEMASK, saved.color);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }

    GLboolean oldDepthWrite = GL_FALSE;
    GLboolean oldDepthTest = GL_FALSE;
    GLfloat oldDepthClearValue = 0.0f;
    GLint oldDepthFunc = GL_LESS;
    if (descriptor.needClearDepth) {
        // Read before anything is changed, so that the draws after the clear find the depth state
        // they had.
        glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);
        glGetBooleanv(GL_DEPTH_TEST, &oldDepthTest);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepthClearValue);
        glGetIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
        glClearDepth(descriptor.clearDepthValue);
        glEnable(GL_DEPTH_TEST);
        // glClear obeys the depth mask; with writes off, the depth buffer would keep its old
        // values.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_ALWAYS);
        mask |= GL_DEPTH_BUFFER_BIT;
    }

    if (descriptor.needClearStencil) {
        // The float is cut to an integer: 1.9 clears to 1.
        glClearStencil(static_cast<GLint>(descriptor.clearStencilValue));
        // Front and back masks are saved apart, because glStencilMask below overwrites both and
        // they may differ.
        glGetIntegerv(GL_STENCIL_WRITEMASK, &saved.stencilFront);
        glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &saved.stencilBack);
        glStencilMask(std::numeric_limits<GLuint>::max());
        mask |= GL_STENCIL_BUFFER_BIT;
    }

    // Nothing requested leaves the mask at 0 and the framebuffer untouched.
    if (mask) {
        glClear(mask);
    }

    if (descriptor.needClearColor) {
        glColorMask(saved.color[0], saved.color[1], saved.color[2], saved.color[3]);
    }
    if (descriptor.needClearDepth) {
        // The test was switched on above, so only the case where it had been off needs undoing.
        if (!oldDepthTest) {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(oldDepthWrite);
        glDepthFunc(static_cast<GLenum>(oldDepthFunc));
        glClearDepth(oldDepthClearValue);
    }
    if (descriptor.needClearStencil) {
        glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(saved.stencilFront));
        glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(saved.stencilBack));
    }
}

void CommandBufferGL::setRenderPipeline(RenderPipeline* renderPipeline) {
    // Null keeps the current pipeline rather than clearing it.
    if (!renderPipeline) {
        return;
    }
    replaceRetained(_renderPipeline, static_cast<RenderPipelineGL*>(renderPipeline));
}

void CommandBufferGL::setViewport(int x, int y, unsigned width, unsigned height) {
    glViewport(x, y, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // Kept because captureScreen takes the size of its image from the last viewport.
    _viewportX = x;
    _viewportY = y;
    _viewportWidth = static_cast<int>(width);
    _viewportHeight = static_cast<int>(height);
}

void CommandBufferGL::setFrontFace(Winding winding) { glFrontFace(gl::toGLFrontFace(winding)); }

void CommandBufferGL::setVertexBuffer(Buffer* buffer) {
    // Null does not unbind: a buffer set earlier for this draw stays.
    if (!buffer || buffer == _vertexBuffer) {
        return;
    }
    replaceRetained(_vertexBuffer, static_cast<BufferGL*>(buffer));
}

void CommandBufferGL::setProgramState(ProgramState* programState) {
    // Null is accepted here and clears the state; the draw then skips vertex layout, uniforms and
    // textures.
    replaceRetained(_programState, programState);
}

void CommandBufferGL::setIndexBuffer(Buffer* buffer) {
    if (!buffer) {
        return;
    }
    replaceRetained(_indexBuffer, static_cast<BufferGL*>(buffer));
}

// GL rejects widths of 0 or less, so those fall back to 1.
void CommandBufferGL::setLineWidth(float lineWidth) { glLineWidth(lineWidth > 0.0f ? lineWidth : 1.0f); }

void CommandBufferGL::setScissorRect(bool enabled, float x, float y, float width, float height) {
    if (enabled) {
        glEnable(GL_SCISSOR_TEST);
        // The casts cut fractions off: a width of 20.9 becomes 20.
        glScissor(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void CommandBufferGL::setDepthStencilState(DepthStencilState* depthStencilState) {
    // With null, draws reset the depth and stencil state to that of DepthStencilStateGL::reset.
    _depthStencilStateGL = static_cast<DepthStencilStateGL*>(depthStencilState);
}

void CommandBufferGL::drawArrays(PrimitiveType primitiveType, unsigned start, unsigned count) {
    prepareDrawing();
    glDrawArrays(gl::toGLPrimitiveType(primitiveType), static_cast<GLint>(start),
                 static_cast<GLsizei>(count));
    cleanResources();
}

// The offset counts bytes, not indices: starting at the seventh 16-bit index means 6 x 2 = 12.
void CommandBufferGL::drawElements(PrimitiveType primitiveType, IndexFormat indexType, unsigned count,
                                   unsigned offsetBytes) {
    prepareDrawing();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer ? _indexBuffer->handler() : 0);
    glDrawElements(gl::toGLPrimitiveType(primitiveType), static_cast<GLsizei>(count),
                   gl::toGLIndexType(indexType), bufferOffset(offsetBytes));
    cleanResources();
}

// Brings GL in line with the stored state. The program is made current first, because glUniform
// calls write to the current program. GL state outlives a draw, so the depth-stencil and culling
// branches also handle the off case; otherwise settings of the previous draw would leak into this
// one.
void CommandBufferGL::prepareDrawing() const {
    ProgramGL* program = _renderPipeline ? _renderPipeline->program() : nullptr;
    glUseProgram(program ? program->handler() : 0);
    if (_programState) {
        bindVertexBuffer();
        setUniforms(program);
    }
    if (_depthStencilStateGL) {
        _depthStencilStateGL->apply(_stencilReferenceValueFront, _stencilReferenceValueBack);
    } else {
        DepthStencilStateGL::reset();
    }
    if (_cullMode != CullMode::None) {
        glEnable(GL_CULL_FACE);
        glCullFace(gl::toGLCullMode(_cullMode));
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void CommandBufferGL::bindVertexBuffer() const {
    const VertexLayout* layout = _programState->vertexLayout();
    // Without a stride there is no vertex data to describe, so the attribute setup is left as it
    // is.
    if (!layout->isValid()) {
        return;
    }
    // glVertexAttribPointer records the buffer bound at the time of the call, so this bind must
    // precede the loop.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer ? _vertexBuffer->handler() : 0);
    for (const auto& [name, attribute] : layout->attributes()) {
        // The cast to unsigned relies on setAttribute having turned away index -1.
        const auto index = static_cast<GLuint>(attribute.index);
        glEnableVertexAttribArray(index);
        // With stride 16 and an attribute at offset 12, vertex 2 is read from byte 2 x 16 + 12 =
        // 44.
        glVertexAttribPointer(index, gl::vertexFormatComponentCount(attribute.format),
                              gl::vertexFormatGLType(attribute.format),
                              attribute.normalize ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(layout->stride()), bufferOffset(attribute.offset));
    }
}

void CommandBufferGL::setUniforms(ProgramGL* program) const {
    if (!program) {
        return;
    }
    // Callbacks run first because they receive the program state and may write uniforms into it;
    // this way their values are uploaded in the same draw.
    for (const auto& [location, callback] : _programState->callbackUniforms()) {
        callback(_programState, location);
    }

    const auto [buffer, bufferSize] = _programState->vertexUniformBuffer();
    for (const auto& [name, info] : program->allActiveUniformInfo(ShaderStage::Vertex)) {
        if (info.size == 0) {
            continue;
        }
        // Computed in 64 bits so that a large size times count cannot wrap and slip past the
        // check. Four 64-byte matrices at offset 128 end at byte 384; in a buffer of 320 bytes the
        // uniform is skipped, not read past the end.
        const uint64_t bytes = static_cast<uint64_t>(info.size) * static_cast<uint64_t>(info.count);
        if (info.bufferOffset + bytes > bufferSize) {
            continue;
        }
        uploadUniform(info, buffer + info.bufferOffset);
    }

    // Runs after the plain uniforms, so the units set here replace any sampler value uploaded from
    // the buffer. The map's key is the GL location of the sampler.
    for (const auto& [location, textureInfo] : _programState->vertexTextureInfos()) {
        const auto& units = textureInfo.units();
        const auto& textures = textureInfo.textures();
        for (std::size_t i = 0; i < textures.size() && i < units.size(); ++i) {
            glActiveTexture(GL_TEXTURE0 + units[i]);
            if (textures[i]) {
                glBindTexture(textureTarget(textures[i]), textureName(textures[i]));
            }
        }
        // A sampler array gets its units in one call: units 2 and 3 are sent as two integers
        // starting at the array's location.
        if (units.size() > 1) {
            glUniform1iv(location, static_cast<GLsizei>(units.size()),
                         reinterpret_cast<const GLint*>(units.data()));
        } else if (!units.empty()) {
            glUniform1i(location, static_cast<GLint>(units[0]));
        }
    }
}

// Gives back the references taken by the setters, leaving the pipeline in place for the next draw.
void CommandBufferGL::cleanResources() {
    releaseAndClear(_indexBuffer);
    releaseAndClear(_programState);
    releaseAndClear(_vertexBuffer);
}

// The callback runs once on every path that returns; null with size 0 x 0 reports failure. A
// negative viewport size counts as 0.
void CommandBufferGL::captureScreen(CaptureScreenCallback callback) {
    const auto width = static_cast<uint64_t>(_viewportWidth > 0 ? _viewportWidth : 0);
    const auto height = static_cast<uint64_t>(_viewportHeight > 0 ? _viewportHeight : 0);
    // Four bytes per RGBA pixel: 800 x 600 gives rows of 3200 bytes and 1,920,000 bytes in total.
    const uint64_t rowBytes = width * 4;
    const uint64_t byteCount = rowBytes * height;
    // Half the range, because two buffers of this size are needed at once.
    if (byteCount == 0 || byteCount > std::numeric_limits<std::size_t>::max() / 2) {
        callback(nullptr, 0, 0);
        return;
    }
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> flipped;
    try {
        pixels.assign(static_cast<std::size_t>(byteCount), 0);
        flipped.assign(static_cast<std::size_t>(byteCount), 0);
    } catch (const std::bad_alloc&) {
        writeLog("CommandBufferGL::captureScreen: no memory for %llu x %llu pixels",
                 static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
        callback(nullptr, 0, 0);
        return;
    }
    // Makes rows follow each other without padding. With an alignment of 8, a row of 3 pixels
    // would grow from 12 to 16 bytes and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // GL returns the bottom row first; the flipped copy starts with the top row.
    gl::copyRowsFlipped(pixels.data(), flipped.data(), static_cast<std::size_t>(rowBytes),
                        static_cast<std::size_t>(height));
    // The pixels are local to this method, so the callback must copy what it wants to keep.
    callback(flipped.data(), static_cast<int>(width), static_cast<int>(height));
}

}  // namespace engine::backend
