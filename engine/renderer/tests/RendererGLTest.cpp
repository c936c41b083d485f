// The renderer on the real driver: batched quads go through the OpenGL backend and the screen is
// read back with a capture command.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture.h"
#include "engine/renderer/backend/tests/GLContextFixture.h"
#include "engine/renderer/shaders/BuiltinShaders.h"

namespace {

using namespace engine;
using engine::testing::GLContextTest;

// Used for the viewport, the projection and the captured image alike, so one scene unit is one
// pixel. pixelAt also relies on it as the row length.
constexpr int kScreen = 64;
using Pixel = std::array<unsigned char, 4>;

// The caller receives a reference and has to release it. All four texels have the same colour, so
// the result does not depend on where or how the texture is sampled.
backend::Texture2DBackend* newSolidTexture(const Pixel& colour) {
    backend::TextureDescriptor descriptor;
    descriptor.width = 2;
    descriptor.height = 2;
    auto* texture =
        static_cast<backend::Texture2DBackend*>(backend::Device::instance()->newTexture(descriptor));
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 4; ++i) {
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    }
    texture->updateData(pixels.data(), 2, 2, 0);
    return texture;
}

// A quad with the sprite program, drawn in screen pixels through an orthographic matrix.
class GLSprite {
public:
    // The attribute offsets follow PosColorTexVertex: three position floats in bytes 0 to 11, four
    // colour bytes in 12 to 15 and two texture floats in 16 to 23. They have to change together
    // with that struct.
    GLSprite(backend::Program* program, backend::TextureBackend* texture, float x, float y, float size,
             ColorRGBA8 colour)
        : _state(new backend::ProgramState(program)), _texture(texture) {
        backend::VertexLayout* layout = _state->vertexLayout();
        layout->setAttribute("a_position", _state->attributeLocation(backend::BuiltinAttribute::Position),
                             backend::VertexFormat::Float3, 0, false);
        layout->setAttribute("a_texCoord", _state->attributeLocation(backend::BuiltinAttribute::TexCoord),
                             backend::VertexFormat::Float2, 16, false);
        layout->setAttribute("a_color", _state->attributeLocation(backend::BuiltinAttribute::Color),
                             backend::VertexFormat::UByte4, 12, true);
        layout->setLayout(sizeof(PosColorTexVertex));
        Matrix4 projection;
        // Maps 0 to 64 on both axes onto the whole viewport. The uniform holds the projection
        // alone; the sprite's place travels in _transform, which the renderer applies to the
        // vertices when it fills a batch.
        Matrix4::makeOrthographic(0.0f, kScreen, 0.0f, kScreen, -1.0f, 1.0f, projection);
        _state->setUniform(_state->uniformLocation(backend::BuiltinUniform::MvpMatrix), projection.m,
                           sizeof projection.m);
        _state->setTexture(_state->uniformLocation(backend::BuiltinUniform::Texture), 0, texture);

        // Unit corners in the order bottom left, bottom right, top left, top right. Scaled by size
        // they are positions, and unscaled they serve as texture coordinates.
        const Vector2D corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            _quad[i].position = Vector3D(corners[i].x * size, corners[i].y * size, 0.0f);
            _quad[i].color = colour;
            _quad[i].texCoord = corners[i];
        }
        // Has to be set before submit, because init derives the material id from the program type
        // found here.
        _command.pipelineDescriptor().programState = _state;
        Matrix4::makeTranslation(x, y, 0.0f, _transform);
    }
    // Releases only the state made by the constructor. The references to the program and the
    // texture stay with the test.
    ~GLSprite() { _state->release(); }

    // The renderer keeps a pointer to the command, and the command points at _quad, so the sprite
    // must neither move nor be destroyed between this call and the render.
    QuadCommand& submit(Renderer& renderer, const BlendFunc& blend = BlendFunc::AlphaPremultiplied) {
        _command.init(0.0f, _texture, false, blend, _quad, 1, _transform, 0);
        renderer.addCommand(&_command);
        return _command;
    }

private:
    backend::ProgramState* _state;
    backend::TextureBackend* _texture;
    PosColorTexVertex _quad[4]{};
    Matrix4 _transform;
    QuadCommand _command;
};

class RendererGLTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would run without a context.
        if (HasFatalFailure()) {
            return;
        }
        _program = backend::Device::instance()->newProgram(shaders::positionTextureColorVert,
                                                           shaders::positionTextureColorFrag);
        ASSERT_NE(_program, nullptr);
        // The type is part of the material id, and commands with a custom program skip batching,
        // so the batch counts in these tests depend on it.
        _program->setProgramType(backend::ProgramType::PositionTextureColor);
        _white = newSolidTexture({255, 255, 255, 255});
        _renderer = std::make_unique<Renderer>();
        _renderer->init();
        _renderer->setViewport(0, 0, kScreen, kScreen);
        _renderer->beginFrame();
        // Order -10000 puts the blue clear before the sprites, which are submitted with order 0.
        _renderer->clear(ClearFlag::All, ColorRGBAF(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0, -10000.0f);
    }
    void TearDown() override {
        // The renderer goes first, while the texture and the program are still there. The null
        // checks cover a SetUp that stopped early.
        _renderer.reset();
        if (_white != nullptr) {
            _white->release();
        }
        if (_program != nullptr) {
            _program->release();
        }
    }

    // Renders what was submitted, then reads the screen back through a capture command.
    std::vector<unsigned char> renderAndCapture() {
        std::vector<unsigned char> screen;
        CaptureScreenCallbackCommand capture;
        // Order 1000 plays the capture after the sprites of order 0, so it sees the finished
        // picture.
        capture.init(1000.0f);
        capture.callback = [&screen](const unsigned char* pixels, int width, int height) {
            // A failure here leaves just the lambda: screen stays empty, and pixelAt then throws
            // through at() and does not read out of bounds.
            ASSERT_NE(pixels, nullptr);
            screen.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
        };
        // The renderer holds the address of this local command, which is valid because render runs
        // before the function returns.
        _renderer->addCommand(&capture);
        _renderer->render();
        _renderer->endFrame();
        return screen;
    }

    // x and y in the scene's coordinates, origin at the bottom left; the capture starts with the top row.
    static Pixel pixelAt(const std::vector<unsigned char>& screen, int x, int y) {
        // Turns the scene's row into the capture's row. For x = 48 and y = 16 the row is 63 - 16 =
        // 47, and the offset is (47 * 64 + 48) * 4 = 12224.
        const auto row = static_cast<std::size_t>(kScreen - 1 - y);
        const std::size_t at = (row * kScreen + static_cast<std::size_t>(x)) * 4;
        return {screen.at(at), screen.at(at + 1), screen.at(at + 2), screen.at(at + 3)};
    }

    // Declared first and so destroyed last, after the renderer.
    AutoreleasePool _pool{"renderer display test pool"};
    backend::Program* _program = nullptr;
    backend::Texture2DBackend* _white = nullptr;
    std::unique_ptr<Renderer> _renderer;
};

