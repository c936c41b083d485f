// A GPU-free backend for renderer tests: the device hands out objects that record what the
// renderer asks of them, so tests can check draws, uploads and render state without OpenGL.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/RenderPipeline.h"
#include "engine/renderer/backend/Texture.h"
#include "engine/renderer/backend/tests/FakeBackendObjects.h"

namespace engine::testing {

// Keeps a copy of the uploaded bytes and a log of upload sizes, and counts itself in a counter
// owned by the device. That counter must outlive the buffer, as the destructor writes to it.
class RecordingBuffer : public backend::Buffer {
public:
    RecordingBuffer(std::size_t size, backend::BufferType type, backend::BufferUsage usage, int* liveBuffers)
        : Buffer(size, type, usage), _liveBuffers(liveBuffers) {
        ++*_liveBuffers;
    }
    ~RecordingBuffer() override { --*_liveBuffers; }

    void updateData(const void* data, std::size_t size) override {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // A full update replaces the contents, so their size becomes that of the latest upload,
        // even if it is smaller.
        contents.assign(bytes, bytes + size);
        uploadSizes.push_back(size);
    }
    void updateSubData(const void* data, std::size_t offset, std::size_t size) override {
        // Grows the copy when a partial update ends beyond it, filling any gap with zeros. Four
        // bytes written at offset 8 of an empty buffer leave 12 bytes, the first eight zero.
        if (contents.size() < offset + size) {
            contents.resize(offset + size);
        }
        std::memcpy(contents.data() + offset, data, size);
        subUploads.push_back({offset, size});
    }
    void usingDefaultStoredData(bool) override {}

    std::vector<unsigned char> contents;
    std::vector<std::size_t> uploadSizes;
    std::vector<std::pair<std::size_t, std::size_t>> subUploads;

private:
    int* _liveBuffers;
};

class RecordingPipeline : public backend::RenderPipeline {
public:
    void update(const backend::PipelineDescriptor& pipeline, const backend::RenderPassDescriptor&) override {
        // Stores a copy of the descriptor for each update, so later changes to the caller's
        // descriptor don't alter the record. Pointers inside it still refer to the caller's
        // objects.
        updates.push_back(pipeline);
    }
    std::vector<backend::PipelineDescriptor> updates;
};

class RecordingDepthStencilState : public backend::DepthStencilState {
public:
    // The descriptor goes to the base class, from which the command buffer reads it back when it
    // records a draw.
    explicit RecordingDepthStencilState(const backend::DepthStencilDescriptor& descriptor)
        : DepthStencilState(descriptor) {}
};

// One draw as the command buffer saw it, with the state in force when it was issued.
struct RecordedDraw {
    bool elements = true;
    backend::PrimitiveType primitive = backend::PrimitiveType::Triangle;
    // Meaningful for indexed draws; drawArrays fills in UnsignedShort as a filler.
    backend::IndexFormat indexFormat = backend::IndexFormat::UnsignedShort;
    unsigned count = 0;
    // A byte offset into the index buffer when elements is true, otherwise the first vertex.
    unsigned offsetOrStart = 0;
    // This and the two buffers below are plain pointers without a reference. They show the
    // object's present state, not its state at the draw, and must not be followed once the object
    // is gone.
    backend::ProgramState* programState = nullptr;
    backend::Buffer* vertexBuffer = nullptr;
    backend::Buffer* indexBuffer = nullptr;
    backend::RenderPassDescriptor renderPass;
    backend::CullMode cullMode = backend::CullMode::None;
    bool hasDepthStencilState = false;
    // Holds default values unless hasDepthStencilState is true.
    backend::DepthStencilDescriptor depthStencil;
    unsigned stencilReference = 0;
    float lineWidth = 0.0f;
};

// Setters just remember their latest value, and each draw call copies the remembered state into a
// RecordedDraw. Nothing resets that state between passes or frames, so a setting the renderer
// fails to renew shows up in later draws. The calls list holds the order of frame, pass, draw and
// capture calls, but no setters.
class RecordingCommandBuffer : public backend::CommandBuffer {
public:
    void beginFrame() override { calls.push_back("beginFrame"); }
    void beginRenderPass(const backend::RenderPassDescriptor& descriptor) override {
        calls.push_back("beginRenderPass");
        renderPasses.push_back(descriptor);
        // Kept apart from the list so that each following draw can be tagged with its pass. It
        // stays set after endRenderPass.
        _pass = descriptor;
    }
    void setRenderPipeline(backend::RenderPipeline* pipeline) override { renderPipeline = pipeline; }
    void setViewport(int x, int y, unsigned width, unsigned height) override {
        viewport = {x, y, static_cast<int>(width), static_cast<int>(height)};
    }
    void setCullMode(backend::CullMode mode) override { _cullMode = mode; }
    void setFrontFace(backend::Winding winding) override { frontFace = winding; }
    void setVertexBuffer(backend::Buffer* buffer) override { _vertexBuffer = buffer; }
    void setProgramState(backend::ProgramState* state) override { _programState = state; }
    void setIndexBuffer(backend::Buffer* buffer) override { _indexBuffer = buffer; }
    void drawArrays(backend::PrimitiveType primitive, unsigned start, unsigned count) override {
        record(false, primitive, backend::IndexFormat::UnsignedShort, count, start);
    }
    void drawElements(backend::PrimitiveType primitive, backend::IndexFormat format, unsigned count,
                      unsigned offsetBytes) override {
        record(true, primitive, format, count, offsetBytes);
    }
    void endRenderPass() override { calls.push_back("endRenderPass"); }
    void endFrame() override { calls.push_back("endFrame"); }
    void setLineWidth(float width) override { _lineWidth = width; }
    void setScissorRect(bool enabled, float x, float y, float width, float height) override {
        scissorEnabled = enabled;
        scissor = {x, y, width, height};
    }
    // Null is accepted and makes later draws report that they have no depth-stencil state.
    void setDepthStencilState(backend::DepthStencilState* state) override { _depthStencil = state; }
    void captureScreen(backend::CaptureScreenCallback callback) override {
        calls.push_back("captureScreen");
        // Answers at once, within the call, with no pixels and a zero size. An empty callback is
        // skipped, as calling it would throw.
        if (callback) {
            callback(nullptr, 0, 0);
        }
    }

