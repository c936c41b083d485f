// Issues render passes, state and draws to OpenGL at once; nothing is deferred or cached.
#pragma once

#include <GL/glew.h>

#include "engine/renderer/backend/CommandBuffer.h"

namespace engine::backend {

// The header uses these types only through pointers, so forward declarations are enough and their
// own headers stay out of its includers.
class BufferGL;
class DepthStencilStateGL;
class ProgramGL;
class RenderPipelineGL;

class CommandBufferGL final : public CommandBuffer {
public:
    CommandBufferGL();
    ~CommandBufferGL() override;

    void beginFrame() override {}
    void beginRenderPass(const RenderPassDescriptor& descriptor) override;
    void setRenderPipeline(RenderPipeline* renderPipeline) override;
    void setViewport(int x, int y, unsigned width, unsigned height) override;
    // Only stores the mode. No GL command is issued here, so GL's cull state stays as it is until
    // other code acts on _cullMode.
    void setCullMode(CullMode mode) override { _cullMode = mode; }
    void setFrontFace(Winding winding) override;
    void setVertexBuffer(Buffer* buffer) override;
    void setProgramState(ProgramState* programState) override;
    void setIndexBuffer(Buffer* buffer) override;
    void drawArrays(PrimitiveType primitiveType, unsigned start, unsigned count) override;
    void drawElements(PrimitiveType primitiveType, IndexFormat indexType, unsigned count,
                      unsigned offsetBytes) override;
    void endRenderPass() override {}
    void endFrame() override {}
    void setLineWidth(float lineWidth) override;
    void setScissorRect(bool enabled, float x, float y, float width, float height) override;
    void setDepthStencilState(DepthStencilState* depthStencilState) override;
    void captureScreen(CaptureScreenCallback callback) override;

private:
    void applyRenderPassAttachments(const RenderPassDescriptor& descriptor);
    // noted is a reference, so a call can update the caller's flag as well as the GL attachment.
    void attach(GLenum attachment, TextureBackend* texture, bool& noted);
    void detachIfNoted(GLenum attachment, bool& noted);
    void clearBuffers(const RenderPassDescriptor& descriptor);
    // Const, as are the two helpers below, so none of them can reassign the buffers, program state
    // or viewport this object stores.
    void prepareDrawing() const;
    void bindVertexBuffer() const;
    void setUniforms(ProgramGL* program) const;
    void cleanResources();

    // GL reserves name 0 for the default framebuffer, so 0 here can't be a generated object.
    GLuint _generatedFBO = 0;
    bool _generatedFBOBindColor = false;
    bool _generatedFBOBindDepth = false;
    bool _generatedFBOBindStencil = false;
    GLuint _defaultFBO = 0;
    // GL_BACK is the initial draw and read buffer of a double-buffered default framebuffer.
    GLenum _defaultDrawBuffer = GL_BACK;
    GLenum _defaultReadBuffer = GL_BACK;
    GLuint _currentFBO = 0;
    // Null until set. A raw pointer holds no reference by itself, so any retain has to be paired
    // by hand with a release.
    BufferGL* _vertexBuffer = nullptr;
    ProgramState* _programState = nullptr;
    BufferGL* _indexBuffer = nullptr;
    RenderPipelineGL* _renderPipeline = nullptr;
    CullMode _cullMode = CullMode::None;
    DepthStencilStateGL* _depthStencilStateGL = nullptr;
    // Signed, as glViewport takes its arguments, although setViewport receives width and height as
    // unsigned.
    int _viewportX = 0;
    int _viewportY = 0;
    int _viewportWidth = 0;
    int _viewportHeight = 0;
};

}  // namespace engine::backend
