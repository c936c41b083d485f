/*
 * Runs the renderer against a recording device and checks the draws, uploads and render passes it
 * produces. Commands are filed with addCommand, sorted into lists by order and 3D flag, and played
 * by render, which packs triangles of equal material into shared vertex and index arrays and
 * flushes them before anything that cannot join the batch. The helpers own their commands while
 * the renderer keeps pointers, so they have to outlive the render call. Most expectations come
 * from the batch limits of 65536 vertices and 98304 indices, 24-byte vertices and 2-byte indices.
 * The last cases test visibility against a fixed area and need the static visiting camera, which
 * they reset at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/Log.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererGraphics.h"
#include "engine/renderer/tests/RecordingBackend.h"
#include "engine/testing/LogCapture.h"

namespace {

using namespace engine;
using namespace engine::testing;
using backend::ProgramType;

// A textured quad as a sprite submits it: its own four vertices, program state and command.
struct Sprite {
    // The initialisers follow the declaration order, which puts the program before the state that
    // is built from it. Each sprite has its own program object, yet sprites still batch, since the
    // material id uses the program's type and not its identity.
    Sprite(backend::TextureBackend* texture, float order = 0.0f,
           ProgramType type = ProgramType::PositionTextureColor)
        : program(new FakeProgram(type)),
          state(new backend::ProgramState(program)),
          _texture(texture),
          _order(order) {
        // Gives the corners (0,0), (1,0), (0,1) and (1,1). Alpha and the u coordinate also differ
        // per corner, so vertices that were swapped or mixed up on the way to the buffer are
        // noticed.
        for (int i = 0; i < 4; ++i) {
            quad[i].position = Vector3D(float(i % 2), float(i / 2), 0.0f);
            quad[i].color = ColorRGBA8(10, 20, 30, static_cast<std::uint8_t>(i));
            quad[i].texCoord = Vector2D(0.25f * float(i), 0.5f);
        }
        // Has to come before init, which reads the program type from this state to form the
        // material id.
        command.pipelineDescriptor().programState = state;
        init(Matrix4::IDENTITY);
    }
    ~Sprite() {
        state->release();
        program->release();
    }
    // Sets the command up again with the same texture and order, so a test can change the
    // transform alone.
    void init(const Matrix4& transform) {
        command.init(_order, _texture, false, BlendFunc::AlphaPremultiplied, quad, 1, transform, 0);
    }

    FakeProgram* program;
    backend::ProgramState* state;
    PosColorTexVertex quad[4]{};
    QuadCommand command;

private:
    backend::TextureBackend* _texture;
    float _order;
};

// Triangles commands of arbitrary size, to reach the batch limits.
struct Mesh {
    // The vertices stay zeroed because the tests that use meshes look at counts and indices only.
    // Meshes with the same texture share a material and are candidates for one batch.
    Mesh(std::uint32_t vertexCount, std::uint32_t indexCount, backend::TextureBackend* texture = nullptr)
        : program(new FakeProgram(ProgramType::PositionTextureColor)),
          state(new backend::ProgramState(program)),
          vertices(vertexCount),
          indices(indexCount) {
        for (std::uint32_t i = 0; i < indexCount; ++i) {
            // The modulo keeps each index inside the mesh and within 16 bits at up to 65536
            // vertices. It needs a vertex count above zero.
            indices[i] = static_cast<std::uint16_t>(i % vertexCount);
        }
        command.pipelineDescriptor().programState = state;
        command.init(0.0f, texture, BlendFunc::AlphaPremultiplied,
                     TriangleList{vertices.data(), indices.data(), vertexCount, indexCount},
                     Matrix4::IDENTITY, 0);
    }
    ~Mesh() {
        state->release();
        program->release();
    }
    FakeProgram* program;
    backend::ProgramState* state;
    std::vector<PosColorTexVertex> vertices;
    std::vector<std::uint16_t> indices;
    TrianglesCommand command;
};

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : renderer(std::make_unique<Renderer>()) {
        // Creates the two shared buffers, vertices as device buffer 0 and indices as buffer 1. The
        // helpers below depend on that order.
        renderer->init(device);
        // The command buffer is made during init, so the pointer can be taken only after it. The
        // device owns the object.
        commands = device.commandBuffer;
    }

    // Returns the indices of the latest upload. The number of flushes is checked along with it,
    // because with more than one flush the earlier batches are already overwritten in the recorded
    // contents.
    std::vector<std::uint16_t> uploadedIndices(std::size_t flushes = 1) const {
        const RecordingBuffer* buffer = device.buffer(1);
        std::vector<std::uint16_t> indices(buffer->contents.size() / 2);
        std::memcpy(indices.data(), buffer->contents.data(), indices.size() * 2);
        EXPECT_EQ(buffer->uploadSizes.size(), flushes + 1) << "one upload at creation, then one per flush";
        return indices;
    }
    // Holds the vertices of the latest upload only, since each flush replaces the recorded
    // contents.
    std::vector<PosColorTexVertex> uploadedVertices() const {
        const RecordingBuffer* buffer = device.buffer(0);
        std::vector<PosColorTexVertex> vertices(buffer->contents.size() / sizeof(PosColorTexVertex));
        std::memcpy(vertices.data(), buffer->contents.data(), vertices.size() * sizeof(PosColorTexVertex));
        return vertices;
    }
    // Filters the recorded calls down to draws and captures, so a test can compare their sequence
    // without listing the state calls in between.
    std::vector<std::string> drawCalls() const {
        std::vector<std::string> draws;
        for (const std::string& call : commands->calls) {
            if (call == "drawElements" || call == "drawArrays" || call == "captureScreen") {
                draws.push_back(call);
            }
        }
        return draws;
    }

    // Members are destroyed in reverse order: the renderer releases its buffers while the device
    // still exists, and the pool goes last.
    AutoreleasePool pool{"renderer test pool"};
    RecordingDevice device;
    std::unique_ptr<Renderer> renderer;
    RecordingCommandBuffer* commands = nullptr;
    FakeTexture textureA;
    FakeTexture textureB;
};

// Owns callback commands and notes the order in which they ran. It has to stay in place until the
// render is over, because the callbacks hold its address and the renderer holds the commands'.
struct Recorder {
    std::vector<std::string> played;
    std::vector<std::unique_ptr<CallbackCommand>> commands;

    CallbackCommand* add(Renderer& renderer, const std::string& name, float order) {
        auto command = std::make_unique<CallbackCommand>();
        command->init(order);
        command->callback = [this, name] { played.push_back(name); };
        renderer.addCommand(command.get());
        commands.push_back(std::move(command));
        // The local pointer was emptied by the move above, so the result is taken from the vector.
        return commands.back().get();
    }
};

// Negative orders play first, then zero, then positive. Within a list the sort has to be stable:
// "negative -1" was filed before "negative -1 again" and stays ahead of it, and the two zeros and
// the two ones behave alike.
TEST_F(RendererTest, PlaysByGlobalOrderAndKeepsSubmissionOrderForEqualKeys) {
    Recorder recorder;
    recorder.add(*renderer, "positive 1", 1.0f);
    recorder.add(*renderer, "zero a", 0.0f);
    recorder.add(*renderer, "negative -1", -1.0f);
    recorder.add(*renderer, "positive 0.5", 0.5f);
    recorder.add(*renderer, "zero b", 0.0f);
    recorder.add(*renderer, "positive 1 again", 1.0f);
    recorder.add(*renderer, "clear-ordered -10000", -10000.0f);
    recorder.add(*renderer, "negative -1 again", -1.0f);
    renderer->render();
    EXPECT_EQ(recorder.played,
              (std::vector<std::string>{"clear-ordered -10000", "negative -1", "negative -1 again", "zero a",
                                        "zero b", "positive 0.5", "positive 1", "positive 1 again"}));

    recorder.played.clear();
    // No command is filed again here, so whatever played now would be left over from the first
    // render.
    renderer->render();
    EXPECT_TRUE(recorder.played.empty()) << "render() forgets what it played";
}

TEST_F(RendererTest, ThreeDCommandsPlayBetweenNegativeAndZeroWithDepthState) {
    struct Depth3D : CallbackCommand {
        // Sets the fields directly, so a chosen depth can be tested without a camera or a
        // transform.
        void place(float d, bool transparent) {
            _is3D = true;
            _depth = d;
            setTransparent(transparent);
        }
    };
    Recorder recorder;
    std::vector<std::unique_ptr<Depth3D>> threeD;
    std::vector<std::string> played;
    // Files a 3D callback and keeps it in threeD, which has to hold it until render has run.
    const auto add3D = [&](const std::string& name, float depth, bool transparent) {
        auto command = std::make_unique<Depth3D>();
        command->place(depth, transparent);
        command->callback = [&recorder, name] { recorder.played.push_back(name); };
        renderer->addCommand(command.get());
        threeD.push_back(std::move(command));
    };
    recorder.add(*renderer, "zero", 0.0f);
    add3D("transparent near", 1.0f, true);
    add3D("opaque first", 9.0f, false);
    add3D("transparent far", 5.0f, true);
    add3D("opaque second", 1.0f, false);
    add3D("transparent near again", 1.0f, true);
    recorder.add(*renderer, "negative", -2.0f);
    renderer->render();
    // Opaque commands keep their submission order whatever their depth, here 9 before 1.
    // Transparent ones go from far to near, 5 before 1, and the two at depth 1 stay as filed. Both
    // lists play after the negative orders and before order zero.
    EXPECT_EQ(recorder.played,
              (std::vector<std::string>{"negative", "opaque first", "opaque second", "transparent far",
                                        "transparent near", "transparent near again", "zero"}));
}

TEST_F(RendererTest, ThreeDListsDrawWithDepthTestAndBackCullingThenRestoreTheState) {
    Sprite flat(&textureA);
    Sprite opaque(&textureA);
    Sprite transparent(&textureA);
    // A second init replaces the 2D setup from the constructor. The flag alone makes the command
    // 3D, with no visiting camera needed.
    opaque.command.init(0.0f, &textureA, false, BlendFunc::AlphaPremultiplied, opaque.quad, 1,
                        Matrix4::IDENTITY, kVisitFlagRenderAs3D);
    // Commands are transparent by default, so the opaque list is reached only through this call.
    opaque.command.setTransparent(false);
    transparent.command.init(0.0f, &textureA, false, BlendFunc::AlphaPremultiplied, transparent.quad, 1,
                             Matrix4::IDENTITY, kVisitFlagRenderAs3D);
    renderer->addCommand(&flat.command);
    renderer->addCommand(&opaque.command);
    renderer->addCommand(&transparent.command);
    renderer->render();

    // The three sprites share a material and would fit one draw, but the lists need different
    // depth state. The flat sprite was filed first and is still drawn last.
    ASSERT_EQ(commands->draws.size(), 3u) << "each list ends with its own flush";
    const RecordedDraw& opaqueDraw = commands->draws[0];
    EXPECT_TRUE(opaqueDraw.renderPass.depthTestEnabled);
    ASSERT_TRUE(opaqueDraw.hasDepthStencilState);
    EXPECT_TRUE(opaqueDraw.depthStencil.depthTestEnabled);
    EXPECT_TRUE(opaqueDraw.depthStencil.depthWriteEnabled);
    EXPECT_EQ(opaqueDraw.cullMode, backend::CullMode::Back);

    const RecordedDraw& transparentDraw = commands->draws[1];
    ASSERT_TRUE(transparentDraw.hasDepthStencilState);
    EXPECT_TRUE(transparentDraw.depthStencil.depthTestEnabled);
    // Transparent surfaces are tested against the depth of opaque ones but do not write their own,
    // so one of them cannot hide another drawn after it.
    EXPECT_FALSE(transparentDraw.depthStencil.depthWriteEnabled);

    const RecordedDraw& flatDraw = commands->draws[2];
    // The fixture never switched the depth test on, so the state to come back to after the 3D
    // lists is no depth test and no culling.
    EXPECT_FALSE(flatDraw.renderPass.depthTestEnabled);
    EXPECT_FALSE(flatDraw.hasDepthStencilState);
    EXPECT_EQ(flatDraw.cullMode, backend::CullMode::None);
}

TEST_F(RendererTest, SpritesOfOneMaterialShareOneDrawWithRebasedIndices) {
    Sprite first(&textureA);
    Sprite second(&textureA);
    renderer->addCommand(&first.command);
    renderer->addCommand(&second.command);
    renderer->render();

    ASSERT_EQ(commands->draws.size(), 1u);
    const RecordedDraw& draw = commands->draws[0];
    EXPECT_EQ(draw.count, 12u);
    EXPECT_EQ(draw.offsetOrStart, 0u);
    EXPECT_EQ(draw.indexFormat, backend::IndexFormat::UnsignedShort);
    EXPECT_EQ(draw.programState, second.state) << "the last command of a batch supplies its program state";
    EXPECT_EQ(draw.vertexBuffer, device.buffer(0));
    EXPECT_EQ(draw.indexBuffer, device.buffer(1));
    EXPECT_EQ(renderer->drawnBatches(), 1u);
    EXPECT_EQ(renderer->drawnVertices(), 12u);
    // The second quad's vertices follow the first four in the array, so its indices 0, 1, 2, 3, 2,
    // 1 are each raised by 4.
    EXPECT_EQ(uploadedIndices(), (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    // One batch needs one pipeline update, made with the same program state as the draw.
    ASSERT_EQ(device.pipeline->updates.size(), 1u);
    EXPECT_EQ(device.pipeline->updates[0].programState, second.state);
    EXPECT_TRUE(device.pipeline->updates[0].blendDescriptor.blendEnabled);
}

TEST_F(RendererTest, BatchedVerticesAreTransformedAndKeepColourAndTextureCoordinates) {
    Sprite moved(&textureA);
    Matrix4 translation;
    Matrix4::makeTranslation(100.0f, 200.0f, 3.0f, translation);
    Matrix4 scale;
    Matrix4::makeScale(2.0f, 3.0f, 1.0f, scale);
    // The product applies the scale first and then the translation. Corner (1, 1) becomes (2, 3)
    // and ends up at (102, 203, 3).
    moved.init(translation * scale);
    renderer->addCommand(&moved.command);
    renderer->render();

    const std::vector<PosColorTexVertex> vertices = uploadedVertices();
    ASSERT_EQ(vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertices[i].position,
                  Vector3D(100.0f + 2.0f * float(i % 2), 200.0f + 3.0f * float(i / 2), 3.0f));
        EXPECT_EQ(vertices[i].color, moved.quad[i].color);
        EXPECT_EQ(vertices[i].texCoord, moved.quad[i].texCoord);
    }
    // The transform is applied to the copies in the batch. If it changed the sprite's own
    // vertices, each new frame would move them again.
    EXPECT_EQ(moved.quad[1].position, Vector3D(1.0f, 0.0f, 0.0f)) << "the node's own vertices stay untouched";
}

// The main queue's 2D commands are written into the batch arrays as they are filed; the
// render reads them again only when something before them could have changed them or their
// place in the arrays.
TEST_F(RendererTest, TwoDCommandsAreReadWhenFiledUnlessACallbackOrOtherTrianglesCameFirst) {
    struct Case {
        const char* name;
        bool callbackFirst;
        bool trianglesFirst;
        float expectedX;
    };
    const Case cases[] = {
        {"nothing before them: drawn as filed", false, false, 0.0f},
        {"a callback before them may change them: read again", true, false, 50.0f},
        {"triangles before them take the front of the arrays", false, true, 0.0f},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The device is shared by the cases, so draws recorded by an earlier case have to go
        // before this one is counted.
        commands->draws.clear();
        // Order -1 plays and is flushed before the order 0 sprite. The other texture and the
        // altered colour make leftovers of this sprite recognisable in the upload.
        Sprite front(&textureB, -1.0f);
        front.quad[3].color = ColorRGBA8(1, 2, 3, 4);
        Sprite filed(&textureA);
        CallbackCommand moveAfterFiling;
        // Order -2 makes the callback run before the sprite is drawn, even though it is filed
        // after it.
        moveAfterFiling.init(-2.0f);
        // Writes to the source vertices after they have been copied into the batch arrays. The 50
        // can reach the upload only if the renderer reads the sprite again.
        moveAfterFiling.callback = [&filed] { filed.quad[0].position.x = 50.0f; };
        if (testCase.trianglesFirst) {
            renderer->addCommand(&front.command);
        }
        renderer->addCommand(&filed.command);
        if (testCase.callbackFirst) {
            renderer->addCommand(&moveAfterFiling);
        } else {
            filed.quad[0].position.x = 0.0f;
        }
        renderer->render();

        ASSERT_EQ(commands->draws.size(), testCase.trianglesFirst ? 2u : 1u);
        const std::vector<PosColorTexVertex> vertices = uploadedVertices();
        ASSERT_EQ(vertices.size(), 4u) << "the last upload holds the 2D sprite alone";
        EXPECT_EQ(vertices[0].position.x, testCase.expectedX);
        EXPECT_EQ(vertices[1].position, Vector3D(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(vertices[3].color, filed.quad[3].color);
        // Read by hand because uploadedIndices also checks the number of uploads, and that number
        // keeps growing from case to case.
        const RecordingBuffer* indexBuffer = device.buffer(1);
        std::vector<std::uint16_t> indices(indexBuffer->contents.size() / 2);
        std::memcpy(indices.data(), indexBuffer->contents.data(), indices.size() * 2);
        // The indices start at 0 in all cases. When the front sprite was filed first, this one was
        // not first into the arrays, so it has to be based anew at the front.
        EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1}));
    }
}

// A second render in one frame starts with the totals of the first: batches must split where
// queueing the commands one by one splits them, however the arrays were filled.
TEST_F(RendererTest, ASecondRenderOfTheFrameSplitsBatchesAsTheFirstLeftTheTotals) {
    // Leaves 60000 vertices in the running total, because endFrame is not called before the second
    // render.
    Mesh first(60000, 6);
    renderer->addCommand(&first.command);
    renderer->render();

    // With 60000 carried over, a would reach 66000 and passes the limit of 65536, so counting
    // restarts and a and b total 6100. After the custom draw c brings that to 36100, and d would
    // make 66100, so it begins another batch.
    Mesh a(6000, 6, &textureA), b(100, 6, &textureA), c(30000, 6, &textureA), d(30000, 6, &textureA);
    CustomCommand custom;
    custom.setDrawType(CustomCommand::DrawType::Array);
    // An array draw that cannot join the triangles. It forces a flush between b and c but leaves
    // the vertex total running.
    custom.setVertexDrawInfo(0, 3);
    commands->draws.clear();
    for (RenderCommand* command :
         std::vector<RenderCommand*>{&a.command, &b.command, &custom, &c.command, &d.command}) {
        renderer->addCommand(command);
    }
    renderer->render();
    renderer->endFrame();

    ASSERT_EQ(commands->draws.size(), 4u)
        << "a and b overflow the first render's totals, which start over; d overflows a, b and c";
    EXPECT_EQ(commands->draws[0].count, 12u);
    EXPECT_FALSE(commands->draws[1].elements);
    EXPECT_EQ(commands->draws[2].count, 6u);
    EXPECT_EQ(commands->draws[3].count, 6u);
}

TEST_F(RendererTest, MaterialChangesSplitBatchesAtTheRightIndexOffsets) {
    // a3 has the material of a1 and a2 but comes after b1. Only neighbours are merged, since
    // pulling a3 forward would change what covers what.
    Sprite a1(&textureA), a2(&textureA), b1(&textureB), a3(&textureA);
    for (Sprite* sprite : {&a1, &a2, &b1, &a3}) {
        renderer->addCommand(&sprite->command);
    }
    renderer->render();

    ASSERT_EQ(commands->draws.size(), 3u);
    EXPECT_EQ(commands->draws[0].count, 12u);
    EXPECT_EQ(commands->draws[0].offsetOrStart, 0u);
    EXPECT_EQ(commands->draws[1].count, 6u);
    EXPECT_EQ(commands->draws[1].offsetOrStart, 24u) << "byte offset of index 12";
    EXPECT_EQ(commands->draws[2].count, 6u);
    // Offsets are in bytes: 18 indices of 2 bytes precede the third batch. A batch starts where
    // the previous one ended and not at zero, as all three share one upload.
    EXPECT_EQ(commands->draws[2].offsetOrStart, 36u);
    EXPECT_EQ(commands->draws[2].programState, a3.state);
    EXPECT_EQ(renderer->drawnBatches(), 3u);
    EXPECT_EQ(renderer->drawnVertices(), 24u);
    EXPECT_EQ(device.buffer(1)->uploadSizes.back(), 48u) << "one index upload for all three batches";
}

TEST_F(RendererTest, CommandsThatSkipBatchingDrawAlone) {
    Sprite first(&textureA), skipping(&textureA), after(&textureA), last(&textureA);
    // The sprite keeps the same material as its neighbours, so the split on both sides of it is
    // due to this flag alone.
    skipping.command.setSkipBatching(true);
    for (Sprite* sprite : {&first, &skipping, &after, &last}) {
        renderer->addCommand(&sprite->command);
    }
    renderer->render();
    ASSERT_EQ(commands->draws.size(), 3u);
    EXPECT_EQ(commands->draws[0].count, 6u);
    EXPECT_EQ(commands->draws[1].count, 6u);
    EXPECT_EQ(commands->draws[1].programState, skipping.state);
    EXPECT_EQ(commands->draws[2].count, 12u) << "after a skipping command the next two batch again";
    // The sprite before and the skipping one take 6 indices each, so the third batch starts at
    // index 12, which is byte 24.
    EXPECT_EQ(commands->draws[2].offsetOrStart, 24u);

    commands->draws.clear();
    // With the skipping command at the head there is no earlier batch to close. It must not
    // produce an empty one, and the next sprite must still not join it.
    renderer->addCommand(&skipping.command);
    renderer->addCommand(&first.command);
    renderer->render();
    ASSERT_EQ(commands->draws.size(), 2u) << "a skipping first command fills the first batch alone";
    EXPECT_EQ(commands->draws[0].offsetOrStart, 0u);
    EXPECT_EQ(commands->draws[1].offsetOrStart, 12u);
}

TEST_F(RendererTest, CustomCallbackAndCaptureCommandsFlushTheBatchFirst) {
    Sprite a1(&textureA), a2(&textureA), a3(&textureA), a4(&textureA);
    CustomCommand custom;
    custom.setDrawType(CustomCommand::DrawType::Array);
    // For array draws these are the first vertex and the vertex count, and they reach the draw
    // call unchanged.
    custom.setVertexDrawInfo(2, 9);
    CallbackCommand callback;
    int callbacks = 0;
    callback.callback = [&] {
        ++callbacks;
        // Runs in the middle of render. The three draws so far are a1, the custom command and a2;
        // a callback may change graphics state, so what was queued before it has to be out
        // already.
        EXPECT_EQ(commands->draws.size(), 3u) << "the sprites before the callback are drawn already";
    };
    CaptureScreenCallbackCommand capture;
    int captures = 0;
    capture.callback = [&](const unsigned char*, int, int) { ++captures; };

    // All of them have the same order, so they play as listed here.
    for (RenderCommand* command : std::vector<RenderCommand*>{&a1.command, &custom, &a2.command, &callback,
                                                              &a3.command, &capture, &a4.command}) {
        renderer->addCommand(command);
    }
    renderer->render();
    EXPECT_EQ(drawCalls(), (std::vector<std::string>{"drawElements", "drawArrays", "drawElements",
                                                     "drawElements", "captureScreen", "drawElements"}));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(captures, 1);
    // Four sprite draws and one custom draw. The callback and the capture are not counted as
    // batches.
    EXPECT_EQ(renderer->drawnBatches(), 5u);
    EXPECT_EQ(renderer->drawnVertices(), 4u * 6u + 9u)
        << "indices for element draws, vertices for array draws";
    EXPECT_EQ(commands->draws[1].offsetOrStart, 2u);
    EXPECT_EQ(commands->draws[1].count, 9u);
}

TEST_F(RendererTest, CustomElementDrawUsesItsOwnBuffersAndCallbacks) {
    CustomCommand custom;
    custom.createVertexBuffer(24, 4, backend::BufferUsage::Static, device);
    custom.createIndexBuffer(backend::IndexFormat::UnsignedInt, 6, backend::BufferUsage::Static, device);
    // The offset is in bytes: 8 bytes skip two 4-byte indices, and the 4 drawn are the rest of the
    // 6 in the buffer.
    custom.setIndexDrawInfo(8, 4);
    custom.setPrimitiveType(backend::PrimitiveType::Line);
    custom.setLineWidth(3.0f);
    std::vector<std::string> order;
    // Noting the number of draws made so far shows that one callback runs before the draw call and
    // the other after it.
    custom.beforeCallback = [&] { order.push_back("before:" + std::to_string(commands->draws.size())); };
    custom.afterCallback = [&] { order.push_back("after:" + std::to_string(commands->draws.size())); };
    // Set on the renderer and not on the command; the value reaches the draw as the stencil
    // reference.
    renderer->setStencilReferenceValue(5);
    renderer->addCommand(&custom);
    renderer->render();

    ASSERT_EQ(commands->draws.size(), 1u);
    const RecordedDraw& draw = commands->draws[0];
    EXPECT_EQ(draw.primitive, backend::PrimitiveType::Line);
    EXPECT_EQ(draw.indexFormat, backend::IndexFormat::UnsignedInt);
    EXPECT_EQ(draw.count, 4u);
    EXPECT_EQ(draw.offsetOrStart, 8u);
    EXPECT_EQ(draw.vertexBuffer, custom.vertexBuffer());
    EXPECT_EQ(draw.indexBuffer, custom.indexBuffer());
    EXPECT_EQ(draw.lineWidth, 3.0f);
    EXPECT_EQ(draw.stencilReference, 5u);
    EXPECT_EQ(order, (std::vector<std::string>{"before:0", "after:1"}));
    EXPECT_EQ(renderer->drawnVertices(), 4u);
}

TEST_F(RendererTest, CommandThatWouldOverflowTheBatchStartsANewOne) {
    // 60000 + 6000 vertices would pass 65536, so the first mesh is flushed alone. The other two
    // then share a batch of 6100 vertices.
    Mesh big(60000, 6);
    Mesh overflowing(6000, 6);
    Mesh fitting(100, 6);
    renderer->addCommand(&big.command);
    renderer->addCommand(&overflowing.command);
    renderer->addCommand(&fitting.command);
    renderer->render();

    ASSERT_EQ(commands->draws.size(), 2u) << "the queued command is drawn before the one that does not fit";
    EXPECT_EQ(commands->draws[0].count, 6u);
    EXPECT_EQ(commands->draws[1].count, 12u);
    EXPECT_EQ(commands->draws[1].offsetOrStart, 0u) << "the new batch starts at the front of the arrays";
    // The first entry is the full-size upload made at creation. After that each flush sends only
    // the vertices in use and not the whole array.
    EXPECT_EQ(device.buffer(0)->uploadSizes,
              (std::vector<std::size_t>{65536u * 24u, 60000u * 24u, 6100u * 24u}));
    const std::vector<std::uint16_t> indices = uploadedIndices(2);
    // Entry 6 is the first index of the fitting mesh. Its own value is 0, and 6000 vertices of the
    // other mesh lie in front of it.
    EXPECT_EQ(indices[6], 6000u) << "indices of the second command are rebased onto the new batch";

    // The vertices are few, so only the index limit can split these. The 98000 are cut to 97998 to
    // make whole triangles, and 600 more would give 98598, above 98304.
    Mesh manyIndices(10, 98000);
    Mesh moreIndices(10, 600);
    commands->draws.clear();
    renderer->addCommand(&manyIndices.command);
    renderer->addCommand(&moreIndices.command);
    renderer->render();
    renderer->endFrame();
    ASSERT_EQ(commands->draws.size(), 2u) << "the index limit splits batches as well";
}

TEST_F(RendererTest, TwoCommandsThatExactlyFillTheBatchDrawTogether) {
    struct Case {
        const char* name;
        std::uint32_t firstVertices;
        std::uint32_t firstIndices;
        std::uint32_t secondVertices;
        std::uint32_t secondIndices;
    };
    // The limits are inclusive. The second mesh brings exactly what is missing, 5536 vertices in
    // one case and 306 indices in the other. Both index counts are divisible by three, so nothing
    // is cut off and the sum stays exact.
    const Case cases[] = {
        {"65536 vertices", 60000, 6, Renderer::kVertexBatchSize - 60000, 6},
        {"98304 indices", 10, 97998, 10, Renderer::kIndexBatchSize - 97998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh first(c.firstVertices, c.firstIndices);
        Mesh second(c.secondVertices, c.secondIndices);
        commands->draws.clear();
        renderer->addCommand(&first.command);
        renderer->addCommand(&second.command);
        renderer->render();
        // Ends the frame between the cases, because a second render within one frame starts from
        // the totals of the first.
        renderer->endFrame();
        ASSERT_EQ(commands->draws.size(), 1u) << "a batch filled to its last slot is still one batch";
        EXPECT_EQ(commands->draws[0].count, c.firstIndices + c.secondIndices);
    }
}

TEST_F(RendererTest, TrianglesCommandLargerThanTheBatchArraysIsRefused) {
    struct Case {
        const char* name;
        std::uint32_t vertices;
        std::uint32_t indices;
        const char* log;
    };
    // Each case is just over one limit and well within the other. The index count is 98307 because
    // 98305 or 98306 would be cut down to the permitted 98304.
    const Case cases[] = {
        {"too many vertices", 65537, 3,
         "Renderer::render: a triangles command of 65537 vertices and 3 indices exceeds the batch of 65536 "
         "vertices and 98304 indices; it is not drawn\n"},
        {"too many indices", 3, 98307,
         "Renderer::render: a triangles command of 3 vertices and 98307 indices exceeds the batch of 65536 "
         "vertices and 98304 indices; it is not drawn\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh huge(c.vertices, c.indices);
        Sprite after(&textureA);
        commands->draws.clear();
        renderer->addCommand(&huge.command);
        renderer->addCommand(&after.command);
        // Created after the commands are filed, so the captured text is what render itself logs.
        engine::testing::LogCapture log;
        renderer->render();
        EXPECT_EQ(log.text(), c.log);
        ASSERT_EQ(commands->draws.size(), 1u);
        EXPECT_EQ(commands->draws[0].count, 6u) << "the rest of the frame is drawn";
    }

    // Both limits are reached at once. The largest index is 65535, the last value that a 16-bit
    // index can hold.
    Mesh exactlyFull(65536, 98304);
    commands->draws.clear();
    renderer->addCommand(&exactlyFull.command);
    renderer->render();
    ASSERT_EQ(commands->draws.size(), 1u) << "a command that exactly fills the batch is drawn";
    EXPECT_EQ(commands->draws[0].count, 98304u);
}

TEST_F(RendererTest, BatchTableGrowsPastItsFirst500Entries) {
    std::vector<std::unique_ptr<Sprite>> sprites;
    for (int i = 0; i < 1200; ++i) {
        // Alternating textures keep neighbours from merging, so each of the 1200 sprites needs its
        // own entry in the batch table.
        sprites.push_back(std::make_unique<Sprite>(i % 2 == 0 ? &textureA : &textureB));
        renderer->addCommand(&sprites.back()->command);
    }
    renderer->render();
    ASSERT_EQ(commands->draws.size(), 1200u);
    for (std::size_t i = 0; i < commands->draws.size(); ++i) {
        // The 4800 vertices and 7200 indices fit the arrays without a flush, so the offsets run on
        // by 6 * 2 = 12 bytes per batch. Entries written before the table grew must still hold
        // their values afterwards.
        ASSERT_EQ(commands->draws[i].offsetOrStart, i * 12u) << "batch " << i;
        ASSERT_EQ(commands->draws[i].programState, sprites[i]->state) << "batch " << i;
    }
    EXPECT_EQ(renderer->drawnBatches(), 1200u);
}

TEST_F(RendererTest, ClearRunsAsARenderPassAtItsOrderAndCountsNothing) {
    Recorder recorder;
    recorder.add(*renderer, "before clear", -20000.0f);
    recorder.add(*renderer, "after clear", -1.0f);
    renderer->clearDrawStats();
    // Order -10000 lies between the two callbacks, so the clear is filed like other commands and
    // does not run at once.
    renderer->clear(ClearFlag::All, ColorRGBAF(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 3, -10000.0f);
    EXPECT_EQ(renderer->clearFlags(), ClearFlag::All);
    renderer->render();

    const std::vector<backend::RenderPassDescriptor> clears = commands->clearPasses();
    ASSERT_EQ(clears.size(), 1u);
    const backend::RenderPassDescriptor& clear = clears[0];
    EXPECT_TRUE(clear.needClearColor);
    EXPECT_TRUE(clear.needClearDepth);
    EXPECT_TRUE(clear.needClearStencil);
    // Clearing depth and stencil also switches their tests on for the clear pass, though the
    // renderer's own depth test is off.
    EXPECT_TRUE(clear.depthTestEnabled);
    EXPECT_TRUE(clear.stencilTestEnabled);
    EXPECT_TRUE(clear.needColorAttachment);
    EXPECT_EQ(clear.clearColorValue, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(clear.clearDepthValue, 1.0f);
    EXPECT_EQ(clear.clearStencilValue, 3.0f);
    EXPECT_EQ(renderer->clearColor(), ColorRGBAF(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_TRUE(commands->draws.empty()) << "an empty frame clears and draws nothing";
    // The clear is a render pass without a draw call, so the statistics stay at zero.
    EXPECT_EQ(renderer->drawnBatches(), 0u);
    EXPECT_EQ(renderer->drawnVertices(), 0u);
    EXPECT_EQ(recorder.played, (std::vector<std::string>{"before clear", "after clear"}));
}

TEST_F(RendererTest, ClearOfColourOnlyLeavesDepthAndStencilAlone) {
    renderer->clear(ClearFlag::Color, ColorRGBAF(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, -10000.0f);
    renderer->render();
    const std::vector<backend::RenderPassDescriptor> clears = commands->clearPasses();
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_TRUE(clears[0].needClearColor);
    EXPECT_FALSE(clears[0].needClearDepth);
    EXPECT_FALSE(clears[0].depthTestEnabled);
    EXPECT_FALSE(clears[0].needClearStencil);

    renderer->render();
    // The recorded passes were not emptied in between, so a clear that stayed in the queue would
    // make this 2.
    EXPECT_EQ(commands->clearPasses().size(), 1u) << "a clear is played once";
}

TEST_F(RendererTest, RenderStateReachesEveryPass) {
    // The values differ from one another, so arguments swapped on the way to the command buffer
    // would show in the checks below.
    renderer->setViewport(1, 2, 300, 400);
    renderer->setScissorRect(5.0f, 6.0f, 7.0f, 8.0f);
    renderer->setScissorEnabled(true);
    renderer->setDepthTest(true);
    renderer->setDepthWrite(true);
    renderer->setDepthCompareFunction(backend::CompareFunction::LessEqual);
    Sprite sprite(&textureA);
    renderer->addCommand(&sprite.command);
    renderer->render();

    EXPECT_EQ(commands->viewport.x, 1);
    EXPECT_EQ(commands->viewport.height, 400);
    EXPECT_TRUE(commands->scissorEnabled);
    EXPECT_EQ(commands->scissor.width, 7.0f);
    EXPECT_EQ(commands->frontFace, backend::Winding::CounterClockwise);
    EXPECT_EQ(renderer->scissorRect(), Rect(5.0f, 6.0f, 7.0f, 8.0f));
    ASSERT_EQ(commands->draws.size(), 1u);
    // The depth state appears on a 2D draw because the depth test was switched on for the renderer
    // as a whole.
    ASSERT_TRUE(commands->draws[0].hasDepthStencilState);
    EXPECT_EQ(commands->draws[0].depthStencil.depthCompareFunction, backend::CompareFunction::LessEqual);
    EXPECT_TRUE(commands->draws[0].renderPass.depthTestEnabled);
}

TEST_F(RendererTest, GroupCommandPlaysItsQueueInPlaceWithDepthTestOff) {
    renderer->setDepthTest(true);
    const int queueId = renderer->createRenderQueue();
    Recorder recorder;
    GroupCommand group;
    // The group's own place is order 0 in the main queue. The queue id tells render which list to
    // play there.
    group.init(0.0f, queueId);
    recorder.add(*renderer, "before group", 0.0f);
    // Filed before pushGroup, because after that call commands go to the group's queue and the
    // group would contain itself.
    renderer->addCommand(&group);
    renderer->pushGroup(queueId);
    // Orders count only within their own queue: 2.0 plays after -2.0 inside the group, yet before
    // "after group", which has order 0 in the main queue.
    recorder.add(*renderer, "in group, later order", 2.0f);
    recorder.add(*renderer, "in group", -2.0f);
    Sprite inGroup(&textureA);
    renderer->addCommand(&inGroup.command);
    renderer->popGroup();
    recorder.add(*renderer, "after group", 0.0f);
    // Has the same material as the sprite in the group but needs its own draw, since the depth
    // test differs between the two.
    Sprite outside(&textureA);
    renderer->addCommand(&outside.command);
    renderer->render();

    EXPECT_EQ(recorder.played,
              (std::vector<std::string>{"before group", "in group", "in group, later order", "after group"}));
    ASSERT_EQ(commands->draws.size(), 2u);
    EXPECT_FALSE(commands->draws[0].renderPass.depthTestEnabled) << "inside the group";
    EXPECT_TRUE(commands->draws[1].renderPass.depthTestEnabled) << "restored after the group";
}

TEST_F(RendererTest, GroupCommandOfAMissingOrPlayingQueueIsSkipped) {
    struct Case {
        const char* name;
        int queueId;
        const char* log;
    };
    // Queue 0 is the main queue, in which the group itself lies. Playing it from there would nest
    // without end, so a queue that is already playing is refused.
    const Case cases[] = {
        {"no such queue", 7,
         "Renderer::render: group command for render queue 7 skipped: there is no such queue\n"},
        {"never initialised", -1,
         "Renderer::render: group command for render queue -1 skipped: there is no such queue\n"},
        {"the main queue", 0,
         "Renderer::render: group command for render queue 0 skipped: the queue is already playing\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupCommand group;
        // A group that was never initialised still has the queue id -1, which the render has to
        // refuse and not use as an index.
        if (c.queueId != -1) {
            group.init(0.0f, c.queueId);
        }
        renderer->addCommand(&group);
        engine::testing::LogCapture log;
        renderer->render();
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST_F(RendererTest, QueuesCreatedWhileRenderingLeaveThePlayingQueueInPlace) {
    Recorder recorder;
    CallbackCommand creator;
    creator.callback = [&] {
        // A hundred new queues are enough to make growing storage move. The render must not
        // continue through a reference to where the playing queue used to be.
        for (int i = 0; i < 100; ++i) {
            renderer->createRenderQueue();
        }
        // Filed into the queue that is playing. It still runs in this render, after the command
        // that was already waiting.
        recorder.add(*renderer, "filed while playing", 0.0f);
    };
    renderer->addCommand(&creator);
    recorder.add(*renderer, "after the creator", 0.0f);
    renderer->render();
    EXPECT_EQ(recorder.played, (std::vector<std::string>{"after the creator", "filed while playing"}));
}

TEST_F(RendererTest, SkippedKindsAndNaNOrder) {
    struct OddCommand : RenderCommand {
        // The cast allows kinds that the command classes do not produce, so the renderer's
        // handling of unplayable kinds can be tested.
        explicit OddCommand(int kind) : RenderCommand(static_cast<RenderCommandKind>(kind)) {}
    };
    OddCommand unknown(0), quad(1), beyond(8);
    renderer->addCommand(&unknown);
    renderer->addCommand(&quad);
    renderer->addCommand(&beyond);
    Recorder recorder;
    // NaN is neither below nor above zero. Both comparisons are false, so the command lands in the
    // order 0 list, and it never reaches a sort that it could upset.
    recorder.add(*renderer, "nan", std::numeric_limits<float>::quiet_NaN());
    recorder.add(*renderer, "negative", -1.0f);
    renderer->render();
    EXPECT_TRUE(commands->draws.empty());
    EXPECT_EQ(recorder.played, (std::vector<std::string>{"negative", "nan"})) << "NaN plays with order 0";
}

TEST_F(RendererTest, SecondInitKeepsTheFirstBuffers) {
    ASSERT_EQ(device.liveBuffers, 2);
    // The fixture has already called init once. The second call must change nothing: commands
    // still points at the first command buffer, and new buffers would leave the old ones to be
    // accounted for.
    renderer->init(device);
    EXPECT_EQ(device.liveBuffers, 2);
    EXPECT_EQ(device.buffers.size(), 2u);
    EXPECT_EQ(device.commandBuffersCreated, 1);
    EXPECT_EQ(device.buffer(0)->size(), 65536u * 24u);
    EXPECT_EQ(device.buffer(0)->usage(), backend::BufferUsage::Dynamic);
    EXPECT_EQ(device.buffer(1)->size(), 98304u * 2u);
    EXPECT_EQ(device.buffer(1)->type(), backend::BufferType::Index);
    EXPECT_EQ(commands->renderPipeline, device.pipeline);

    renderer.reset();
    for (std::size_t i = 0; i < device.buffers.size(); ++i) {
        // The reference that remains belongs to the device, so the renderer has given up its own.
        EXPECT_EQ(device.buffer(i)->referenceCount(), 1u) << "the renderer released buffer " << i;
    }
}

TEST(RendererWithoutBuffers, RefusedBuffersAreLoggedAndNothingIsDrawn) {
    AutoreleasePool pool{"renderer test pool"};
    RecordingDevice device;
    // Has to be set before init, as that is where the renderer asks for its buffers.
    device.refuseBuffers = true;
    Renderer renderer;
    engine::testing::LogCapture log;
    renderer.init(device);
    // 65536 vertices of 24 bytes are 1572864 bytes. The comparison covers the whole log, so
    // nothing is reported about the index buffer.
    EXPECT_EQ(log.text(), "Renderer::init: the device refused a vertex buffer of 1572864 bytes\n");
    FakeTexture texture;
    Sprite sprite(&texture);
    renderer.addCommand(&sprite.command);
    // A sprite is queued although there is no buffer to upload it to. The render has to get
    // through it without recording a draw.
    renderer.render();
    EXPECT_TRUE(device.commandBuffer->draws.empty());
}

TEST(RendererWithoutInit, FramesRunTheirCallbacksAndDrawNothing) {
    Renderer renderer;
    FakeTexture texture;
    Sprite sprite(&texture);
    CustomCommand custom;
    int callbacks = 0;
    // The custom command cannot be drawn without a device, but its callback is expected to run all
    // the same.
    custom.beforeCallback = [&callbacks] { ++callbacks; };
    Recorder recorder;
    recorder.add(renderer, "callback", 1.0f);
    renderer.beginFrame();
    renderer.clear(ClearFlag::All, ColorRGBAF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0, -10000.0f);
    renderer.addCommand(&sprite.command);
    renderer.addCommand(&custom);
    renderer.render();
    renderer.endFrame();
    EXPECT_EQ(recorder.played, std::vector<std::string>{"callback"});
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(renderer.drawnBatches(), 0u);
}

// The director's frame through the renderer adapter: the 2D depth state at attachment and a
// clear of colour, depth and stencil with the director's values.
TEST(RendererGraphics, DirectorClearsEverythingAndDrawsWithoutDepthTestComparingLessEqual) {
    AutoreleasePool pool{"renderer graphics test pool"};
    RecordingDevice device;
    RendererGraphics graphics;
    // Initialised with the test's device through the adapter's own renderer, so the recorded draws
    // come from calls made on the adapter.
    graphics.renderer()->init(device);
    RecordingCommandBuffer* commands = device.commandBuffer;
    FakeTexture texture;
    Sprite flat(&texture);
    Sprite solid(&texture);
    solid.command.init(0.0f, &texture, false, BlendFunc::AlphaPremultiplied, solid.quad, 1, Matrix4::IDENTITY,
                       kVisitFlagRenderAs3D);
    solid.command.setTransparent(false);

    // The calls follow the order of a frame: depth state, beginFrame, clear, the commands, render,
    // endFrame.
    graphics.prepareDepthState();
    graphics.beginFrame();
    graphics.clear(ColorRGBAF(0.25f, 0.5f, 0.75f, 0.5f), 1.0f, 2, -10000.0f);
    graphics.renderer()->addCommand(&flat.command);
    graphics.renderer()->addCommand(&solid.command);
    graphics.render();
    graphics.endFrame();

    EXPECT_EQ(graphics.renderer()->clearFlags(), ClearFlag::All);
    const std::vector<backend::RenderPassDescriptor> clears = commands->clearPasses();
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_TRUE(clears[0].needClearColor);
    EXPECT_TRUE(clears[0].needClearDepth);
    EXPECT_TRUE(clears[0].needClearStencil);
    EXPECT_EQ(clears[0].clearColorValue, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_EQ(clears[0].clearDepthValue, 1.0f);
    EXPECT_EQ(clears[0].clearStencilValue, 2.0f);
    ASSERT_EQ(commands->draws.size(), 2u);
    const RecordedDraw& solidDraw = commands->draws[0];
    ASSERT_TRUE(solidDraw.hasDepthStencilState) << "3D commands switch the depth test on for themselves";
    // The comparison set by prepareDepthState applies here even though it leaves the depth test
    // off, because the 3D list switches the test on itself and keeps the comparison.
    EXPECT_EQ(solidDraw.depthStencil.depthCompareFunction, backend::CompareFunction::LessEqual);
    // The flat sprite was filed first but comes second, after the opaque 3D list, and is drawn
    // without the depth test.
    const RecordedDraw& flatDraw = commands->draws[1];
    EXPECT_FALSE(flatDraw.renderPass.depthTestEnabled);
    EXPECT_FALSE(flatDraw.hasDepthStencilState);
}

// An orthographic camera over the visible area: world points are screen points.
class FlatCamera : public RenderCamera {
public:
    float depthInView(const Matrix4&) const override { return 0.0f; }
    Vector2D projectToScreen(const Vector3D& point) const override { return {point.x, point.y}; }
};

// Hands out a camera that the test can swap or clear, so the renderer's question for the default
// camera can be given different answers.
class FixedArea : public VisibleArea {
public:
    const RenderCamera* defaultCamera() const override { return camera; }
    Rect visibleRect() const override { return {0.0f, 0.0f, 480.0f, 320.0f}; }
    const RenderCamera* camera = nullptr;
};

TEST(RendererVisibility, NodeIsVisibleWhileItsBoxReachesIntoTheVisibleArea) {
    Renderer renderer;
    FlatCamera defaultCamera, otherCamera;
    FixedArea area;
    area.camera = &defaultCamera;
    renderer.setVisibleArea(&area);
    // Nodes are tested against the area only while the visiting camera is the area's default one.
    RenderCamera::setVisiting(&defaultCamera);

    struct Case {
        const char* name;
        float centreX;
        float centreY;
        bool visible;
    };
    // Half the node size, 50, is added on each side of the 480 x 320 area, so centres from -50 to
    // 530 across and from -50 to 370 up count as visible. The edge itself is included: -50 is in,
    // while 371 is out.
    const Case cases[] = {
        {"centre 40 left of the area", -40.0f, 160.0f, true},
        {"centre 60 left of the area", -60.0f, 160.0f, false},
        {"touching the left edge", -50.0f, 160.0f, true},
        {"above the area", 240.0f, 371.0f, false},
        {"inside", 240.0f, 160.0f, true},
    };
    const Size size(100.0f, 100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 transform;
        // The transform places the node's lower left corner, so half the size is taken off the
        // wanted centre. A centre at -40 gives a translation of -90.
        Matrix4::makeTranslation(c.centreX - 50.0f, c.centreY - 50.0f, 0.0f, transform);
        EXPECT_EQ(renderer.checkVisibility(transform, size), c.visible);
    }

    Matrix4 farAway;
    // Far outside the area, so true in the checks below means that the test was skipped and not
    // that the node fits.
    Matrix4::makeTranslation(-5000.0f, 0.0f, 0.0f, farAway);
    RenderCamera::setVisiting(&otherCamera);
    EXPECT_TRUE(renderer.checkVisibility(farAway, size)) << "another camera sees everything";
    RenderCamera::setVisiting(&defaultCamera);
    area.camera = nullptr;
    EXPECT_TRUE(renderer.checkVisibility(farAway, size)) << "no running scene";
    renderer.setVisibleArea(nullptr);
    EXPECT_TRUE(renderer.checkVisibility(farAway, size)) << "no visible area";
    // The cameras are local objects, so the static pointer must not outlive this test.
    RenderCamera::setVisiting(nullptr);
}

TEST(RendererVisibility, RotatedNodeUsesTheWiderDiagonal) {
    Renderer renderer;
    FlatCamera camera;
    FixedArea area;
    area.camera = &camera;
    renderer.setVisibleArea(&area);
    RenderCamera::setVisiting(&camera);
    // A 100 x 100 node turned by 45 degrees reaches 50 * sqrt(2) = 70.7 from its centre.
    const float c = std::sqrt(0.5f);
    Matrix4 rotation;
    // Column by column this is x' = c * x - c * y and y' = c * x + c * y, a turn by 45 degrees.
    // One diagonal of the node becomes vertical and the other horizontal, so the extent across is
    // found only by taking the larger of the two.
    rotation.m[0] = c;
    rotation.m[1] = c;
    rotation.m[4] = -c;
    rotation.m[5] = c;
    const Size size(100.0f, 100.0f);
    const auto centredAt = [&](float x) {
        Matrix4 transform = rotation;
        // The centre (50, 50) maps to (0, 70.7) under the rotation alone.
        transform.m[12] = x;
        // Takes off the 70.7 by which the rotation lifts the centre, which leaves it at height
        // 160, halfway up the area. Only x then decides the result.
        transform.m[13] = 160.0f - 70.71068f;
        return transform;
    };
    // 70 is within the reach of 70.7, and 71 is not. With the unrotated half size of 50 the first
    // node would wrongly count as hidden.
    EXPECT_TRUE(renderer.checkVisibility(centredAt(-70.0f), size));
    EXPECT_FALSE(renderer.checkVisibility(centredAt(-71.0f), size));
    RenderCamera::setVisiting(nullptr);
}

}  // namespace
