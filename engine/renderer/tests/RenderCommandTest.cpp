/*
 * Checks the command classes on their own, with fake programs, fake textures and a recording
 * device in place of a graphics driver. The triangles cases fill a command through init and read
 * back what it derives: index count, material id, blend state and batching flag. Other cases cover
 * depth, defaults and callbacks. The custom command cases follow buffers from creation through
 * replacement and upload to release by counting references on the device. The visiting camera is
 * static state shared between tests, so the case that sets it also clears it.
 */
#include <gtest/gtest.h>
#include <xxhash.h>

#include <string>

#include "engine/platform/Log.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/tests/RecordingBackend.h"
#include "engine/testing/LogCapture.h"

namespace {

using namespace engine;
using namespace engine::testing;
using backend::BlendFactor;
using backend::ProgramType;

// A triangles command with its own program state and geometry, as a sprite would hold them.
struct TrianglesFixture {
    // The state is built from the program, which works because program is declared before state
    // and members are initialised in declaration order. The program state goes into the descriptor
    // before init runs, since init takes the program type from there.
    explicit TrianglesFixture(ProgramType type)
        : program(new FakeProgram(type)), state(new backend::ProgramState(program)) {
        command.pipelineDescriptor().programState = state;
    }
    // Gives back the two references made in the constructor, the state first because it was built
    // on the program. The command member is destroyed only after this body has run.
    ~TrianglesFixture() {
        state->release();
        program->release();
    }

    // The vertex count is fixed at 4. The index count can be varied by the caller, up to the nine
    // entries that the index array holds.
    void init(backend::TextureBackend* texture, const BlendFunc& blend, std::uint32_t indexCount = 6) {
        command.init(0.0f, texture, blend, TriangleList{vertices, indices, 4, indexCount}, Matrix4::IDENTITY,
                     0);
    }