    // Render passes that cleared something and drew nothing.
    std::vector<backend::RenderPassDescriptor> clearPasses() const {
        std::vector<backend::RenderPassDescriptor> clears;
        for (const auto& pass : renderPasses) {
            // Chosen by the three clear flags alone, in the order the passes began; a pass that
            // also has draws is returned as well.
            if (pass.needClearColor || pass.needClearDepth || pass.needClearStencil) {
                clears.push_back(pass);
            }
        }
        return clears;
    }

    std::vector<std::string> calls;
    std::vector<backend::RenderPassDescriptor> renderPasses;
    std::vector<RecordedDraw> draws;
    backend::RenderPipeline* renderPipeline = nullptr;
    struct {
        int x, y, width, height;
    } viewport{0, 0, 0, 0};
    backend::Winding frontFace = backend::Winding::Clockwise;
    bool scissorEnabled = false;
    struct {
        float x, y, width, height;
    } scissor{0, 0, 0, 0};

private:
    // Both draw calls end here, so that they capture the same set of state. A field added to
    // RecordedDraw must be filled in here, or it keeps its default.
    void record(bool elements, backend::PrimitiveType primitive, backend::IndexFormat format, unsigned count,
                unsigned offsetOrStart) {
        calls.push_back(elements ? "drawElements" : "drawArrays");
        RecordedDraw draw;
        draw.elements = elements;
        draw.primitive = primitive;
        draw.indexFormat = format;
        draw.count = count;
        draw.offsetOrStart = offsetOrStart;
        draw.programState = _programState;
        draw.vertexBuffer = _vertexBuffer;
        draw.indexBuffer = _indexBuffer;
        draw.renderPass = _pass;
        draw.cullMode = _cullMode;
        draw.hasDepthStencilState = _depthStencil != nullptr;
        if (_depthStencil != nullptr) {
            // The descriptor is copied, not the pointer, because the state object is autoreleased
            // by the device and may be gone when a test looks at the draw.
            draw.depthStencil = _depthStencil->descriptor();
        }
        // Read from a member inherited from the base class; just the front-face value is recorded.
        draw.stencilReference = _stencilReferenceValueFront;
        draw.lineWidth = _lineWidth;
        draws.push_back(draw);
    }

