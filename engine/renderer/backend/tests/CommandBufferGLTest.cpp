// The command buffer, pipeline, depth-stencil state, buffers and device information on the
// real driver: render passes and clears, GL state around draws, and drawn pixels read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/DeviceInfo.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/opengl/BufferGL.h"
#include "engine/renderer/backend/opengl/CommandBufferGL.h"
#include "engine/renderer/backend/opengl/ProgramGL.h"
#include "engine/renderer/backend/opengl/RenderPipelineGL.h"
#include "engine/renderer/backend/opengl/TextureGL.h"
#include "engine/renderer/backend/tests/GLContextFixture.h"
#include "engine/renderer/shaders/BuiltinProgramSources.h"

namespace engine::backend {
namespace {

using engine::testing::GLContextTest;

// One interleaved vertex of 24 bytes: position at offset 0, colour at 12, texture coordinates at
// 16. describeVertexLayout repeats these offsets as literals, so moving or resizing a member means
// changing both places.
struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};
// Padding would change the stride and shift the attributes that follow it. The assertion stops the
// build before a draw could read misplaced data.
static_assert(sizeof(Vertex) == 24);

// In the column-major order GL uses, elements 12 to 14 hold the translation. The callback test
// relies on this when it changes element 12.
constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// With a side of 4, the quad's split at x = 0 falls between columns 1 and 2. Column 0 therefore
// samples the left half and column 3 the right half.
constexpr unsigned kTargetSide = 4;

bool isEnabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

// For state with a single value only. glGetIntegerv writes as many integers as the state has, so
// the scissor box and the colour mask are read into arrays of four instead. Booleans arrive as 0
// or 1, which lets the depth write mask be compared with GL_TRUE.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A quad over the whole viewport in one colour, split into a left and a right half so that an
// index offset can pick the right half alone.
std::vector<Vertex> quadVertices(uint8_t r, uint8_t g, uint8_t b) {
    // Vertices 0 to 3 are the corners of the left half, and 1, 3, 4 and 5 those of the right half.
    // Vertices 1 and 3 lie on x = 0 and are shared.
    return {
        {-1, -1, 0, r, g, b, 255, 0, 0}, {0, -1, 0, r, g, b, 255, 0, 0}, {-1, 1, 0, r, g, b, 255, 0, 0},
        {0, 1, 0, r, g, b, 255, 0, 0},   {1, -1, 0, r, g, b, 255, 0, 0}, {1, 1, 0, r, g, b, 255, 0, 0},
    };
}
// The first six indices draw the left half and the last six the right half. With two bytes an
// index, the right half starts at byte 12.
const std::vector<uint16_t> kQuadIndices{0, 1, 2, 2, 1, 3, 1, 4, 3, 3, 4, 5};

// Builds a fresh command buffer, pipeline, program and set of buffers for each test. A typical
// test begins a pass through one of the helpers, which also updates the pipeline, then draws and
// checks either GL state or pixels. GL state belongs to the context and not to these objects, so
// tests that change it directly put back what a later test could trip over.
class CommandBufferGLTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be checked
        // here before anything touches the device.
        if (HasFatalFailure()) {
            return;
        }
        device = Device::instance();
        commandBuffer = device->newCommandBuffer();
        pipeline = device->newRenderPipeline();
        // The command buffer takes its own reference to the pipeline, which is why the reference
        // count tests expect 2 for it and not 1.
        commandBuffer->setRenderPipeline(pipeline);
        const auto sources = shaders::builtinProgramSources(ProgramType::PositionTextureColor, {});
        program = device->newProgram(sources->vertex, sources->fragment);
        programState = new ProgramState(program);
        describeVertexLayout(programState);
        // With the identity matrix, vertex positions are already clip coordinates, so -1 to 1
        // spans the viewport.
        programState->setUniform(programState->uniformLocation(BuiltinUniform::MvpMatrix), kIdentity.data(),
                                 sizeof kIdentity);

        // A single opaque white texel lets the vertex colour come through unchanged, so pixel
        // checks can compare with the colours given to the vertices. The texture coordinates, all
        // 0, make no difference.
        TextureDescriptor white;
        white.width = 1;
        white.height = 1;
        whiteTexture = static_cast<Texture2DBackend*>(device->newTexture(white));
        const uint8_t opaqueWhite[4] = {255, 255, 255, 255};
        whiteTexture->updateData(opaqueWhite, 1, 1, 0);
        programState->setTexture(programState->uniformLocation(BuiltinUniform::Texture), 0, whiteTexture);

