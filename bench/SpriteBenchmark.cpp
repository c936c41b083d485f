// CPU cost per sprite of visiting and drawing a scene of sprites that share one texture, so
// that the renderer merges them into one draw: the visit with its matrices and visibility
// test, the sprites' commands, the sort, the batch copy and transform. The backend behind the
// renderer does nothing; textures and programs are made once in a hidden OpenGL window, so run
// it under xvfb-run -a. The same vertex bytes copied once are the floor, and the benchmark
// reports its own time as a ratio to that copy.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/NullDevice.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/RenderPipeline.h"
#include "engine/testing/NullGraphics.h"

namespace {

using namespace engine;
using engine::benchmarks::NullDevice;

// A hidden window whose OpenGL context the textures and programs are made in.
class HiddenContext {
public:
    HiddenContext() {
        if (!glfwInit()) {
            return;
        }
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        _window = glfwCreateWindow(64, 64, "sprite benchmark", nullptr, nullptr);
        if (_window == nullptr) {
            return;
        }
        glfwMakeContextCurrent(_window);
        glewExperimental = GL_TRUE;
        _ready = glewInit() == GLEW_OK;
    }
    ~HiddenContext() {
        if (_window != nullptr) {
            glfwDestroyWindow(_window);
        }
        glfwTerminate();
    }
    HiddenContext(const HiddenContext&) = delete;
    HiddenContext& operator=(const HiddenContext&) = delete;
    bool ready() const { return _ready; }

private:
    GLFWwindow* _window = nullptr;
    bool _ready = false;
};

// The running scene's default camera over the whole 450 x 240 view, as the director answers it.
class WholeView : public VisibleArea {
public:
    const RenderCamera* defaultCamera() const override { return Camera::defaultCamera(); }
    Rect visibleRect() const override { return Rect(0.0f, 0.0f, 450.0f, 240.0f); }
};

constexpr int kCopyRepeats = 200;

// CPU time of this thread: the machine is shared, so wall time would count other work.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds one copy of count sprites' vertex bytes takes, the best of several runs.
double copySeconds(int count) {
    const std::vector<PosColorTexVertex> source(static_cast<std::size_t>(count) * 4);
    std::vector<PosColorTexVertex> target(source.size());
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double start = threadSeconds();
        for (int i = 0; i < kCopyRepeats; ++i) {
            std::memcpy(target.data(), source.data(), source.size() * sizeof(PosColorTexVertex));
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, (threadSeconds() - start) / kCopyRepeats);
    }
    return best;
}

void sceneOfSprites(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // One context for the whole run: the program cache keeps its programs across repetitions.
    static HiddenContext context;
    if (!context.ready()) {
        state.SkipWithError("no OpenGL context: run the benchmark under xvfb-run -a");
        return;
    }
    Director* director = engine::testing::createDirectorWithoutGpu();
    director->updateViewSizeInPoints(Size(450.0f, 240.0f));
    director->setProjection(Projection::Projection2D);
    {
        AutoreleasePool pool("sprite benchmark pool");
        NullDevice device;
        Renderer renderer;
        renderer.init(device);
        WholeView wholeView;
        renderer.setVisibleArea(&wholeView);

        const std::vector<unsigned char> pixels(std::size_t{16} * 16 * 4, 0xFF);
        auto* texture = new Texture2D();
        texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, 16, 16, Size(),
                              true);
        Scene* scene = Scene::create();
        for (int i = 0; i < count; ++i) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            const int column = i % 100;
            const int row = i / 100;
            sprite->setPosition(static_cast<float>(column) * 4.0f, static_cast<float>(row) * 2.0f);
            scene->addChild(sprite);
        }
        // The director installs the scene at its next frame; from then on its default camera is
        // the one the sprites' visibility test knows.
        director->runWithScene(scene);
        director->runFrame();

        const double start = threadSeconds();
        for (auto _ : state) {
            renderer.beginFrame();
            renderer.clearDrawStats();
            scene->render(&renderer, Matrix4::IDENTITY, nullptr);
            renderer.endFrame();
        }
        const double perFrame = (threadSeconds() - start) / static_cast<double>(state.iterations());
        state.counters["draws"] = static_cast<double>(renderer.drawnBatches());
        state.counters["per_sprite"] =
            benchmark::Counter(static_cast<double>(count),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["ratio_to_copy"] = perFrame / copySeconds(count);
        scene->removeAllChildren();
        texture->release();
    }
    Director::destroyInstance();
    AutoreleasePoolStack::instance().currentPool()->drain();
}

BENCHMARK(sceneOfSprites)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