    backend::RenderPassDescriptor _pass;
    backend::CullMode _cullMode = backend::CullMode::None;
    backend::Buffer* _vertexBuffer = nullptr;
    backend::Buffer* _indexBuffer = nullptr;
    backend::ProgramState* _programState = nullptr;
    backend::DepthStencilState* _depthStencil = nullptr;
    float _lineWidth = 0.0f;
};

// Creates the recording objects and holds one extra reference to buffers, command buffers and
// pipelines. The caller owns the reference that comes from new and releases it as usual, yet the
// test can still inspect the object until the device is destroyed.
class RecordingDevice : public backend::Device {
public:
    ~RecordingDevice() override {
        // Released in the destructor body, while liveBuffers still exists for the buffer
        // destructors to decrement. Other holders must let go of their buffers before the device
        // is destroyed, for the same reason.
        for (backend::Buffer* buffer : buffers) {
            buffer->release();
        }
        for (Ref* object : others) {
            object->release();
        }
    }

    backend::CommandBuffer* newCommandBuffer() override {
        ++commandBuffersCreated;
        // Points to the latest command buffer; earlier ones stay alive in others but are no longer
        // reachable through this member.
        commandBuffer = new RecordingCommandBuffer;
        keep(commandBuffer);
        return commandBuffer;
    }
    backend::Buffer* newBuffer(unsigned size, backend::BufferType type, backend::BufferUsage usage) override {
        // Lets a test play out a failed allocation: the caller gets null, and neither the list nor
        // the live count changes.
        if (refuseBuffers) {
            return nullptr;
        }
        auto* buffer = new RecordingBuffer(size, type, usage, &liveBuffers);
        buffer->retain();
        buffers.push_back(buffer);
        return buffer;
    }
    backend::TextureBackend* newTexture(const backend::TextureDescriptor&) override { return nullptr; }
    backend::DepthStencilState* createDepthStencilState(const backend::DepthStencilDescriptor& d) override {
        auto* state = new RecordingDepthStencilState(d);
        // Unlike the new functions, this gives the caller no reference of its own and the device
        // keeps none, so a caller that needs the state later must retain it.
        state->autorelease();
        return state;
    }
    backend::RenderPipeline* newRenderPipeline() override {
        pipeline = new RecordingPipeline;
        keep(pipeline);
        return pipeline;
    }
    void setFrameBufferOnly(bool) override {}
    backend::Program* newProgram(const std::string&, const std::string&) override { return nullptr; }
    backend::ShaderModule* newShaderModule(backend::ShaderStage, const std::string&) override {
        return nullptr;
    }

    // The cast relies on newBuffer being what fills the list. Buffers are numbered from 0 in
    // creation order, and an index past the end throws from at().
    RecordingBuffer* buffer(std::size_t i) const { return static_cast<RecordingBuffer*>(buffers.at(i)); }

    int commandBuffersCreated = 0;
    // The device's own reference keeps a buffer counted after the renderer releases it, so the
    // number falls once that extra reference is dropped as well.
    int liveBuffers = 0;
    bool refuseBuffers = false;
    // Null until the renderer asks for a command buffer; the same holds for the pipeline below.
    RecordingCommandBuffer* commandBuffer = nullptr;
    RecordingPipeline* pipeline = nullptr;
    // Every buffer created, kept alive (one extra reference) so tests can read it afterwards.
    std::vector<backend::Buffer*> buffers;

private:
    void keep(Ref* object) {
        // Adds the reference that the destructor gives back, so an object must be passed here once
        // per creation.
        object->retain();
        others.push_back(object);
    }
    std::vector<Ref*> others;
};

}  // namespace engine::testing
