/*
 * Files a frame's commands into render queues and plays them, gathering consecutive triangle
 * commands into shared vertex and index arrays so that each batch takes one draw call. Commands
 * are filed in the current queue, which pushGroup and popGroup select; render() sorts the lists,
 * plays queue 0 and enters other queues through group commands. Triangle commands may be copied
 * into the arrays while they are still being queued, and render() takes over that early run if
 * nothing has disturbed it. init must run before anything can reach the device, and endFrame
 * resets the totals that limit a batch.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/platform/Log.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/RenderPipeline.h"

namespace engine {

namespace {

constexpr std::size_t kInitialBatchCapacity = 500;
constexpr std::size_t kVertexBufferBytes = Renderer::kVertexBatchSize * sizeof(PosColorTexVertex);
constexpr std::size_t kIndexBufferBytes = Renderer::kIndexBatchSize * sizeof(std::uint16_t);

// Takes the pointer by reference so that the member itself becomes null and a second call does
// nothing.
template <class T>
void releaseAndClear(T*& object) {
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

// Stable, so commands of equal order keep the order in which they were filed. The comparison needs
// orders that are not NaN; fileOrdered puts no NaN into the two lists sorted with it.
void sortByGlobalOrder(std::vector<RenderCommand*>& commands) {
    std::stable_sort(commands.begin(), commands.end(), [](const RenderCommand* a, const RenderCommand* b) {
        return a->globalOrder() < b->globalOrder();
    });
}

// Farthest first, so that transparent 3D geometry blends over what lies behind it.
void sortByDepthFarthestFirst(std::vector<RenderCommand*>& commands) {
    // Depths 5, 20, 5 become 20, 5, 5, with the two equal ones still in filing order.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const RenderCommand* a, const RenderCommand* b) { return a->depth() > b->depth(); });
}

// The vertex type has trivial copies and destruction, so zeroed memory from calloc holds its
// objects as they are.
PosColorTexVertex* zeroedVertices(std::size_t count) {
    static_assert(std::is_trivially_copyable_v<PosColorTexVertex> &&
                  std::is_trivially_destructible_v<PosColorTexVertex>);
    void* memory = std::calloc(count, sizeof(PosColorTexVertex));
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<PosColorTexVertex*>(memory);
}

}  // namespace

// The vertex array comes from calloc, so it has to go back through free and not delete[].
void Renderer::FreeMemory::operator()(void* memory) const { std::free(memory); }

void RenderQueue::clear() {
    negative.clear();
    opaque3D.clear();
    transparent3D.clear();
    zero.clear();
    positive.clear();
}

// The index array starts uninitialised; drawBatchedTriangles uploads only the part that
// writeToArrays has filled.
Renderer::Renderer()
    : _vertices(zeroedVertices(kVertexBatchSize)),
      _indices(new std::uint16_t[kIndexBatchSize]),
      _batches(kInitialBatchCapacity),
      _earlyBatches(kInitialBatchCapacity) {}

// Null members are skipped, so a renderer that was never initialised, or only partly, can be
// destroyed as well.
Renderer::~Renderer() {
    releaseAndClear(_commandBuffer);
    releaseAndClear(_vertexBuffer);
    releaseAndClear(_indexBuffer);
    releaseAndClear(_renderPipeline);
}

void Renderer::init() { init(*backend::Device::instance()); }

void Renderer::init(backend::Device& device) {
    // The first device stays for good: a later call returns here even if creating the buffers
    // failed, so nothing is created twice or retried.
    if (_device != nullptr) {
        return;
    }
    _device = &device;
    createBatchBuffers(device);
    _commandBuffer = device.newCommandBuffer();
    _renderPipeline = device.newRenderPipeline();
    // Either object may be missing on its own, which is why the drawing code tests for each of
    // them separately.
    if (_commandBuffer != nullptr && _renderPipeline != nullptr) {
        _commandBuffer->setRenderPipeline(_renderPipeline);
    }
}

// Either both buffers exist or neither does; without them batched triangles are not drawn.
void Renderer::createBatchBuffers(backend::Device& device) {
    std::unique_ptr<unsigned char[]> staging(new (std::nothrow) unsigned char[kVertexBufferBytes]);
    if (staging == nullptr) {
        writeLog("Renderer::init: cannot allocate %zu bytes to create the batch buffers", kVertexBufferBytes);
        return;
    }
    backend::Buffer* vertexBuffer =
        device.newBuffer(kVertexBufferBytes, backend::BufferType::Vertex, backend::BufferUsage::Dynamic);
    if (vertexBuffer == nullptr) {
        writeLog("Renderer::init: the device refused a vertex buffer of %zu bytes", kVertexBufferBytes);
        return;
    }
    backend::Buffer* indexBuffer =
        device.newBuffer(kIndexBufferBytes, backend::BufferType::Index, backend::BufferUsage::Dynamic);
    if (indexBuffer == nullptr) {
        writeLog("Renderer::init: the device refused an index buffer of %zu bytes", kIndexBufferBytes);
        // The vertex buffer is given back here because the members are set only once both buffers
        // exist; drawBatchedTriangles tests _vertexBuffer alone and relies on that.
        vertexBuffer->release();
        return;
    }
    // One staging block serves both uploads, so the index buffer must not be larger than the
    // vertex buffer. The bytes are not set to anything, since drawBatchedTriangles uploads real
    // data before each draw.
    vertexBuffer->updateData(staging.get(), kVertexBufferBytes);
    indexBuffer->updateData(staging.get(), kIndexBufferBytes);
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
}

void Renderer::beginFrame() {
    if (_commandBuffer != nullptr) {
        _commandBuffer->beginFrame();
    }
}

void Renderer::endFrame() {
    if (_commandBuffer != nullptr) {
        _commandBuffer->endFrame();
    }
    // Without this reset takeOverEarlyRun would count this frame's vertices against the next
    // frame's run and could drop a run that fits.
    _queuedTotalVertexCount = 0;
    _queuedTotalIndexCount = 0;
}

// A NaN global order is neither below nor above 0 and so lands with the 2D or 3D commands.
void Renderer::fileOrdered(RenderCommand* command) {
    RenderQueue& queue = *_currentQueue;
    // Orders 2, -1, 0 and 0.5 put -1 into negative, 0 into the 2D or 3D lists, and 2 and 0.5 into
    // positive, which render() later sorts to 0.5, 2. Being 3D matters only at order 0; a 3D
    // command with any other order is filed by that order.
    const float order = command->globalOrder();
    if (order < 0.0f) {
        queue.negative.push_back(command);
    } else if (order > 0.0f) {
        queue.positive.push_back(command);
    } else if (command->is3D()) {
        (command->isTransparent() ? queue.transparent3D : queue.opaque3D).push_back(command);
    } else {
        fileTwoD(queue, *command);
    }
}

// A command that does not join the run closes it: from there on the render reads the list.
void Renderer::addToEarlyRun(RenderCommand& command) {
    if (!_earlyRun.open) {
        return;
    }
    // The run has to match the leading commands of the list, because processCommands skips as many
    // from the front as takeOverEarlyRun reports. Once one command stays out, no later one may
    // join.
    if (_isRendering || command.kind() != RenderCommandKind::Triangles) {
        _earlyRun.open = false;
        return;
    }
    auto& triangles = static_cast<TrianglesCommand&>(command);
    if (_earlyRun.vertexCount + triangles.vertexCount() > kVertexBatchSize ||
        _earlyRun.indexCount + triangles.indexCount() > kIndexBatchSize) {
        _earlyRun.open = false;
        return;
    }
    // Writes behind the commands already in the run, using the counts from before this command;
    // they are advanced only afterwards.
    writeToArrays(triangles, _earlyRun.vertexCount, _earlyRun.indexCount);
    _earlyRun.vertexCount += triangles.vertexCount();
    _earlyRun.indexCount += triangles.indexCount();
    // Counted before the batch is added, so that the comparison with 1 below marks the first
    // command of the run.
    ++_earlyRun.commandCount;
    _earlyBatches.add(triangles, triangles.materialId(), triangles.skipBatching(), triangles.indexCount(),
                      _earlyRun.commandCount == 1);
}

// Makes the render's state what queueing the run's commands one by one would have made it,
// and answers how many commands of the list that covers. A run the render cannot trust is
// dropped: its commands are then read again.
std::size_t Renderer::takeOverEarlyRun() {
    // Works on a copy because the member is reset at once: with commandCount at 0, later calls of
    // appendToBatches no longer see a run they could overwrite.
    const EarlyRun run = _earlyRun;
    _earlyRun.open = false;
    _earlyRun.commandCount = 0;
    const bool fits = _queuedTotalVertexCount + run.vertexCount <= kVertexBatchSize &&
                      _queuedTotalIndexCount + run.indexCount <= kIndexBatchSize;
    // The run lies at the start of the arrays and can only stand in for an empty queue. It is
    // refused if another command has been written over it, if a callback ran and may have changed
    // vertices copied earlier, or if it would push the totals past the batch limits. Returning 0
    // makes processCommands read the list from its first command.
    if (run.commandCount == 0 || !run.intact || _callbackRan || _queuedTriangleCount != 0 || !fits) {
        return 0;
    }
    // With the count and fill positions set, the next triangles command continues behind the run.
    // After a run of 3 commands with 12 vertices it becomes the fourth and is written from vertex
    // 12.
    _queuedTriangleCount = run.commandCount;
    _filledVertex = run.vertexCount;
    _filledIndex = run.indexCount;
    _queuedTotalVertexCount += run.vertexCount;
    _queuedTotalIndexCount += run.indexCount;
    std::swap(_batches, _earlyBatches);
    return run.commandCount;
}

void Renderer::render() {
    _isRendering = true;
    _callbackRan = false;
    // The opaque 3D and 2D lists are left unsorted and play in filing order. Sorting the 2D list
    // would also break the early run, which stands for its first commands.
    for (RenderQueue& queue : _renderGroups) {
        sortByDepthFarthestFirst(queue.transparent3D);
        sortByGlobalOrder(queue.negative);
        sortByGlobalOrder(queue.positive);
    }
    visitRenderQueue(_renderGroups.front());
    // Every queue is emptied, including those no group command played, because the commands are
    // only borrowed until render() ends.
    for (RenderQueue& queue : _renderGroups) {
        queue.clear();
    }
    _queuedTriangleCount = 0;
    _earlyRun = EarlyRun{};
    // The queues hold plain pointers to these commands, so they are freed only after the queues
    // have been cleared.
    _clearCommands.clear();
    _isRendering = false;
}

int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size() - 1);
}

// Until the matching popGroup, commands are filed through _currentQueue into this queue. The id is
// checked first because it is used as an index without a further test.
void Renderer::pushGroup(int renderQueueId) {
    if (renderQueueId < 0 || static_cast<std::size_t>(renderQueueId) >= _renderGroups.size()) {
        writeLog("Renderer::pushGroup: there is no render queue %d", renderQueueId);
        return;
    }
    _commandGroupStack.push_back(renderQueueId);
    _currentQueue = &_renderGroups[static_cast<std::size_t>(renderQueueId)];
}

// Queue 0 stays at the bottom of the stack.
void Renderer::popGroup() {
    if (_commandGroupStack.size() > 1) {
        _commandGroupStack.pop_back();
        _currentQueue = &_renderGroups[static_cast<std::size_t>(_commandGroupStack.back())];
    }
}

// Plays the lists in the order negative, opaque 3D, transparent 3D, 2D, positive. processCommands
// draws its remaining triangles before it returns, so each list is drawn with the depth and cull
// state set for it and nothing leaks into the next list.
void Renderer::visitRenderQueue(RenderQueue& queue) {
    processCommands(queue.negative);

    pushStateBlock();
    setDepthTestInBothDescriptors(true);
    _depthStencilDescriptor.depthWriteEnabled = true;
    _cullMode = backend::CullMode::Back;
    processCommands(queue.opaque3D);
    // Transparent geometry is still tested against the depth of the opaque objects but writes none
    // itself, so it does not hide transparent geometry drawn after it.
    _depthStencilDescriptor.depthWriteEnabled = false;
    processCommands(queue.transparent3D);
    popStateBlock();

    // Only queue 0 can take over the early run. This comes after the negative and 3D lists because
    // their triangles use the same arrays and may have overwritten it.
    const std::size_t takenOver = &queue == &_renderGroups.front() ? takeOverEarlyRun() : 0;
    processCommands(queue.zero, takenOver);
    processCommands(queue.positive);
}

// Commands are taken by index: a callback may file further commands into the list being played.
void Renderer::processCommands(std::vector<RenderCommand*>& commands, std::size_t first) {
    for (std::size_t i = first; i < commands.size(); ++i) {
        RenderCommand* command = commands[i];
        switch (command->kind()) {
            case RenderCommandKind::Triangles:
                queueTriangles(static_cast<TrianglesCommand&>(*command));
                break;
            case RenderCommandKind::Custom:
            case RenderCommandKind::Mesh:
                // Here and in the cases below, the triangles gathered so far are drawn first;
                // otherwise they would appear after a command that was filed behind them.
                drawBatchedTriangles();
                drawCustomCommand(static_cast<CustomCommand&>(*command));
                break;
            case RenderCommandKind::Group:
                drawBatchedTriangles();
                playGroup(static_cast<GroupCommand&>(*command).renderQueueId());
                break;
            case RenderCommandKind::Callback:
                drawBatchedTriangles();
                // Noted before the call. The renderer's own clears are exempt because runClear
                // touches no command, so a frame that begins with a clear can still use its early
                // run.
                _callbackRan = _callbackRan || !isClearCommand(*command);
                static_cast<CallbackCommand&>(*command).execute();
                break;
            case RenderCommandKind::CaptureScreen:
                drawBatchedTriangles();
                _callbackRan = true;
                if (_commandBuffer != nullptr) {
                    _commandBuffer->captureScreen(
                        static_cast<CaptureScreenCallbackCommand&>(*command).callback);
                }
                break;
            default:
                break;
        }
    }
    drawBatchedTriangles();
}

// The totals are reset only here and by endFrame, so they keep growing across the lists of a
// frame; an overflow may therefore find nothing queued, which draws nothing.
void Renderer::queueTriangles(TrianglesCommand& command) {
    // Tested before the totals are touched: a command this large would not fit even into empty
    // arrays, and skipping it leaves the current batch as it is.
    if (command.vertexCount() > kVertexBatchSize || command.indexCount() > kIndexBatchSize) {
        writeLog(
            "Renderer::render: a triangles command of %u vertices and %u indices exceeds the batch of %u "
            "vertices and %u indices; it is not drawn",
            command.vertexCount(), command.indexCount(), kVertexBatchSize, kIndexBatchSize);
        return;
    }
    // With room for 10 more vertices, a command of 12 first has the queued ones drawn and then
    // starts at vertex 0 with a total of 12. The totals never fall below the filled counts, so
    // passing this test also keeps writeToArrays inside the arrays.
    if (command.vertexCount() + _queuedTotalVertexCount > kVertexBatchSize ||
        command.indexCount() + _queuedTotalIndexCount > kIndexBatchSize) {
        drawBatchedTriangles();
        _queuedTotalVertexCount = 0;
        _queuedTotalIndexCount = 0;
    }
    // Has to come before appendToBatches, which takes a count of 1 as the start of a new run of
    // batches.
    ++_queuedTriangleCount;
    _queuedTotalVertexCount += command.vertexCount();
    _queuedTotalIndexCount += command.indexCount();
    appendToBatches(command);
}

// A group that is already playing, or that does not exist, would recurse or read past the
// queues: it is skipped with a log line.
void Renderer::playGroup(int renderQueueId) {
    const bool exists = renderQueueId >= 0 && static_cast<std::size_t>(renderQueueId) < _renderGroups.size();
    // Queue 0 counts as playing because render() visits it directly, without entering it in
    // _playingGroups.
    const bool playing = renderQueueId == 0 || std::find(_playingGroups.begin(), _playingGroups.end(),
                                                         renderQueueId) != _playingGroups.end();
    if (!exists || playing) {
        writeLog("Renderer::render: group command for render queue %d skipped: %s", renderQueueId,
                 exists ? "the queue is already playing" : "there is no such queue");
        return;
    }
    pushStateBlock();
    // A group starts without depth test, depth writing or culling, whatever the surrounding list
    // uses; visitRenderQueue turns them on again for the group's own 3D lists.
    setDepthTestInBothDescriptors(false);
    _depthStencilDescriptor.depthWriteEnabled = false;
    _cullMode = backend::CullMode::None;
    _playingGroups.push_back(renderQueueId);
    visitRenderQueue(_renderGroups[static_cast<std::size_t>(renderQueueId)]);
    _playingGroups.pop_back();
    popStateBlock();
}

void Renderer::drawBatchedTriangles() {
    if (_queuedTriangleCount == 0) {
        return;
    }
    // Read before startNextRun moves the batches on to their next run. It is an index and not a
    // count, so the loop below includes it.
    const unsigned lastBatch = _batches.lastBatch();
    _queuedTriangleCount = 0;
    _batches.startNextRun();
    if (_vertexBuffer != nullptr && _commandBuffer != nullptr) {
        _vertexBuffer->updateData(_vertices.get(), _filledVertex * sizeof(PosColorTexVertex));
        _indexBuffer->updateData(_indices.get(), _filledIndex * sizeof(std::uint16_t));
        for (unsigned b = 0; b <= lastBatch; ++b) {
            const TriangleBatches::Batch& batch = _batches[b];
            beginRenderPass(*batch.command);
            _commandBuffer->setVertexBuffer(_vertexBuffer);
            _commandBuffer->setIndexBuffer(_indexBuffer);
            _commandBuffer->setProgramState(batch.command->pipelineDescriptor().programState);
            // The offset is in bytes: a batch that starts at index 12 begins at byte 24.
            _commandBuffer->drawElements(backend::PrimitiveType::Triangle,
                                         backend::IndexFormat::UnsignedShort, batch.indexCount,
                                         batch.firstIndex * sizeof(std::uint16_t));
            _commandBuffer->endRenderPass();
            ++_drawnBatches;
            // Counts indices, so a quad of four vertices adds six.
            _drawnVertices += batch.indexCount;
        }
    }
    // Reset even when there are no buffers to draw with; the triangles are then dropped and the
    // next command starts at the front of the arrays.
    _filledVertex = 0;
    _filledIndex = 0;
}

// Copies a command into the batch arrays as it is queued and adds it to the batch of its
// material or starts the next batch.
void Renderer::appendToBatches(TrianglesCommand& command) {
    // Until takeOverEarlyRun is called, the run occupies the front of the arrays, and this command
    // is about to be written over it.
    if (_earlyRun.commandCount != 0) {
        _earlyRun.intact = false;
    }
    writeToArrays(command, _filledVertex, _filledIndex);
    _filledVertex += command.vertexCount();
    _filledIndex += command.indexCount();
    _batches.add(command, command.materialId(), command.skipBatching(), command.indexCount(),
                 _queuedTriangleCount == 1);
}

// Positions transformed into the renderer's space, indices rebased onto the batch.
void Renderer::writeToArrays(const TrianglesCommand& command, unsigned firstVertex, unsigned firstIndex) {
    PosColorTexVertex* vertexTarget = _vertices.get() + firstVertex;
    const PosColorTexVertex* vertexSource = command.vertices();
    // Vertices that are already transformed are copied as they are, and the model view matrix is
    // not read.
    if (command.verticesTransformed()) {
        for (std::uint32_t v = 0; v < command.vertexCount(); ++v) {
            vertexTarget[v] = vertexSource[v];
        }
    } else {
        copyTransformedVertices(vertexSource, command.vertexCount(), command.modelView(), vertexTarget);
    }
    const std::uint16_t* source = command.indices();
    std::uint16_t* indexTarget = _indices.get() + firstIndex;
    // Each command numbers its vertices from 0. Behind a quad with 4 vertices, the indices 0, 1,
    // 2, 3, 2, 1 become 4, 5, 6, 7, 6, 5.
    const auto base = static_cast<std::uint16_t>(firstVertex);
    for (std::uint32_t i = 0; i < command.indexCount(); ++i) {
        indexTarget[i] = static_cast<std::uint16_t>(source[i] + base);
    }
}

// A clear is queued as an ordinary callback command, so only its address tells it apart from other
// callbacks.
bool Renderer::isClearCommand(const RenderCommand& command) const {
    return std::any_of(
        _clearCommands.begin(), _clearCommands.end(),
        [&command](const std::unique_ptr<CallbackCommand>& clear) { return clear.get() == &command; });
}

void Renderer::drawCustomCommand(CustomCommand& command) {
    _callbackRan = _callbackRan || command.beforeCallback || command.afterCallback;
    // Runs before beginRenderPass reads the renderer's state, so a viewport or depth change made
    // in the callback applies to this draw. Both callbacks run even when there is no command
    // buffer.
    if (command.beforeCallback) {
        command.beforeCallback();
    }
    if (_commandBuffer != nullptr) {
        beginRenderPass(command);
        _commandBuffer->setVertexBuffer(command.vertexBuffer());
        _commandBuffer->setProgramState(command.pipelineDescriptor().programState);
        _commandBuffer->setLineWidth(command.lineWidth());
        if (command.drawType() == CustomCommand::DrawType::Element) {
            _commandBuffer->setIndexBuffer(command.indexBuffer());
            _commandBuffer->drawElements(command.primitiveType(), command.indexFormat(),
                                         command.indexDrawCount(), command.indexDrawOffset());
            _drawnVertices += command.indexDrawCount();
        } else {
            _commandBuffer->drawArrays(command.primitiveType(), command.vertexDrawStart(),
                                       command.vertexDrawCount());
            _drawnVertices += command.vertexDrawCount();
        }
        ++_drawnBatches;
        _commandBuffer->endRenderPass();
    }
    if (command.afterCallback) {
        command.afterCallback();
    }
}

// Applies the renderer's current state to a new pass, so state counts as it is when a command is
// drawn and not when it was queued. The caller must have checked _commandBuffer and must end the
// pass.
void Renderer::beginRenderPass(const RenderCommand& command) {
    _commandBuffer->beginRenderPass(_renderPassDescriptor);
    _commandBuffer->setViewport(_viewport.x, _viewport.y, static_cast<unsigned>(_viewport.width),
                                static_cast<unsigned>(_viewport.height));
    _commandBuffer->setCullMode(_cullMode);
    _commandBuffer->setFrontFace(_winding);
    _commandBuffer->setScissorRect(_scissorEnabled, _scissorRect.origin.x, _scissorRect.origin.y,
                                   _scissorRect.size.width, _scissorRect.size.height);
    if (_renderPipeline != nullptr) {
        _renderPipeline->update(command.pipelineDescriptor(), _renderPassDescriptor);
    }
    backend::DepthStencilState* depthStencil = nullptr;
    // With both tests off the pass gets no depth-stencil state at all, so the depth write flag and
    // compare function in the descriptor are not used.
    if (_renderPassDescriptor.depthTestEnabled || _renderPassDescriptor.stencilTestEnabled) {
        depthStencil = _device->createDepthStencilState(_depthStencilDescriptor);
    }
    _commandBuffer->setDepthStencilState(depthStencil);
    _commandBuffer->setStencilReferenceValue(_stencilReference);
}

void Renderer::clear(unsigned flags, const ColorRGBAF& color, float depth, unsigned stencil,
                     float globalOrder) {
    _clearFlags = flags;
    auto command = std::make_unique<CallbackCommand>();
    command->init(globalOrder);
    // The values are captured by copy, so a queued clear keeps them whatever the caller changes
    // later. The attachments are different: runClear reads them when the command is played.
    command->callback = [this, flags, color, depth, stencil] { runClear(flags, color, depth, stencil); };
    addCommand(command.get());
    // Moving the unique_ptr does not move the command, so the pointer just queued stays valid
    // until render() empties _clearCommands.
    _clearCommands.push_back(std::move(command));
}

// A render pass with clears and no draw; the backend performs the clears when it begins.
void Renderer::runClear(unsigned flags, const ColorRGBAF& color, float depth, unsigned stencil) {
    // A fresh descriptor carries only the requested clears and leaves _renderPassDescriptor, which
    // later draws use, without any clear request.
    backend::RenderPassDescriptor descriptor;
    if (flags & ClearFlag::Color) {
        _clearColor = color;
        descriptor.clearColorValue = {color.r, color.g, color.b, color.a};
        descriptor.needClearColor = true;
        descriptor.colorAttachmentTexture = _renderPassDescriptor.colorAttachmentTexture;
    }
    if (flags & ClearFlag::Depth) {
        descriptor.clearDepthValue = depth;
        descriptor.needClearDepth = true;
        descriptor.depthTestEnabled = true;
        descriptor.depthAttachmentTexture = _renderPassDescriptor.depthAttachmentTexture;
    }
    if (flags & ClearFlag::Stencil) {
        descriptor.clearStencilValue = static_cast<float>(stencil);
        descriptor.needClearStencil = true;
        descriptor.stencilTestEnabled = true;
        descriptor.stencilAttachmentTexture = _renderPassDescriptor.stencilAttachmentTexture;
    }
    if (_commandBuffer != nullptr) {
        _commandBuffer->beginRenderPass(descriptor);
        _commandBuffer->endRenderPass();
    }
}

bool Renderer::checkVisibility(const Matrix4& transform, const Size& size) const {
    const RenderCamera* defaultCamera = _visibleArea != nullptr ? _visibleArea->defaultCamera() : nullptr;
    const RenderCamera* camera = RenderCamera::visiting();
    // The test below applies only to the default camera. For another camera, or without a running
    // scene, the object counts as visible, so it is drawn and not wrongly left out.
    if (defaultCamera == nullptr || camera != defaultCamera) {
        return true;
    }
    Rect visibleRect = _visibleArea->visibleRect();

    const float hx = size.width * 0.5f;
    const float hy = size.height * 0.5f;
    Vector3D centre;
    transform.transformPoint(hx, hy, 0.0f, 1.0f, centre);
    const Vector2D projected = camera->projectToScreen(centre);

    // Half extents of the transformed box: the larger of its two diagonals on each axis.
    const float* m = transform.m;
    // Both diagonals are needed because rotation can make either one the wider. A box of 100 by 50
    // turned by 45 degrees gives about 53.0 and 17.7, so halfWidth is 53.0.
    const float halfWidth = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float halfHeight = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    // Growing the view by the half extents reduces the test to one point. For an unrotated box of
    // 100 by 50, a view from 0 to 480 becomes -50 to 530, so a centre at -40 still counts as
    // visible.
    visibleRect.origin.x -= halfWidth;
    visibleRect.origin.y -= halfHeight;
    visibleRect.size.width += 2.0f * halfWidth;
    visibleRect.size.height += 2.0f * halfHeight;
    return visibleRect.containsPoint(projected);
}

// Stored only; beginRenderPass applies it, so triangles queued but not yet drawn use the new
// viewport too.
void Renderer::setViewport(int x, int y, int width, int height) { _viewport = Viewport{x, y, width, height}; }

void Renderer::setScissorRect(float x, float y, float width, float height) {
    _scissorRect = Rect(x, y, width, height);
}

void Renderer::setDepthTest(bool enabled) { setDepthTestInBothDescriptors(enabled); }

void Renderer::setDepthWrite(bool enabled) { _depthStencilDescriptor.depthWriteEnabled = enabled; }

void Renderer::setDepthCompareFunction(backend::CompareFunction function) {
    _depthStencilDescriptor.depthCompareFunction = function;
}

// render() leaves these counters alone, so they add up over frames until this is called.
void Renderer::clearDrawStats() {
    _drawnBatches = 0;
    _drawnVertices = 0;
}

// Saves only depth test, depth write and cull mode. Viewport, scissor, stencil and compare
// function changes made inside a group stay in force after it.
void Renderer::pushStateBlock() {
    _stateBlockStack.push_back(StateBlock{_depthStencilDescriptor.depthTestEnabled,
                                          _depthStencilDescriptor.depthWriteEnabled, _cullMode});
}

// Needs a matching pushStateBlock, since back() on an empty stack is undefined. The entry is
// removed last because block refers to it.
void Renderer::popStateBlock() {
    const StateBlock& block = _stateBlockStack.back();
    setDepthTestInBothDescriptors(block.depthTest);
    _depthStencilDescriptor.depthWriteEnabled = block.depthWrite;
    _cullMode = block.cullMode;
    _stateBlockStack.pop_back();
}

// The two flags must agree: beginRenderPass looks at the render pass flag to decide whether a
// depth-stencil state is needed and builds that state from the other descriptor.
void Renderer::setDepthTestInBothDescriptors(bool enabled) {
    _renderPassDescriptor.depthTestEnabled = enabled;
    _depthStencilDescriptor.depthTestEnabled = enabled;
}

}  // namespace engine
