// Collects the render commands of a frame, sorts them by global order, merges runs of triangles
// commands that share a material into single indexed draws from one large CPU batch, and plays
// everything through the backend's command buffer. One renderer per process; it owns the
// 1.7 MB CPU batch arrays.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/DrawTypes.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/TriangleBatches.h"
#include "engine/renderer/backend/RenderPassDescriptor.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

namespace backend {
class Buffer;
class CommandBuffer;
class Device;
class RenderPipeline;
}  // namespace backend

class CallbackCommand;
class CustomCommand;
class TrianglesCommand;
class VisibleArea;

// Bits of Renderer::clear.
namespace ClearFlag {
inline constexpr unsigned None = 0;
inline constexpr unsigned Color = 1;
inline constexpr unsigned Depth = 2;
inline constexpr unsigned Stencil = 4;
inline constexpr unsigned All = 7;
}  // namespace ClearFlag

// The commands of one queue, split by where they play: negative global order, 3D opaque,
// 3D transparent, global order 0 in 2D, positive global order.
struct RenderQueue {
    std::vector<RenderCommand*> negative;
    std::vector<RenderCommand*> opaque3D;
    std::vector<RenderCommand*> transparent3D;
    std::vector<RenderCommand*> zero;
    std::vector<RenderCommand*> positive;

    void clear();
};

class Renderer {
public:
    // 65536 vertices are all that 16-bit indices can address; 98304 indices are the six per
    // four-vertex quad that fill them.
    static constexpr unsigned kVertexBatchSize = 65536;
    static constexpr unsigned kIndexBatchSize = 98304;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the batch buffers, the command buffer and the render pipeline through the process
    // device, or through the given one. A second call keeps what the first one created.
    void init();
    void init(backend::Device& device);

    void beginFrame();
    void endFrame();

    // Files a command into the queue on top of the group stack; it must stay alive until
    // render() returns. The main queue's 2D triangles commands are read as they are filed:
    // one changed afterwards is drawn as it was filed, unless a callback of the render ran
    // before it. Inline for the 2D commands of order 0, which every sprite files every frame.
    void addCommand(RenderCommand* command) {
        if (command->globalOrder() == 0.0f && !command->is3D()) {
            fileTwoD(*_currentQueue, *command);
        } else {
            fileOrdered(command);
        }
    }
    // Plays and then forgets every command filed since the last render().
    void render();
    bool isRendering() const { return _isRendering; }

    // Queues a clear of the given buffers at globalOrder.
    void clear(unsigned flags, const ColorRGBAF& color, float depth, unsigned stencil, float globalOrder);
    const ColorRGBAF& clearColor() const { return _clearColor; }
    unsigned clearFlags() const { return _clearFlags; }

    // Render queues for group commands: a new queue's id, and the stack of the queue that
    // receives addCommand.
    int createRenderQueue();
    void pushGroup(int renderQueueId);
    void popGroup();

    // Whether a node of that content size under that transform can be on screen. Without a
    // visible area, without a running scene, or while another camera than the running scene's
    // default one is visiting, everything counts as visible.
    bool checkVisibility(const Matrix4& transform, const Size& size) const;
    void setVisibleArea(const VisibleArea* area) { _visibleArea = area; }

    void setViewport(int x, int y, int width, int height);
    void setScissorRect(float x, float y, float width, float height);
    void setScissorEnabled(bool enabled) { _scissorEnabled = enabled; }
    Rect scissorRect() const { return _scissorRect; }
    bool scissorEnabled() const { return _scissorEnabled; }
    void setCullMode(backend::CullMode mode) { _cullMode = mode; }
    void setWinding(backend::Winding winding) { _winding = winding; }

    // The depth test flag lives in both the render pass and the depth-stencil descriptor.
    void setDepthTest(bool enabled);
    void setDepthWrite(bool enabled);
    void setDepthCompareFunction(backend::CompareFunction function);
    void setStencilReferenceValue(unsigned value) { _stencilReference = value; }

