// CPU cost per sprite of one renderer frame (quad init, addCommand, sort, batch copy and
// transform, index rebasing) against a backend that does nothing, beside a plain copy of the
// same vertex bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/NullDevice.h"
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
using engine::benchmarks::NullDevice;

// Drives a real renderer through complete frames over a device that discards everything, and
// reports the time per sprite. Each sprite keeps its vertices, matrix and command together,
// because the command is set up from the first two and then handed to the renderer by address.
// Sprites are built once outside the timed loop; the loop sets up the commands again, queues them
// and renders. A second benchmark copies the same amount of vertex data and reports it in the same
// unit.
struct BenchSprite {
    PosColorTexVertex quad[4]{};
    Matrix4 transform;
    QuadCommand command;
};

// Sprites laid out on a grid, each with its own transform, all sharing one material.
std::vector<std::unique_ptr<BenchSprite>> makeSprites(int count, backend::ProgramState* state) {
    // Each sprite has its own heap block, so the addresses of its quad and command stay valid when
    // the vector grows or moves.
    std::vector<std::unique_ptr<BenchSprite>> sprites;
    for (int i = 0; i < count; ++i) {
        auto sprite = std::make_unique<BenchSprite>();
        // The unit corners serve twice: scaled by 16 as positions and unscaled as texture
        // coordinates.
        const Vector2D corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int v = 0; v < 4; ++v) {
            sprite->quad[v].position = Vector3D(corners[v].x * 16.0f, corners[v].y * 16.0f, 0.0f);
            sprite->quad[v].color = ColorRGBA8(255, 255, 255, 255);
            sprite->quad[v].texCoord = corners[v];
        }
        // A hundred sprites fill a row. Sprite 250 lands in column 50 of row 2 and is moved by
        // (200, 8); with a step of 4 and a size of 16, neighbours overlap.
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
    // Declared before the other locals, so it is destroyed after them.
    AutoreleasePool pool("renderer benchmark pool");
    NullDevice device;
    // Made with new, so this function holds a reference to the program and to the state, and gives
    // both back at the end.
    auto* program = new testing::FakeProgram(backend::ProgramType::PositionTextureColor);
    auto* programState = new backend::ProgramState(program);
    auto renderer = std::make_unique<Renderer>();
    renderer->init(device);
    std::vector<std::unique_ptr<BenchSprite>> sprites = makeSprites(count, programState);

    for (auto _ : state) {
        renderer->beginFrame();
        // Cleared every frame, so the draw count read after the loop belongs to the last frame and
        // does not grow with the number of iterations.
        renderer->clearDrawStats();
        for (auto& sprite : sprites) {
            // Set up inside the timed loop because this is part of the cost per sprite. The
            // arguments differ between sprites only in quad and transform.
            sprite->command.init(0.0f, nullptr, false, BlendFunc::AlphaPremultiplied, sprite->quad, 1,
                                 sprite->transform, 0);
            renderer->addCommand(&sprite->command);
        }
        renderer->render();
        renderer->endFrame();
    }
    state.counters["draws"] = static_cast<double>(renderer->drawnBatches());
    // The flags multiply the count by the iterations, divide by the time and invert the result,
    // which leaves seconds per sprite: 1000 sprites in a 50 microsecond frame show as 50 ns.
    state.counters["per_sprite"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The renderer goes first, while the program state and program still exist; the state then
    // goes before the program it was built from.
    renderer.reset();
    programState->release();
    program->release();
}

// The floor: copying the sprites' vertex bytes into one array, as the batch does, nothing more.
void copyVertexBytes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // Four vertices per sprite, so an argument of 1000 copies 4000 vertices.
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

// Each Arg is a sprite count, read back through state.range(0).
BENCHMARK(rendererFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyVertexBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
