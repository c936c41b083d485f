// CPU cost per sprite of one renderer frame (quad init, addCommand, sort, batch copy and
// transform, index rebasing) against a backend that does nothing, beside a plain copy of the
// same vertex bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/RenderPipeline.h"
#include "engine/renderer/backend/tests/FakeBackendObjects.h"

namespace {

using namespace engine;

class NullBuffer : public backend::Buffer {
public:
    NullBuffer(std::size_t size, backend::BufferType type)
        : Buffer(size, type, backend::BufferUsage::Dynamic) {}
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
    void drawElements(backend::PrimitiveType, backend::IndexFormat, unsigned count, unsigned) override {
        benchmark::DoNotOptimize(count);
    }
    void endRenderPass() override {}
    void endFrame() override {}
    void setLineWidth(float) override {}
    void setScissorRect(bool, float, float, float, float) override {}
    void setDepthStencilState(backend::DepthStencilState*) override {}
    void captureScreen(backend::CaptureScreenCallback) override {}
};

class NullPipeline : public backend::RenderPipeline {
public:
    void update(const backend::PipelineDescriptor&, const backend::RenderPassDescriptor&) override {}
};

class NullDevice : public backend::Device {
public:
    backend::CommandBuffer* newCommandBuffer() override { return new NullCommandBuffer; }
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

struct BenchSprite {
    PosColorTexVertex quad[4]{};
    Matrix4 transform;
    QuadCommand command;
};

// Sprites laid out on a grid, each with its own transform, all sharing one material.
std::vector<std::unique_ptr<BenchSprite>> makeSprites(int count, backend::ProgramState* state) {
    std::vector<std::unique_ptr<BenchSprite>> sprites;
    for (int i = 0; i < count; ++i) {
        auto sprite = std::make_unique<BenchSprite>();
        const Vector2D corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int v = 0; v < 4; ++v) {
            sprite->quad[v].position = Vector3D(corners[v].x * 16.0f, corners[v].y * 16.0f, 0.0f);
            sprite->quad[v].color = ColorRGBA8(255, 255, 255, 255);
            sprite->quad[v].texCoord = corners[v];
        }
        const int column = i % 100;
        const int row = i / 100;
        Matrix4::makeTranslation(static_cast<float>(column) * 4.0f, static_cast<float>(row) * 4.0f, 0.0f,
                                 sprite->transform);
        sprite->command.pipelineDescriptor().programState = state;
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

void rendererFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AutoreleasePool pool("renderer benchmark pool");
    NullDevice device;
    auto* program = new testing::FakeProgram(backend::ProgramType::PositionTextureColor);
    auto* programState = new backend::ProgramState(program);
    auto renderer = std::make_unique<Renderer>();
    renderer->init(device);
    std::vector<std::unique_ptr<BenchSprite>> sprites = makeSprites(count, programState);

    for (auto _ : state) {
        renderer->beginFrame();
        renderer->clearDrawStats();
        for (auto& sprite : sprites) {
            sprite->command.init(0.0f, nullptr, false, BlendFunc::AlphaPremultiplied, sprite->quad, 1,
                                 sprite->transform, 0);
            renderer->addCommand(&sprite->command);
        }
        renderer->render();
        renderer->endFrame();
    }
    state.counters["draws"] = static_cast<double>(renderer->drawnBatches());
    state.counters["per_sprite"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    renderer.reset();
    programState->release();
    program->release();
}

// The floor: copying the sprites' vertex bytes into one array, as the batch does, nothing more.
void copyVertexBytes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<PosColorTexVertex> source(static_cast<std::size_t>(count) * 4);
    std::vector<PosColorTexVertex> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(PosColorTexVertex));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sprite"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(rendererFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyVertexBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