        // The render target gets a size but no contents. Tests that read pixels clear it first or
        // in the same pass, so that nothing depends on what the texture held before.
        TextureDescriptor target;
        target.width = kTargetSide;
        target.height = kTargetSide;
        targetTexture = static_cast<Texture2DBackend*>(device->newTexture(target));

        // Room for exactly the six vertices of quadVertices, 144 bytes. The blending test
        // overwrites them with six others, so a replacement must not hold more.
        vertexBuffer = device->newBuffer(6 * sizeof(Vertex), BufferType::Vertex, BufferUsage::Dynamic);
        indexBuffer = device->newBuffer(12 * 2, BufferType::Index, BufferUsage::Static);
        const std::vector<Vertex> vertices = quadVertices(255, 0, 0);
        vertexBuffer->updateData(vertices.data(), vertices.size() * sizeof(Vertex));
        indexBuffer->updateData(kQuadIndices.data(), kQuadIndices.size() * 2);
    }

    // googletest runs this even after SetUp has failed, so members may still be null and the
    // context may be missing.
    void TearDown() override {
        // Drops the one reference the fixture holds on each object. The device is not in the list
        // because the fixture only borrows the shared instance.
        for (Ref* object : std::initializer_list<Ref*>{vertexBuffer, indexBuffer, targetTexture, whiteTexture,
                                                       programState, program, pipeline, commandBuffer}) {
            if (object) {
                object->release();
            }
        }
        // Without a context the GL entry points were never loaded.
        if (!testing::GLContext::instance().ready()) {
            return;
        }
        // The draw and read buffers are state of the bound framebuffer, and GL_BACK is only valid
        // for the window's. Framebuffer 0 must therefore be bound before the next two calls.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }

    // Ties the shader's attribute locations to the byte offsets in Vertex. Only the colour is
    // normalised, so that a byte of 255 reaches the shader as 1.0; positions and texture
    // coordinates are floats already.
    void describeVertexLayout(ProgramState* state) const {
        VertexLayout* layout = state->vertexLayout();
        layout->setAttribute("a_position", state->attributeLocation(BuiltinAttribute::Position),
                             VertexFormat::Float3, 0, false);
        layout->setAttribute("a_texCoord", state->attributeLocation(BuiltinAttribute::TexCoord),
                             VertexFormat::Float2, 16, false);
        layout->setAttribute("a_color", state->attributeLocation(BuiltinAttribute::Color),
                             VertexFormat::UByte4, 12, true);
        layout->setLayout(sizeof(Vertex));
    }

    // Only names the target as colour attachment. Clears and other options are left for the caller
    // to set on the returned copy.
    RenderPassDescriptor passIntoTarget() const {
        RenderPassDescriptor pass;
        pass.colorAttachmentTexture = targetTexture;
        return pass;
    }

    // Begins the pass before updating the pipeline and hands the same descriptor to both. The
    // pipeline always gets the fixture's programState, so a test with its own program must call
    // update again afterwards. Leaving out blend gives the default blend state, which also resets
    // what an earlier pass set.
    void beginPassIntoTarget(const RenderPassDescriptor& pass, const BlendDescriptor& blend = {}) {
        commandBuffer->beginRenderPass(pass);
        commandBuffer->setViewport(0, 0, kTargetSide, kTargetSide);
        PipelineDescriptor descriptor;
        descriptor.programState = programState;
        descriptor.blendDescriptor = blend;
        pipeline->update(descriptor, pass);
    }

    // The window's framebuffer has the stencil bits that reference values are clamped to.
    void beginPassOnWindow() {
        // No attachment texture is set, so the pass goes to the window's framebuffer.
        const RenderPassDescriptor pass;
        commandBuffer->beginRenderPass(pass);
        commandBuffer->setViewport(0, 0, kTargetSide, kTargetSide);
        PipelineDescriptor descriptor;
        descriptor.programState = programState;
        pipeline->update(descriptor, pass);
    }

    // Sets the buffers and program state again on each call because a draw releases them. Cull
    // mode, stencil reference and depth-stencil state are not touched here; tests set those
    // beforehand.
    void drawQuad() {
        commandBuffer->setVertexBuffer(vertexBuffer);
        commandBuffer->setIndexBuffer(indexBuffer);
        commandBuffer->setProgramState(programState);
        commandBuffer->drawElements(PrimitiveType::Triangle, IndexFormat::UnsignedShort, 12, 0);
    }

    // RGBA of the target's pixel at column x of the bottom row.
    std::array<uint8_t, 4> targetPixel(unsigned x) {
        // x must be below kTargetSide, since only one row of four pixels is read. The callback
        // fills a local by reference, so this counts on getBytes calling it before it returns.
        // Column 3, for instance, is copied from byte 12 of the row.
        std::array<uint8_t, 4> pixel{};
        targetTexture->getBytes(0, 0, kTargetSide, 1, false,
                                [&](const unsigned char* pixels, unsigned, unsigned) {
                                    std::memcpy(pixel.data(), pixels + x * 4, 4);
                                });
        return pixel;
    }

    // Shared instance, neither created nor released by the fixture.
    Device* device = nullptr;
    // From here on each pointer owns one reference, released in TearDown. They start as null so
    // that a SetUp that stops early leaves nothing invalid to release.
    CommandBuffer* commandBuffer = nullptr;
    RenderPipeline* pipeline = nullptr;
    Program* program = nullptr;
    ProgramState* programState = nullptr;
    Texture2DBackend* whiteTexture = nullptr;
    Texture2DBackend* targetTexture = nullptr;
    Buffer* vertexBuffer = nullptr;
    Buffer* indexBuffer = nullptr;
};