    FakeProgram* program;
    backend::ProgramState* state;
    PosColorTexVertex vertices[4]{};
    // The first six entries are the two triangles of a quad. The last three form a triangle
    // without area, so that a count of 7 or 9 still reads real storage.
    std::uint16_t indices[9]{0, 1, 2, 3, 2, 1, 0, 0, 0};
    TrianglesCommand command;
};

TEST(TrianglesCommand, IndexCountIsCutToWholeTriangles) {
    struct Case {
        std::uint32_t given;
        std::uint32_t drawn;
    };
    // A trailing part of a triangle is dropped: 7 indices make two triangles and one index over,
    // so 6 are drawn, and 2 indices make none. Counts divisible by three pass unchanged.
    for (const Case c : {Case{7, 6}, Case{6, 6}, Case{2, 0}, Case{9, 9}}) {
        SCOPED_TRACE(c.given);
        TrianglesFixture sprite(ProgramType::PositionTextureColor);
        sprite.init(nullptr, BlendFunc::AlphaPremultiplied, c.given);
        EXPECT_EQ(sprite.command.indexCount(), c.drawn);
    }
}

TEST(TrianglesCommand, MaterialIdHashesTextureProgramAndBlendAsLittleEndianWords) {
    // Null texture, program 6, blend One / OneMinusSrcAlpha.
    const unsigned char key[16] = {0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    // The expected value is hashed here from the literal bytes with seed 0, so a change in the
    // order, width or byte order of the four words fails the test even if the command and the
    // helper agree with each other.
    EXPECT_EQ(computeMaterialId(nullptr, ProgramType::PositionTextureColor, BlendFunc::AlphaPremultiplied),
              XXH32(key, sizeof key, 0));

    // The same inputs sent through init must give the same id as the free function, and a built-in
    // program type must leave the command open to batching.
    TrianglesFixture sprite(ProgramType::PositionTextureColor);
    sprite.init(nullptr, BlendFunc::AlphaPremultiplied);
    EXPECT_EQ(sprite.command.materialId(), XXH32(key, sizeof key, 0));
    EXPECT_FALSE(sprite.command.skipBatching());
}

TEST(TrianglesCommand, MaterialFollowsTextureProgramAndBlend) {
    FakeTexture textureA, textureB;
    TrianglesFixture sprite(ProgramType::PositionTextureColor);
    sprite.init(&textureA, BlendFunc::AlphaPremultiplied);
    // Baseline for the rest of the test: below, one input at a time is changed and the new id is
    // compared with this one.
    const std::uint32_t first = sprite.command.materialId();

    const backend::BlendDescriptor& blend = sprite.command.pipelineDescriptor().blendDescriptor;
    EXPECT_TRUE(blend.blendEnabled);
    EXPECT_EQ(blend.sourceRGBBlendFactor, BlendFactor::One);
    EXPECT_EQ(blend.sourceAlphaBlendFactor, BlendFactor::One);
    EXPECT_EQ(blend.destinationRGBBlendFactor, BlendFactor::OneMinusSrcAlpha);
    EXPECT_EQ(blend.destinationAlphaBlendFactor, BlendFactor::OneMinusSrcAlpha);

    // Nothing changed: the material is not recomputed, so blend state edited in between stays.
    sprite.command.pipelineDescriptor().blendDescriptor.blendEnabled = false;
    sprite.init(&textureA, BlendFunc::AlphaPremultiplied);
    EXPECT_EQ(sprite.command.materialId(), first);
    EXPECT_FALSE(sprite.command.pipelineDescriptor().blendDescriptor.blendEnabled);

    // A changed blend destination is enough to make init derive the material again, which also
    // overwrites the blendEnabled value set to false by hand above.
    sprite.init(&textureA, BlendFunc{BlendFactor::One, BlendFactor::One});
    EXPECT_NE(sprite.command.materialId(), first) << "only the blend destination changed";
    EXPECT_TRUE(sprite.command.pipelineDescriptor().blendDescriptor.blendEnabled);

    sprite.init(&textureB, BlendFunc::AlphaPremultiplied);
    EXPECT_NE(sprite.command.materialId(), first) << "only the texture changed";
    // Returning to the first inputs gives the first id again: the id depends on the current inputs
    // and not on what the command held before.
    sprite.init(&textureA, BlendFunc::AlphaPremultiplied);
    EXPECT_EQ(sprite.command.materialId(), first);

    // Same texture and blend as the baseline, so a different id here can come only from the
    // program type.
    TrianglesFixture other(ProgramType::PositionColor);
    other.init(&textureA, BlendFunc::AlphaPremultiplied);
    EXPECT_NE(other.command.materialId(), first) << "only the program type differs";
}

TEST(TrianglesCommand, CustomProgramSkipsBatchingAndKeepsItsMaterialId) {
    FakeTexture texture;
    TrianglesFixture sprite(ProgramType::PositionTextureColor);
    sprite.init(&texture, BlendFunc::AlphaPremultiplied);
    const std::uint32_t builtin = sprite.command.materialId();

    FakeProgram* custom = new FakeProgram(ProgramType::Custom);
    auto* customState = new backend::ProgramState(custom);
    // Swaps the program state directly in the descriptor. The fixture still owns its own state,
    // and the test owns the custom one.
    sprite.command.pipelineDescriptor().programState = customState;
    // The blend function changes together with the program. With a built-in program that alone
    // would give a new id, so finding the old one below shows that the id is not derived for a
    // custom program.
    sprite.init(&texture, BlendFunc::Additive);

    EXPECT_TRUE(sprite.command.skipBatching());
    EXPECT_EQ(sprite.command.materialId(), builtin);
    EXPECT_EQ(sprite.command.programType(), ProgramType::Custom);
    EXPECT_EQ(sprite.command.pipelineDescriptor().blendDescriptor.destinationRGBBlendFactor, BlendFactor::One)
        << "the blend state still follows the new blend function";
    // Puts the fixture's state back before the custom one is released, so the descriptor is not
    // left pointing at a state whose last test reference is gone.
    sprite.command.pipelineDescriptor().programState = sprite.state;
    customState->release();
    custom->release();
}

TEST(TrianglesCommand, InitKeepsTheTransformAndTheGeometry) {
    TrianglesFixture sprite(ProgramType::PositionTextureColor);
    Matrix4 moved;
    Matrix4::makeTranslation(3.0f, 4.0f, 5.0f, moved);
    sprite.command.init(2.5f, static_cast<backend::TextureBackend*>(nullptr), BlendFunc::Disable,
                        TriangleList{sprite.vertices, sprite.indices, 4, 6}, moved, 0);
    EXPECT_EQ(sprite.command.modelView(), moved);
    EXPECT_EQ(sprite.command.globalOrder(), 2.5f);
    // These two checks compare addresses: the command points at the caller's arrays and does not
    // copy them, so the arrays have to stay alive until the command has been rendered.
    EXPECT_EQ(sprite.command.vertices(), sprite.vertices);
    EXPECT_EQ(sprite.command.indices(), sprite.indices);
    EXPECT_EQ(sprite.command.vertexCount(), 4u);
}

class DepthCamera : public RenderCamera {
public:
    // Doubles the z translation, so a depth of 14 for a node at z = 7 can come only from the
    // camera and not straight from the matrix.
    float depthInView(const Matrix4& transform) const override { return transform.m[14] * 2.0f; }
    Vector2D projectToScreen(const Vector3D& point) const override { return {point.x, point.y}; }
};

TEST(RenderCommand, ThreeDFlagTakesTheVisitingCameraDepth) {
    CallbackCommand command;
    Matrix4 transform;
    Matrix4::makeTranslation(0.0f, 0.0f, 7.0f, transform);
    DepthCamera camera;

    // The camera is a local object behind a static pointer, so the pointer has to be cleared
    // before this test returns.
    RenderCamera::setVisiting(&camera);
    command.init(1.0f, transform, kVisitFlagRenderAs3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.depth(), 14.0f);

    RenderCamera::setVisiting(nullptr);
    // The identity has z = 0, for which the camera would have answered 0. The depth staying at 14
    // shows that init leaves it alone when there is no camera to ask.
    command.init(1.0f, Matrix4::IDENTITY, kVisitFlagRenderAs3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.depth(), 14.0f) << "without a visiting camera the depth stays";

    // Flag bits other than the 3D one do not count. Without it init resets both values, so a
    // command reused for a 2D node does not keep the old depth of 14.
    command.init(1.0f, transform, 1u | 2u);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.depth(), 0.0f);
}

TEST(RenderCommand, DefaultsOfEveryKind) {
    CustomCommand custom;
    EXPECT_EQ(custom.kind(), RenderCommandKind::Custom);
    EXPECT_TRUE(custom.isTransparent());
    EXPECT_FALSE(custom.skipBatching());
    EXPECT_EQ(custom.drawType(), CustomCommand::DrawType::Element);
    EXPECT_EQ(custom.primitiveType(), backend::PrimitiveType::Triangle);
    const backend::BlendDescriptor& blend = custom.pipelineDescriptor().blendDescriptor;
    EXPECT_EQ(blend.writeMask, 15u);
    EXPECT_FALSE(blend.blendEnabled);
    EXPECT_EQ(blend.sourceRGBBlendFactor, BlendFactor::One);
    EXPECT_EQ(blend.destinationAlphaBlendFactor, BlendFactor::Zero);

    TrianglesCommand triangles;
    EXPECT_EQ(triangles.kind(), RenderCommandKind::Triangles);
    // Before the first init the type is Custom and the id is 0.
    EXPECT_EQ(triangles.programType(), ProgramType::Custom);
    EXPECT_EQ(triangles.materialId(), 0u);
    EXPECT_EQ(CallbackCommand{}.kind(), RenderCommandKind::Callback);
    EXPECT_EQ(CaptureScreenCallbackCommand{}.kind(), RenderCommandKind::CaptureScreen);
    EXPECT_EQ(GroupCommand{}.kind(), RenderCommandKind::Group);
}

TEST(CustomCommand, BlendInitSwitchesBlendingOn) {
    CustomCommand command;
    // A blend function has one source and one destination factor. Each is used for colour and
    // alpha alike, which is why the four checks below come in equal pairs.
    command.init(-3.0f, BlendFunc::AlphaNonPremultiplied);
    const backend::BlendDescriptor& blend = command.pipelineDescriptor().blendDescriptor;
    EXPECT_EQ(command.globalOrder(), -3.0f);
    EXPECT_TRUE(blend.blendEnabled);
    EXPECT_EQ(blend.sourceRGBBlendFactor, BlendFactor::SrcAlpha);
    EXPECT_EQ(blend.sourceAlphaBlendFactor, BlendFactor::SrcAlpha);
    EXPECT_EQ(blend.destinationRGBBlendFactor, BlendFactor::OneMinusSrcAlpha);
    EXPECT_EQ(blend.destinationAlphaBlendFactor, BlendFactor::OneMinusSrcAlpha);
}

TEST(CustomCommand, BuffersAreSizedByFormatAndCapacityAndReleased) {
    RecordingDevice device;
    {
        // The inner scope destroys the command while the device lives on, so the loop after it can
        // count the references that are left.
        CustomCommand command;
        // The size is capacity times element size: 100 indices of 4 bytes give 400 bytes, and the
        // 10 short indices further down give 20. The draw count starts out equal to the capacity.
        command.createIndexBuffer(backend::IndexFormat::UnsignedInt, 100, backend::BufferUsage::Static,
                                  device);
        ASSERT_NE(command.indexBuffer(), nullptr);
        EXPECT_EQ(command.indexBuffer()->size(), 400u);
        EXPECT_EQ(command.indexBuffer()->type(), backend::BufferType::Index);
        EXPECT_EQ(command.indexDrawCount(), 100u);
        EXPECT_EQ(command.indexCapacity(), 100u);
        EXPECT_EQ(command.indexElementSize(), 4u);
        EXPECT_EQ(command.indexFormat(), backend::IndexFormat::UnsignedInt);

        command.createIndexBuffer(backend::IndexFormat::UnsignedShort, 10, backend::BufferUsage::Dynamic,
                                  device);
        EXPECT_EQ(command.indexBuffer()->size(), 20u);
        EXPECT_EQ(command.indexElementSize(), 2u);

        // Buffers are numbered in the order of creation: 0 and 1 are the index buffers, 2 and 3
        // the vertex buffers. The second vertex buffer replaces the first and holds 8 * 24 = 192
        // bytes.
        command.createVertexBuffer(24, 4, backend::BufferUsage::Dynamic, device);
        command.createVertexBuffer(24, 8, backend::BufferUsage::Dynamic, device);
        EXPECT_EQ(command.vertexBuffer()->size(), 192u);
        EXPECT_EQ(command.vertexBuffer()->usage(), backend::BufferUsage::Dynamic);
        EXPECT_EQ(command.vertexDrawCount(), 8u);
        EXPECT_EQ(command.vertexCapacity(), 8u);
        EXPECT_EQ(device.buffer(0)->referenceCount(), 1u) << "the replaced index buffer was released";
        EXPECT_EQ(device.buffer(2)->referenceCount(), 1u) << "the replaced vertex buffer was released";

        const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
        command.updateVertexBuffer(bytes, sizeof bytes);
        // The form with three arguments ends up as a partial upload, so the list of full uploads
        // on buffer 3 still has the single entry of 6 bytes.
        command.updateVertexBuffer(bytes, 2, 3);
        command.updateIndexBuffer(bytes, 4);
        EXPECT_EQ(device.buffer(3)->uploadSizes, std::vector<std::size_t>{6});
        EXPECT_EQ(device.buffer(3)->subUploads, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 3}}));
        EXPECT_EQ(device.buffer(1)->uploadSizes, std::vector<std::size_t>{4});
    }
    for (std::size_t i = 0; i < device.buffers.size(); ++i) {
        EXPECT_EQ(device.buffer(i)->referenceCount(), 1u)
            << "only the device's reference is left on buffer " << i;
    }
}

TEST(CustomCommand, BufferSizeBeyond32BitsIsRefused) {
    RecordingDevice device;
    CustomCommand command;
    engine::testing::LogCapture log;
    // 65536 * 65536 is 2^32, one more than 32 bits can hold, and would wrap to 0. The command
    // refuses before it asks the device, so no buffer is created and the pointer stays null.
    command.createVertexBuffer(65536, 65536, backend::BufferUsage::Static, device);
    EXPECT_EQ(command.vertexBuffer(), nullptr);
    EXPECT_TRUE(device.buffers.empty());
    EXPECT_EQ(log.text(),
              "CustomCommand::createVertexBuffer: 65536 vertices of 65536 bytes exceed the largest buffer\n");
}

TEST(CallbackCommand, ExecuteRunsTheCallbackWhenSet) {
    CallbackCommand command;
    // With no callback set, execute does nothing. Calling it here first shows that an empty
    // std::function is not invoked, which would throw.
    command.execute();
    int runs = 0;
    command.callback = [&runs] { ++runs; };
    command.execute();
    EXPECT_EQ(runs, 1);
}

}  // namespace
