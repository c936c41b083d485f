// A GPU device that draws nothing, for benchmarks that measure the CPU side of drawing: only
// the renderer's own buffers, command buffer and pipeline come from it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/RenderPipeline.h"

namespace engine::benchmarks {

// Implements the backend interfaces with empty bodies, so a renderer can run whole frames while
// the GPU side costs almost nothing. The renderer asks the device for its buffers, command buffer
// and pipeline, then uploads and records into them, and the data is dropped. No state is shared
// between these objects, and no order of calls is checked. Programs, textures, shader modules and
// depth-stencil states come back null, so a benchmark must bring its own program.
class NullBuffer : public backend::Buffer {
public:
    NullBuffer(std::size_t size, backend::BufferType type)
        : Buffer(size, type, backend::BufferUsage::Dynamic) {}
    // DoNotOptimize makes the compiler treat the pointer as used, so the work that filled the
    // caller's array is not removed as dead code.
    void updateData(const void* data, std::size_t) override { benchmark::DoNotOptimize(data); }
    void updateSubData(const void*, std::size_t, std::size_t) override {}
    void usingDefaultStoredData(bool) override {}
};

class NullCommandBuffer : public backend::CommandBuffer {
public:
    void beginFrame() override {}
    void beginRenderPass(const backend::RenderPassDescriptor&) override {}
    void setRenderPipeline(backend::RenderPipeline*) override {}
    void setViewport(int, int, unsigned, unsigned) override {}
    void setCullMode(backend::CullMode) override {}
    void setFrontFace(backend::Winding) override {}
    void setVertexBuffer(backend::Buffer*) override {}
    void setProgramState(backend::ProgramState*) override {}
    void setIndexBuffer(backend::Buffer*) override {}
    void drawArrays(backend::PrimitiveType, unsigned, unsigned) override {}
    // The index count is the one draw argument kept observable; the draw itself goes nowhere.
    void drawElements(backend::PrimitiveType, backend::IndexFormat, unsigned count, unsigned) override {
        benchmark::DoNotOptimize(count);
    }
    void endRenderPass() override {}
    void endFrame() override {}
    void setLineWidth(float) override {}
    void setScissorRect(bool, float, float, float, float) override {}
    void setDepthStencilState(backend::DepthStencilState*) override {}
    // The callback is dropped without being called, so code that waits for a captured picture
    // would wait forever.
    void captureScreen(backend::CaptureScreenCallback) override {}
};

class NullPipeline : public backend::RenderPipeline {
public:
    void update(const backend::PipelineDescriptor&, const backend::RenderPassDescriptor&) override {}
};

class NullDevice : public backend::Device {
public:
    // Each call allocates a new object and the device keeps no pointer to it, so giving it up is
    // left to the caller.
    backend::CommandBuffer* newCommandBuffer() override { return new NullCommandBuffer; }
    // The requested usage is ignored: NullBuffer reports Dynamic whatever was asked for.
    backend::Buffer* newBuffer(unsigned size, backend::BufferType type, backend::BufferUsage) override {
        return new NullBuffer(size, type);
    }
    backend::TextureBackend* newTexture(const backend::TextureDescriptor&) override { return nullptr; }
    backend::DepthStencilState* createDepthStencilState(const backend::DepthStencilDescriptor&) override {
        return nullptr;
    }
    backend::RenderPipeline* newRenderPipeline() override { return new NullPipeline; }
    void setFrameBufferOnly(bool) override {}
    backend::Program* newProgram(const std::string&, const std::string&) override { return nullptr; }
    backend::ShaderModule* newShaderModule(backend::ShaderStage, const std::string&) override {
        return nullptr;
    }
};

}  // namespace engine::benchmarks