TEST_F(RendererGLTest, QuadsOfOneTextureAreDrawnInOneBatch) {
    GLSprite left(_program, _white, 0.0f, 16.0f, 32.0f, ColorRGBA8(255, 0, 0, 255));
    GLSprite right(_program, _white, 32.0f, 16.0f, 32.0f, ColorRGBA8(0, 255, 0, 255));
    left.submit(*_renderer);
    right.submit(*_renderer);
    const std::vector<unsigned char> screen = renderAndCapture();
    ASSERT_EQ(screen.size(), std::size_t{kScreen} * kScreen * 4);

    EXPECT_EQ(_renderer->drawnBatches(), 1u);
    // The count is of indices and not of corners: two quads of 6 indices each give 12.
    EXPECT_EQ(_renderer->drawnVertices(), 12u);
    EXPECT_EQ(pixelAt(screen, 16, 32), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(screen, 48, 32), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(screen, 16, 4), (Pixel{0, 0, 255, 255})) << "the clear colour outside the quads";
    EXPECT_EQ(pixelAt(screen, 48, 60), (Pixel{0, 0, 255, 255}));
}

TEST_F(RendererGLTest, QuadsOfDifferentTexturesAreDrawnInTwoBatchesWithTheirOwnTexture) {
    backend::Texture2DBackend* yellow = newSolidTexture({255, 255, 0, 255});
    // White vertex colours leave the texture's own colour unchanged, so each pixel shows which
    // texture was bound for its batch.
    GLSprite left(_program, _white, 0.0f, 0.0f, 32.0f, ColorRGBA8(255, 255, 255, 255));
    GLSprite right(_program, yellow, 32.0f, 0.0f, 32.0f, ColorRGBA8(255, 255, 255, 255));
    left.submit(*_renderer);
    right.submit(*_renderer);
    const std::vector<unsigned char> screen = renderAndCapture();

    EXPECT_EQ(_renderer->drawnBatches(), 2u);
    EXPECT_EQ(pixelAt(screen, 16, 16), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(screen, 48, 16), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(pixelAt(screen, 16, 48), (Pixel{0, 0, 255, 255})) << "above the quads";
    yellow->release();
}

TEST_F(RendererGLTest, BlendFunctionOfTheBatchMixesWithTheClearColour) {
    // Alpha 128 is 128 / 255 = 0.502. Red becomes 255 * 0.502 = 128, and the blue of the clear
    // colour keeps 255 * 0.498 = 127. The tolerance of 2 allows for rounding in the driver.
    GLSprite halfRed(_program, _white, 0.0f, 0.0f, 64.0f, ColorRGBA8(255, 0, 0, 128));
    halfRed.submit(*_renderer, BlendFunc::AlphaNonPremultiplied);
    const std::vector<unsigned char> screen = renderAndCapture();

    const Pixel mixed = pixelAt(screen, 32, 32);
    EXPECT_NEAR(mixed[0], 128, 2);
    EXPECT_EQ(mixed[1], 0);
    EXPECT_NEAR(mixed[2], 127, 2);
}

TEST_F(RendererGLTest, ManyQuadsAcrossAFlushStillLandWhereTheyBelong) {
    // 20000 quads of 4 vertices need 80000 vertices: the batch is flushed once on the way.
    std::vector<std::unique_ptr<GLSprite>> sprites;
    // The first batch takes 65536 / 4 = 16384 quads and the second the other 3616. The cut falls
    // among the green quads, which start at 10000, so a wrong index base after the flush could
    // show up in the right half.
    for (int i = 0; i < 20000; ++i) {
        const bool left = i < 10000;
        // Each sprite sits in its own allocation because growing the vector would otherwise move
        // commands that the renderer already points to.
        sprites.push_back(
            std::make_unique<GLSprite>(_program, _white, left ? 0.0f : 32.0f, 0.0f, 32.0f,
                                       left ? ColorRGBA8(255, 0, 0, 255) : ColorRGBA8(0, 255, 0, 255)));
        sprites.back()->submit(*_renderer, BlendFunc::Disable);
    }
    const std::vector<unsigned char> screen = renderAndCapture();

    EXPECT_EQ(_renderer->drawnBatches(), 2u);
    EXPECT_EQ(_renderer->drawnVertices(), 20000u * 6u);
    EXPECT_EQ(pixelAt(screen, 16, 16), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(screen, 48, 16), (Pixel{0, 255, 0, 255}));
}

}  // namespace
