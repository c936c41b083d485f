// Receives render passes, render state and draws; the renderer is its only client.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/RenderPassDescriptor.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// Sets the interface between the renderer and a GPU backend. Frames and render passes come as
// begin and end pairs, and the setters pass the state that the draw calls take no argument for,
// such as buffers, pipeline and scissor. The stencil reference is the one piece of state stored
// here rather than handed to a virtual method.
class Buffer;
class DepthStencilState;
class ProgramState;
class RenderPipeline;

// Receives the screen's pixels: RGBA8888 rows, top row first; null with 0 x 0 on failure.
using CaptureScreenCallback = std::function<void(const unsigned char* pixels, int width, int height)>;

class CommandBuffer : public Ref {
public:
    ~CommandBuffer() override = default;

    virtual void beginFrame() = 0;
    virtual void beginRenderPass(const RenderPassDescriptor& descriptor) = 0;
    virtual void setRenderPipeline(RenderPipeline* renderPipeline) = 0;
    virtual void setViewport(int x, int y, unsigned width, unsigned height) = 0;
    virtual void setCullMode(CullMode mode) = 0;
    virtual void setFrontFace(Winding winding) = 0;
    virtual void setVertexBuffer(Buffer* buffer) = 0;
    virtual void setProgramState(ProgramState* programState) = 0;
    virtual void setIndexBuffer(Buffer* buffer) = 0;
    virtual void drawArrays(PrimitiveType primitiveType, unsigned start, unsigned count) = 0;
    // The offset is in bytes while a batch's firstIndex counts indices: with 16-bit indices,
    // firstIndex 6 becomes offset 12.
    virtual void drawElements(PrimitiveType primitiveType, IndexFormat indexType, unsigned count,
                              unsigned offsetBytes) = 0;
    virtual void endRenderPass() = 0;
    virtual void endFrame() = 0;
    virtual void setLineWidth(float lineWidth) = 0;
    virtual void setScissorRect(bool enabled, float x, float y, float width, float height) = 0;
    virtual void setDepthStencilState(DepthStencilState* depthStencilState) = 0;
    virtual void captureScreen(CaptureScreenCallback callback) = 0;

    // Sets the front and the back reference value.
    void setStencilReferenceValue(unsigned value) {
        _stencilReferenceValueFront = value;
        _stencilReferenceValueBack = value;
    }

protected:
    CommandBuffer() = default;

    // Setting these calls nothing in the backend, so a subclass has to read them itself when it
    // applies the stencil state.
    unsigned _stencilReferenceValueFront = 0;
    unsigned _stencilReferenceValueBack = 0;
};

}  // namespace engine::backend