    unsigned drawnBatches() const { return _drawnBatches; }
    unsigned drawnVertices() const { return _drawnVertices; }
    void clearDrawStats();

private:
    // The leading triangles commands of the main queue's 2D list, written into the batch
    // arrays as they were filed (see addCommand).
    struct EarlyRun {
        // Still taking commands: everything filed into the list so far is in the run.
        bool open = true;
        // Nothing else has written the arrays since.
        bool intact = true;
        std::size_t commandCount = 0;
        unsigned vertexCount = 0;
        unsigned indexCount = 0;
    };
    struct StateBlock {
        bool depthTest = false;
        bool depthWrite = false;
        backend::CullMode cullMode = backend::CullMode::None;
    };
    struct Viewport {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    void createBatchBuffers(backend::Device& device);
    void visitRenderQueue(RenderQueue& queue);
    void processCommands(std::vector<RenderCommand*>& commands, std::size_t first = 0);
    void queueTriangles(TrianglesCommand& command);
    void fileTwoD(RenderQueue& queue, RenderCommand& command) {
        queue.zero.push_back(&command);
        if (&queue == &_renderGroups.front()) {
            addToEarlyRun(command);
        }
    }
    void fileOrdered(RenderCommand* command);
    void addToEarlyRun(RenderCommand& command);
    std::size_t takeOverEarlyRun();
    void writeToArrays(const TrianglesCommand& command, unsigned firstVertex, unsigned firstIndex);
    bool isClearCommand(const RenderCommand& command) const;
    void playGroup(int renderQueueId);
    void drawBatchedTriangles();
    void appendToBatches(TrianglesCommand& command);
    void drawCustomCommand(CustomCommand& command);
    void beginRenderPass(const RenderCommand& command);
    void runClear(unsigned flags, const ColorRGBAF& color, float depth, unsigned stencil);
    void pushStateBlock();
    void popStateBlock();
    void setDepthTestInBothDescriptors(bool enabled);

    backend::Device* _device = nullptr;
    backend::RenderPipeline* _renderPipeline = nullptr;
    Viewport _viewport;
    backend::CullMode _cullMode = backend::CullMode::None;
    backend::Winding _winding = backend::Winding::CounterClockwise;
    std::vector<int> _commandGroupStack{0};
    // A deque, so that a queue created while another one plays does not move it.
    std::deque<RenderQueue> _renderGroups = std::deque<RenderQueue>(1);
    // The queue on top of the group stack; a deque does not move its queues as it grows.
    RenderQueue* _currentQueue = &_renderGroups.front();
    std::vector<int> _playingGroups;
    // Triangles commands in the arrays and not drawn yet.
    std::size_t _queuedTriangleCount = 0;

    struct FreeMemory {
        void operator()(void* memory) const;
    };
    // Zeroed by the system as pages are first touched: a small scene never makes the whole
    // 1.5 MB resident.
    std::unique_ptr<PosColorTexVertex[], FreeMemory> _vertices;
    std::unique_ptr<std::uint16_t[]> _indices;
    backend::Buffer* _vertexBuffer = nullptr;
    backend::Buffer* _indexBuffer = nullptr;

    backend::CommandBuffer* _commandBuffer = nullptr;
    backend::RenderPassDescriptor _renderPassDescriptor;
    backend::DepthStencilDescriptor _depthStencilDescriptor;

    TriangleBatches _batches;
    // The main queue's 2D commands are written into the batch arrays as they are filed, while
    // the visit has just left them in the cache, as long as that list holds nothing but
    // triangles commands that fit the arrays; the render takes that run over unless something
    // else wrote the arrays or a callback ran first, and reads the commands again otherwise.
    EarlyRun _earlyRun;
    TriangleBatches _earlyBatches;
    bool _callbackRan = false;
    unsigned _queuedTotalVertexCount = 0;
    unsigned _queuedTotalIndexCount = 0;
    unsigned _filledIndex = 0;
    unsigned _filledVertex = 0;
    unsigned _drawnBatches = 0;
    unsigned _drawnVertices = 0;
    bool _isRendering = false;

    unsigned _stencilReference = 0;
    ColorRGBAF _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    unsigned _clearFlags = ClearFlag::None;
    Rect _scissorRect;
    bool _scissorEnabled = false;
    std::vector<StateBlock> _stateBlockStack;

    // The clear commands of the frame, freed once render() has played them: a command's
    // callback cannot free the command it is running from.
    std::vector<std::unique_ptr<CallbackCommand>> _clearCommands;
    const VisibleArea* _visibleArea = nullptr;
};

}  // namespace engine