// The clear is blue and the quad red, so a half that was not drawn would show up as blue. One
// column is checked in each half.
TEST_F(CommandBufferGLTest, IndexedDrawOfTexturedVerticesReachesTheColourAttachment) {
    RenderPassDescriptor pass = passIntoTarget();
    pass.needClearColor = true;
    pass.clearColorValue = {0, 0, 1, 1};
    beginPassIntoTarget(pass);
    drawQuad();
    EXPECT_EQ(targetPixel(0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(targetPixel(3), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(CommandBufferGLTest, IndexOffsetInBytesSelectsTheFirstIndexDrawn) {
    RenderPassDescriptor pass = passIntoTarget();
    pass.needClearColor = true;
    pass.clearColorValue = {0, 0, 1, 1};
    beginPassIntoTarget(pass);
    commandBuffer->setVertexBuffer(vertexBuffer);
    commandBuffer->setIndexBuffer(indexBuffer);
    commandBuffer->setProgramState(programState);
    // Six indices from byte 12 are 1, 4, 3, 3, 4, 5, the two triangles of the right half. Column 0
    // keeps the blue clear colour and column 3 turns red. Were the offset counted in indices, the
    // draw would start past the twelfth and last one.
    commandBuffer->drawElements(PrimitiveType::Triangle, IndexFormat::UnsignedShort, 6, 6 * 2);
    EXPECT_EQ(targetPixel(0), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(targetPixel(3), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

// After the draw only the fixture's references to the buffers and program state remain. The
// pipeline stays at 2 because the command buffer keeps it across draws.
TEST_F(CommandBufferGLTest, ADrawReleasesItsBuffersAndProgramState) {
    beginPassIntoTarget(passIntoTarget());
    drawQuad();
    EXPECT_EQ(vertexBuffer->referenceCount(), 1u);
    EXPECT_EQ(indexBuffer->referenceCount(), 1u);
    EXPECT_EQ(programState->referenceCount(), 1u);
    EXPECT_EQ(pipeline->referenceCount(), 2u);
}

TEST_F(CommandBufferGLTest, SettingAnotherVertexBufferReleasesThePreviousOne) {
    Buffer* other = device->newBuffer(24, BufferType::Vertex, BufferUsage::Static);
    commandBuffer->setVertexBuffer(vertexBuffer);
    // Setting the same buffer twice must leave one extra reference, not two, so the count is 2 and
    // not 3.
    commandBuffer->setVertexBuffer(vertexBuffer);
    EXPECT_EQ(vertexBuffer->referenceCount(), 2u);
    commandBuffer->setVertexBuffer(other);
    EXPECT_EQ(vertexBuffer->referenceCount(), 1u);
    EXPECT_EQ(other->referenceCount(), 2u);
    // Null is ignored and does not unset: the buffer set before stays held, and the same goes for
    // the pipeline below.
    commandBuffer->setVertexBuffer(nullptr);
    EXPECT_EQ(other->referenceCount(), 2u);
    commandBuffer->setRenderPipeline(nullptr);
    EXPECT_EQ(pipeline->referenceCount(), 2u);
    beginPassIntoTarget(passIntoTarget());
    commandBuffer->setProgramState(programState);
    // The draw is what finally gives up the command buffer's reference to the other buffer,
    // leaving the one this test releases.
    commandBuffer->drawArrays(PrimitiveType::Triangle, 0, 3);
    EXPECT_EQ(other->referenceCount(), 1u);
    other->release();
}

TEST_F(CommandBufferGLTest, CallbackUniformsRunBeforeTheUniformsAreUploaded) {
    const UniformLocation matrix = programState->uniformLocation(BuiltinUniform::MvpMatrix);
    int calls = 0;
    // Pushes the whole quad out of the viewport.
    programState->setCallbackUniform(matrix, [&](ProgramState* state, const UniformLocation& location) {
        ++calls;
        std::array<float, 16> shifted = kIdentity;
        // Element 12 is the x translation, so the quad moves from -1..1 to 3..5 and is clipped
        // entirely. If the callback ran after the upload, the old identity matrix would be used
        // and the pixel would be red instead of the green clear colour.
        shifted[12] = 4.0f;
        state->setUniform(location, shifted.data(), sizeof shifted);
    });
    RenderPassDescriptor pass = passIntoTarget();
    pass.needClearColor = true;
    pass.clearColorValue = {0, 1, 0, 1};
    beginPassIntoTarget(pass);
    drawQuad();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(targetPixel(0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

TEST_F(CommandBufferGLTest, EveryUniformTypeIsUploadedFromItsBufferOffset) {
    const char* vertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
    // Each uniform feeds the sum, because the GLSL compiler may drop unused ones and their
    // location would then be -1. Picking the last component of the vectors and matrices has no
    // bearing on the check, which reads the uniforms back and not the pixels.
    const char* fragment = R"(
uniform float u_f;
uniform vec2 u_v2;
uniform vec3 u_v3;
uniform vec4 u_v4;
uniform int u_i;
uniform ivec2 u_i2;
uniform ivec3 u_i3;
uniform ivec4 u_i4;
uniform bool u_b;
uniform mat2 u_m2;
uniform mat3 u_m3;
uniform float u_fa[3];
uniform vec2 u_v2a[2];
void main()
{
    float sum = u_f + u_v2.y + u_v3.z + u_v4.w + float(u_i + u_i2.y + u_i3.z + u_i4.w) + (u_b ? 1.0 : 0.0)
              + u_m2[1][1] + u_m3[2][2] + u_fa[0] + u_fa[1] + u_fa[2] + u_v2a[0].x + u_v2a[1].y;
    gl_FragColor = vec4(sum);
}
)";
    Program* uniformProgram = device->newProgram(vertex, fragment);
    const GLuint handle = static_cast<ProgramGL*>(uniformProgram)->handler();
    ASSERT_NE(handle, 0u);
    // A program state of its own, so the fixture's uniforms and program are left alone. Both
    // objects are released at the end of the test.
    auto* state = new ProgramState(uniformProgram);

    // Takes the byte count from the argument's type, so the array passed must match the uniform's
    // full size: the mat2 needs four floats and the two vec2 elements need four as well. The
    // assertion leaves only this lambda, and the trace names the uniform that failed.
    const auto set = [&](const char* name, const auto& value) {
        SCOPED_TRACE(name);
        const UniformLocation location = state->uniformLocation(name);
        ASSERT_GE(location.location[0], 0);
        state->setUniform(location, &value, sizeof value);
    };
    set("u_f", 1.5f);
    set("u_v2", std::array<float, 2>{2, 3});
    set("u_v3", std::array<float, 3>{4, 5, 6});
    set("u_v4", std::array<float, 4>{7, 8, 9, 10});
    set("u_i", 11);
    set("u_i2", std::array<int, 2>{12, 13});
    set("u_i3", std::array<int, 3>{14, 15, 16});
    set("u_i4", std::array<int, 4>{17, 18, 19, 20});
    set("u_b", 1);
    set("u_m2", std::array<float, 4>{21, 22, 23, 24});
    set("u_m3", std::array<float, 9>{31, 32, 33, 34, 35, 36, 37, 38, 39});
    set("u_fa", std::array<float, 3>{41, 42, 43});
    set("u_v2a", std::array<float, 4>{51, 52, 53, 54});

    PipelineDescriptor descriptor;
    descriptor.programState = state;
    beginPassIntoTarget(passIntoTarget());
    // beginPassIntoTarget has just pointed the pipeline at the fixture's program. This second
    // update must come after it so that the draw uploads into uniformProgram.
    pipeline->update(descriptor, passIntoTarget());
    commandBuffer->setProgramState(state);
    // Zero vertices draw nothing, but the call still goes through the draw path that uploads the
    // uniforms.
    commandBuffer->drawArrays(PrimitiveType::Triangle, 0, 0);

    const auto floats = [&](const char* name, std::size_t count) {
        // glGetUniformfv writes all components of the uniform whatever count says, so the buffer
        // is sized for the largest, the nine floats of the mat3. Only the copy returned is cut to
        // count.
        std::array<GLfloat, 9> values{};
        glGetUniformfv(handle, glGetUniformLocation(handle, name), values.data());
        return std::vector<float>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
    };
    const auto ints = [&](const char* name, std::size_t count) {
        std::array<GLint, 4> values{};
        glGetUniformiv(handle, glGetUniformLocation(handle, name), values.data());
        return std::vector<int>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
    };
    EXPECT_EQ(floats("u_f", 1), (std::vector<float>{1.5f}));
    EXPECT_EQ(floats("u_v2", 2), (std::vector<float>{2, 3}));
    EXPECT_EQ(floats("u_v3", 3), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(floats("u_v4", 4), (std::vector<float>{7, 8, 9, 10}));
    EXPECT_EQ(ints("u_i", 1), (std::vector<int>{11}));
    EXPECT_EQ(ints("u_i2", 2), (std::vector<int>{12, 13}));
    EXPECT_EQ(ints("u_i3", 3), (std::vector<int>{14, 15, 16}));
    EXPECT_EQ(ints("u_i4", 4), (std::vector<int>{17, 18, 19, 20}));
    EXPECT_EQ(ints("u_b", 1), (std::vector<int>{1}));
    EXPECT_EQ(floats("u_m2", 4), (std::vector<float>{21, 22, 23, 24}));
    EXPECT_EQ(floats("u_m3", 9), (std::vector<float>{31, 32, 33, 34, 35, 36, 37, 38, 39}));
    // GL reads back one array element at a time, so the last one is asked for by name. Getting 43
    // for index 2 shows that the whole array was uploaded and not just its first element.
    EXPECT_EQ(floats("u_fa[2]", 1), (std::vector<float>{43}));
    EXPECT_EQ(floats("u_v2a[1]", 2), (std::vector<float>{53, 54}));

    state->release();
    uniformProgram->release();
}

// The RGB and alpha settings differ throughout, so swapping the two would fail. No draw is made:
// updating the pipeline is enough to set this state.
TEST_F(CommandBufferGLTest, BlendStateAndColourMaskComeFromThePipeline) {
    BlendDescriptor blend;
    blend.blendEnabled = true;
    blend.rgbBlendOperation = BlendOperation::Subtract;
    blend.alphaBlendOperation = BlendOperation::ReverseSubtract;
    blend.sourceRGBBlendFactor = BlendFactor::SrcAlpha;
    blend.destinationRGBBlendFactor = BlendFactor::OneMinusSrcAlpha;
    blend.sourceAlphaBlendFactor = BlendFactor::One;
    blend.destinationAlphaBlendFactor = BlendFactor::DstColor;
    blend.writeMask = ColorWriteMask::Red | ColorWriteMask::Alpha;
    beginPassIntoTarget(passIntoTarget(), blend);
    EXPECT_TRUE(isEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_ALPHA), GL_FUNC_REVERSE_SUBTRACT);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GL_DST_COLOR);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_FALSE);
    EXPECT_EQ(mask[3], GL_TRUE);
    EXPECT_EQ(static_cast<RenderPipelineGL*>(pipeline)->program(), program);

    // A pass with the default blend descriptor must undo the previous one: blending goes off and
    // green becomes writable again.
    beginPassIntoTarget(passIntoTarget());
    EXPECT_FALSE(isEnabled(GL_BLEND));
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[1], GL_TRUE);
}

TEST_F(CommandBufferGLTest, BlendingMixesTheQuadIntoTheClearColour) {
    // These positions differ from quadVertices: the first four vertices already span the viewport.
    // With kQuadIndices the first two triangles cover it, while the last two have repeated corners
    // and no area. Each pixel is therefore blended exactly once, and a second blend would spoil
    // the expected values.
    const std::vector<Vertex> halfRed{
        {-1, -1, 0, 255, 0, 0, 128, 0, 0}, {1, -1, 0, 255, 0, 0, 128, 0, 0}, {-1, 1, 0, 255, 0, 0, 128, 0, 0},
        {1, 1, 0, 255, 0, 0, 128, 0, 0},   {1, -1, 0, 255, 0, 0, 128, 0, 0}, {1, 1, 0, 255, 0, 0, 128, 0, 0},
    };
    vertexBuffer->updateData(halfRed.data(), halfRed.size() * sizeof(Vertex));
    BlendDescriptor blend;
    blend.blendEnabled = true;
    blend.sourceRGBBlendFactor = BlendFactor::SrcAlpha;
    blend.destinationRGBBlendFactor = BlendFactor::OneMinusSrcAlpha;
    RenderPassDescriptor pass = passIntoTarget();
    pass.needClearColor = true;
    pass.clearColorValue = {0, 0, 1, 1};
    beginPassIntoTarget(pass, blend);
    drawQuad();
    const std::array<uint8_t, 4> pixel = targetPixel(0);
    // The source alpha is 128/255, about 0.502. Red becomes 255 * 0.502 = 128 and blue 255 * 0.498
    // = 127, with a tolerance of 2 for the driver's rounding.
    EXPECT_NEAR(pixel[0], 128, 2);
    EXPECT_NEAR(pixel[2], 127, 2);
}

TEST_F(CommandBufferGLTest, ADrawWithoutDepthStencilStateTurnsBothTestsOff) {
    // Both tests are switched on by hand first, so the draw has to turn them off actively for the
    // checks to hold.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    beginPassIntoTarget(passIntoTarget());
    commandBuffer->setDepthStencilState(nullptr);
    drawQuad();
    EXPECT_FALSE(isEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(isEnabled(GL_STENCIL_TEST));
}

TEST_F(CommandBufferGLTest, DepthStencilStateIsAppliedWithTheReferenceValues) {
    DepthStencilDescriptor descriptor;
    descriptor.depthTestEnabled = true;
    descriptor.depthWriteEnabled = true;
    descriptor.depthCompareFunction = CompareFunction::LessEqual;
    descriptor.stencilTestEnabled = true;
    // The order, as the checks below show, is stencil fail, depth fail, depth pass, compare
    // function, read mask, write mask. The two masks have no bits in common, so mixing them up
    // would be noticed.
    descriptor.frontFaceStencil = {StencilOperation::Replace,
                                   StencilOperation::Invert,
                                   StencilOperation::IncrementWrap,
                                   CompareFunction::Equal,
                                   0x0f,
                                   0xf0};
    descriptor.backFaceStencil = descriptor.frontFaceStencil;
    // The states are created with one reference that the test never releases itself; the pool
    // gives it up when the scope ends.
    AutoreleasePool pool("depth-stencil test pool");
    DepthStencilState* same = device->createDepthStencilState(descriptor);
    EXPECT_EQ(same->referenceCount(), 1u);

    beginPassOnWindow();
    commandBuffer->setStencilReferenceValue(3);
    commandBuffer->setDepthStencilState(same);
    // The depth-stencil state and the reference value are checked only after a draw, which is when
    // they are expected in GL.
    drawQuad();
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(isEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_BACK_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 3);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x0f);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0xf0);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_REPLACE);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INVERT);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP);

    // Now only the back face changes, so the two faces must be set separately. The front keeps
    // Equal and write mask 0xf0 while the back gets NotEqual and 0x30, and the reference value 5
    // holds for the back too.
    descriptor.backFaceStencil = {StencilOperation::Zero,
                                  StencilOperation::Keep,
                                  StencilOperation::DecrementWrap,
                                  CompareFunction::NotEqual,
                                  0x03,
                                  0x30};
    descriptor.depthWriteEnabled = false;
    DepthStencilState* separate = device->createDepthStencilState(descriptor);
    EXPECT_FALSE(separate->isBackFrontStencilEqual());
    beginPassOnWindow();
    commandBuffer->setStencilReferenceValue(5);
    commandBuffer->setDepthStencilState(separate);
    drawQuad();
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_BACK_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(integer(GL_STENCIL_BACK_REF), 5);
    EXPECT_EQ(integer(GL_STENCIL_BACK_VALUE_MASK), 0x03);
    EXPECT_EQ(integer(GL_STENCIL_BACK_WRITEMASK), 0x30);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0xf0);
    EXPECT_EQ(integer(GL_STENCIL_BACK_FAIL), GL_ZERO);
    EXPECT_EQ(integer(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_DECR_WRAP);
    // Detaches the state from the command buffer before the pool goes out of scope.
    commandBuffer->setDepthStencilState(nullptr);
}

// The cull mode is read after a draw, whereas winding, line width and scissor are read straight
// after their setters.
TEST_F(CommandBufferGLTest, CullingLineWidthAndScissorReachGL) {
    beginPassIntoTarget(passIntoTarget());
    commandBuffer->setCullMode(CullMode::Front);
    drawQuad();
    EXPECT_TRUE(isEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    commandBuffer->setCullMode(CullMode::None);
    drawQuad();
    EXPECT_FALSE(isEnabled(GL_CULL_FACE));

    commandBuffer->setFrontFace(Winding::Clockwise);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CW);
    // Back to GL's default winding, since the context outlives this test and later culling depends
    // on it.
    commandBuffer->setFrontFace(Winding::CounterClockwise);

    // GL refuses a width of 0 and keeps the one before, so a width set first shows whether
    // the 0 was replaced by 1 before it reached GL.
    GLfloat lineWidth = 0.0f;
    commandBuffer->setLineWidth(2.0f);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 2.0f);
    commandBuffer->setLineWidth(0.0f);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 1.0f);
    // A width of 0 passed on to GL would have left GL_INVALID_VALUE here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The fraction is cut off and not rounded: 1.7 becomes 1.
    commandBuffer->setScissorRect(true, 1.7f, 2.0f, 3.0f, 4.0f);
    EXPECT_TRUE(isEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}), (std::array<GLint, 4>{1, 2, 3, 4}));
    commandBuffer->setScissorRect(false, 0, 0, 0, 0);
    EXPECT_FALSE(isEnabled(GL_SCISSOR_TEST));
}

TEST_F(CommandBufferGLTest, ClearingDepthRestoresTheDepthStateOfBeforeThePass) {
    // Values unlike GL's defaults, so that restoring the earlier state can be told from resetting
    // to defaults. With depth writes masked, a clear would have no effect, so the pass has to lift
    // the mask for the clear and then put it back.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GREATER);
    glClearDepth(0.25);
    RenderPassDescriptor pass;
    pass.needClearDepth = true;
    pass.clearDepthValue = 1.0f;
    commandBuffer->beginRenderPass(pass);
    EXPECT_FALSE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GREATER);
    GLfloat clearDepth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_FLOAT_EQ(clearDepth, 0.25f);

    // The same pass with the depth test on beforehand, so that a pass which simply turned it off
    // would fail.
    glEnable(GL_DEPTH_TEST);
    commandBuffer->beginRenderPass(pass);
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    // Returns the depth test, mask and function to GL's defaults for the tests that follow.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

TEST_F(CommandBufferGLTest, ClearsReachEveryChannelAndBitWhateverTheWriteMasks) {
    BlendDescriptor redOnly;
    redOnly.writeMask = ColorWriteMask::Red;
    // The colour mask belongs to the context and not to the framebuffer, so red-only writing set
    // in this pass still holds when the next one clears the window.
    beginPassIntoTarget(passIntoTarget(), redOnly);
    glStencilMask(0x0);

    RenderPassDescriptor pass;
    pass.needClearColor = true;
    pass.clearColorValue = {0.0f, 1.0f, 0.0f, 1.0f};
    pass.needClearStencil = true;
    // The clear value is a float that is cut to an integer, so 7.9 must arrive as 7.
    pass.clearStencilValue = 7.9f;
    commandBuffer->beginRenderPass(pass);

    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // The masks in force before the pass must be back afterwards, although the clear had to lift
    // them to reach green, alpha and the stencil bits.
    EXPECT_EQ((std::array<GLboolean, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<GLboolean, 4>{GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE}));
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0);
    EXPECT_EQ(integer(GL_STENCIL_CLEAR_VALUE), 7);

    // Reading pixels ignores the write masks. This and the stencil mask at the end only open
    // writing again for later tests.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    std::array<uint8_t, 4> color{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, color.data());
    EXPECT_EQ(color, (std::array<uint8_t, 4>{0, 255, 0, 255}));
    GLubyte stencil = 0;
    glReadPixels(0, 0, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 7);
    glStencilMask(0xff);
}

TEST_F(CommandBufferGLTest, APassWithoutColourDoesNotSilenceLaterPasses) {
    RenderPassDescriptor colourless;
    colourless.needColorAttachment = false;
    commandBuffer->beginRenderPass(colourless);
    // The draw buffer setting stays with its framebuffer until changed. Unless the next pass sets
    // it again, that pass's clear would write no colour at all.
    EXPECT_EQ(integer(GL_DRAW_BUFFER), GL_NONE);

    RenderPassDescriptor pass;
    pass.needClearColor = true;
    pass.clearColorValue = {1.0f, 1.0f, 0.0f, 1.0f};
    commandBuffer->beginRenderPass(pass);
    EXPECT_EQ(integer(GL_DRAW_BUFFER), GL_BACK);
    std::array<uint8_t, 4> color{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, color.data());
    EXPECT_EQ(color, (std::array<uint8_t, 4>{255, 255, 0, 255}));

    // The same check for a framebuffer with a texture attached, where the draw buffer has to
    // return to GL_COLOR_ATTACHMENT0 instead of GL_BACK.
    RenderPassDescriptor intoTarget = passIntoTarget();
    intoTarget.needColorAttachment = false;
    intoTarget.depthTestEnabled = true;
    intoTarget.depthAttachmentTexture = nullptr;
    commandBuffer->beginRenderPass(intoTarget);
    RenderPassDescriptor withColour = passIntoTarget();
    withColour.needClearColor = true;
    withColour.clearColorValue = {0.0f, 0.0f, 1.0f, 1.0f};
    commandBuffer->beginRenderPass(withColour);
    EXPECT_EQ(integer(GL_DRAW_BUFFER), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(targetPixel(1), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(CommandBufferGLTest, CaptureScreenDeliversTheViewportTopRowFirst) {
    RenderPassDescriptor pass;
    pass.needClearColor = true;
    pass.clearColorValue = {1.0f, 0.0f, 0.0f, 1.0f};
    commandBuffer->beginRenderPass(pass);
    commandBuffer->setViewport(0, 0, 2, 2);
    // The scissor also limits clears, so the second pass paints only row y = 1, the upper of the
    // two, green. Row 0 stays red, which makes the two rows distinguishable.
    commandBuffer->setScissorRect(true, 0, 1, 2, 1);
    pass.clearColorValue = {0.0f, 1.0f, 0.0f, 1.0f};
    commandBuffer->beginRenderPass(pass);
    commandBuffer->setScissorRect(false, 0, 0, 0, 0);

    std::vector<uint8_t> captured;
    int capturedWidth = 0;
    int capturedHeight = 0;
    commandBuffer->captureScreen([&](const unsigned char* pixels, int width, int height) {
        ASSERT_NE(pixels, nullptr);
        capturedWidth = width;
        capturedHeight = height;
        // The pixels are copied inside the callback because they are compared after it has
        // returned. For 2 by 2 pixels that is 16 bytes.
        captured.assign(pixels, pixels + width * height * 4);
    });
    EXPECT_EQ(capturedWidth, 2);
    EXPECT_EQ(capturedHeight, 2);
    // GL numbers rows from the bottom, so an unflipped capture would start with red. Here the two
    // green pixels of the top row come first.
    EXPECT_EQ(captured,
              (std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
}

// The callback still runs, with null and a size of 0 by 0, so a caller waiting for it gets an
// answer. Callbacks must be ready for a null pointer.
TEST_F(CommandBufferGLTest, CaptureScreenOfAnEmptyViewportDeliversNothing) {
    commandBuffer->setViewport(0, 0, 0, 0);
    bool called = false;
    commandBuffer->captureScreen([&](const unsigned char* pixels, int width, int height) {
        called = true;
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    });
    EXPECT_TRUE(called);
}

TEST_F(CommandBufferGLTest, BuffersUploadWholeAndPartialContents) {
    Buffer* buffer = device->newBuffer(8, BufferType::Vertex, BufferUsage::Static);
    const std::array<uint8_t, 8> whole{1, 2, 3, 4, 5, 6, 7, 8};
    buffer->updateData(whole.data(), whole.size());
    const std::array<uint8_t, 2> part{9, 9};
    // Offset 3 and length 2 replace only the bytes 4 and 5, and the rest must survive. The
    // allocated size stays 8.
    buffer->updateSubData(part.data(), 3, part.size());
    EXPECT_EQ(static_cast<BufferGL*>(buffer)->bufferAllocated(), 8u);
    std::array<uint8_t, 8> stored{};
    // Reads the contents back through GL itself, so the check covers what the driver stores and
    // not a copy kept by the class.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<BufferGL*>(buffer)->handler());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 8, stored.data());
    EXPECT_EQ(stored, (std::array<uint8_t, 8>{1, 2, 3, 9, 9, 6, 7, 8}));
    buffer->release();
}

TEST_F(CommandBufferGLTest, DeviceInformationReadsLimitsAndMatchesFeaturesInTheExtensionString) {
    const DeviceInfo* info = device->deviceInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_GE(info->maxAttributes(), 16);
    EXPECT_GE(info->maxTextureSize(), 1024);
    EXPECT_GE(info->maxTextureUnits(), 8);
    EXPECT_STRNE(info->vendor(), "");
    EXPECT_STRNE(info->renderer(), "");
    EXPECT_STRNE(info->version(), "");
    const std::string extensions = info->extensions();
    // Searches without a vendor prefix, so the ARB and other variants of the extension all count.
    // The S3TC check below uses the full name.
    EXPECT_EQ(info->checkForFeatureSupported(FeatureType::VertexArrayObject),
              extensions.find("vertex_array_object") != std::string::npos);
    EXPECT_EQ(info->checkForFeatureSupported(FeatureType::S3tc),
              extensions.find("GL_EXT_texture_compression_s3tc") != std::string::npos);
    EXPECT_FALSE(info->checkForFeatureSupported(FeatureType::Etc1));
    EXPECT_EQ(Device::instance(), device);
}

}  // namespace
}  // namespace engine::backend
