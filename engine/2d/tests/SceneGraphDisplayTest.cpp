/*
 * Draws frames in a real OpenGL window and checks pixels, sprite quads, draw batches, textures and
 * the texture cache against worked-out values. The fixture opens the window and runs an empty
 * scene; tests add nodes to it, and frameAndRead runs one director frame and reads back one pixel
 * for expectNear to compare. Frames drain the autorelease pool, so an object used after a frame
 * needs another holder, such as a parent node, the cache or a retain. Asynchronous loads are
 * delivered while frames run, so those tests keep running frames until the callbacks arrive.
 */
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Image.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/SystemFontDefinition.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SharedProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/PngFile.h"
#include "engine/testing/TempDirectory.h"

namespace engine {
namespace {

// The tests use node positions directly as pixel coordinates, which relies on one view unit being
// one window pixel.
constexpr int kWidth = 400;
constexpr int kHeight = 200;

using Pixel = std::array<int, 4>;

// A texture of one colour, in RGBA8888.
Texture2D* solidTexture(int width, int height, std::array<unsigned char, 4> rgba, bool premultiplied) {
    std::vector<unsigned char> pixels;
    // One texel of four bytes is appended per turn, so a 4 x 4 texture gets 64 bytes, the size
    // initWithData is told.
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    }
    auto* texture = new Texture2D();
    // The pool takes over the reference from new before the upload is tried, so a failed upload
    // can return null without leaking the texture.
    texture->autorelease();
    const bool ok = texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, width,
                                          height, Size(), premultiplied);
    return ok ? texture : nullptr;
}

// A real window and the standard director drawing into it with a 2D projection over a
// 400 x 200 view.
class SceneGraphDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The box collector is installed first so that messages raised while the window opens land
        // in boxes, which openDirectorWindow also receives.
        testing::collectMessageBoxes(boxes);
        director = Director::instance();
        testing::openDirectorWindow(*director, "scene graph test", kWidth, kHeight, boxes, view);
        // A fatal assertion inside the helper returns from the helper alone, so setup has to stop
        // here itself. GoogleTest then skips the test body but still calls TearDown, which is why
        // director is set before the window is opened.
        if (HasFatalFailure()) return;
        scene = Scene::create();
        director->runWithScene(scene);
    }

    void TearDown() override { testing::closeDirectorWindow(director, view); }

    // Runs one frame and reads the pixel from the frame it showed (origin bottom left). Mesa's
    // software swap copies the back buffer out and leaves it as it was; the front buffer of a
    // window under Xvfb cannot be read back.
    Pixel frameAndRead(int x, int y) {
        director->runFrame();
        // Waits until the frame's drawing commands are complete before the pixel is read.
        glFinish();
        glReadBuffer(GL_BACK);
        std::array<unsigned char, 4> pixel{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        // The bytes are widened to int so that comparisons and failure messages treat them as
        // numbers, not characters.
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // Compares red, green and blue and leaves alpha out, so callers may give three values and let
    // the fourth default to 0. The tolerance absorbs rounding in blending.
    static void expectNear(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
        }
    }

    std::vector<std::string> boxes;
    Director* director = nullptr;
    GLViewImpl* view = nullptr;
    // Borrowed: the director keeps the scene once it runs it.
    Scene* scene = nullptr;
    testing::TempDirectory temp;
};

TEST_F(SceneGraphDisplayTest, ColourLayerFillsItsRectangle) {
    LayerColor* white = LayerColor::create(ColorRGBA8::WHITE);
    ASSERT_NE(white, nullptr);
    EXPECT_TRUE(white->contentSize().equals(Size(kWidth, kHeight)));
    scene->addChild(white);
    LayerColor* red = LayerColor::create(ColorRGBA8(255, 0, 0, 255), 100, 50);
    // A layer is placed by its bottom left corner, so this one covers x 20 to 120 and y 10 to 60.
    // The reads below take (60, 30) inside it and (125, 30) five pixels past its right edge, where
    // white must show.
    red->setPosition(20, 10);
    scene->addChild(red);

    expectNear(frameAndRead(kWidth - 5, kHeight - 5), {255, 255, 255});
    expectNear(frameAndRead(60, 30), {255, 0, 0});
    expectNear(frameAndRead(125, 30), {255, 255, 255});
    for (const auto& vertex : white->vertices()) {
        EXPECT_EQ(vertex.color.r, 1.0f);
        EXPECT_EQ(vertex.color.a, 1.0f);
    }

    red->setOpacity(128);
    // At opacity 128 the red covers 128/255 of the white, leaving 255 x (1 - 128/255) = 127 in
    // green and blue; red stays 255 because both layers have it full.
    expectNear(frameAndRead(60, 30), {255, 127, 127});
    EXPECT_FLOAT_EQ(red->vertices()[0].color.a, 128.0f / 255.0f);
    // Vertices include the layer's position: the far corner is (20 + 100, 10 + 50).
    EXPECT_EQ(red->vertices()[3].position, Vector3D(120, 60, 0));
}

TEST_F(SceneGraphDisplayTest, SpritesDrawTheirTextureAndBlendPremultipliedAlpha) {
    scene->addChild(LayerColor::create(ColorRGBA8::WHITE));
    struct Case {
        const char* name;
        std::array<unsigned char, 4> texel;
        bool premultiplied;
        Vector2D position;
        BlendFunc blend;
        Pixel expected;
    };
    // Half-transparent red over white: 255 red either way, 127 green and blue only when the
    // blend function matches how the texture stores its colours.
    const Case cases[] = {
        {"opaque", {0, 0, 255, 255}, false, {50, 50}, BlendFunc::AlphaNonPremultiplied, {0, 0, 255}},
        {"straight alpha",
         {255, 0, 0, 128},
         false,
         {150, 50},
         BlendFunc::AlphaNonPremultiplied,
         {255, 127, 127}},
        {"premultiplied alpha",
         {128, 0, 0, 128},
         true,
         {250, 50},
         BlendFunc::AlphaPremultiplied,
         {255, 127, 127}},
    };
    // Sprites from earlier turns stay in the scene. Each is 4 x 10 = 40 units wide and their
    // centres are 100 apart, so they do not overlap and each read sees its own case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(solidTexture(4, 4, c.texel, c.premultiplied));
        ASSERT_NE(sprite, nullptr);
        // The test sets no blend function: the sprite has to derive it from the texture's
        // premultiplied flag.
        EXPECT_EQ(sprite->blendFunc(), c.blend);
        sprite->setScale(10);
        sprite->setPosition(c.position);
        scene->addChild(sprite);
        expectNear(frameAndRead(static_cast<int>(c.position.x), static_cast<int>(c.position.y)), c.expected);
    }
}

TEST_F(SceneGraphDisplayTest, SpriteQuadFollowsTheTextureRectangle) {
    Texture2D* texture = solidTexture(100, 40, {255, 255, 255, 255}, false);
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->contentSize().equals(Size(100, 40)));
    EXPECT_EQ(sprite->anchorPoint(), Vector2D(0.5f, 0.5f));

    struct Corner {
        Vector3D position;
        Vector2D texCoord;
    };
    struct Case {
        const char* name;
        // In texels, measured from the texture's top left corner with y pointing down, while quad
        // positions have y pointing up.
        Rect rect;
        // The picture is stored turned by a quarter, so the rectangle's height runs along the
        // texture's x axis.
        bool rotated;
        bool flipX;
        bool flipY;
        std::array<Corner, 4> expected;  // top left, bottom left, top right, bottom right
    };
    // Texture coordinates are texels divided by 100 x 40. For the part at (50, 10) of size 25 x
    // 20, x runs from 50/100 = 0.5 to 75/100 = 0.75 and y from 10/40 = 0.25 to 30/40 = 0.75. The
    // rotated 20 x 50 rectangle takes 50 x 20 texels, so both coordinates end at 0.5 while the
    // quad stays 20 x 50. Flips swap texture coordinates and leave the positions alone.
    const Case cases[] = {
        {"whole texture",
         Rect(0, 0, 100, 40),
         false,
         false,
         false,
         {{{{0, 40, 0}, {0, 0}}, {{0, 0, 0}, {0, 1}}, {{100, 40, 0}, {1, 0}}, {{100, 0, 0}, {1, 1}}}}},
        {"a part",
         Rect(50, 10, 25, 20),
         false,
         false,
         false,
         {{{{0, 20, 0}, {0.5f, 0.25f}},
           {{0, 0, 0}, {0.5f, 0.75f}},
           {{25, 20, 0}, {0.75f, 0.25f}},
           {{25, 0, 0}, {0.75f, 0.75f}}}}},
        {"rotated",
         Rect(0, 0, 20, 50),
         true,
         false,
         false,
         {{{{0, 50, 0}, {0.5f, 0}},
           {{0, 0, 0}, {0, 0}},
           {{20, 50, 0}, {0.5f, 0.5f}},
           {{20, 0, 0}, {0, 0.5f}}}}},
        {"flipped in x",
         Rect(0, 0, 100, 40),
         false,
         true,
         false,
         {{{{0, 40, 0}, {1, 0}}, {{0, 0, 0}, {1, 1}}, {{100, 40, 0}, {0, 0}}, {{100, 0, 0}, {0, 1}}}}},
        {"flipped in y",
         Rect(0, 0, 100, 40),
         false,
         false,
         true,
         {{{{0, 40, 0}, {0, 1}}, {{0, 0, 0}, {0, 0}}, {{100, 40, 0}, {1, 1}}, {{100, 0, 0}, {1, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sprite serves all the cases, so both flips are set on every turn to clear what the
        // previous case left.
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setTextureRect(c.rect, c.rotated, c.rect.size);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(sprite->quad()[i].position.equals(c.expected[i].position));
            EXPECT_NEAR(sprite->quad()[i].texCoord.x, c.expected[i].texCoord.x, 1e-6f);
            EXPECT_NEAR(sprite->quad()[i].texCoord.y, c.expected[i].texCoord.y, 1e-6f);
            EXPECT_EQ(sprite->quad()[i].color, ColorRGBA8::WHITE);
        }
    }
    // The last case leaves the y flip on, which would turn the top right coordinate expected below
    // from (1, 0) into (1, 1).
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);

    sprite->setTextureRect(Rect(0, 0, 100, 40));
    // Twice the rectangle's 100 x 40 in both directions gives a stretch of (2, 2). The quad grows
    // while its texture coordinates stay as they were.
    sprite->setContentSize(Size(200, 80));
    EXPECT_EQ(sprite->stretchFactor(), Vector2D(2, 2));
    EXPECT_EQ(sprite->quad()[Sprite::TopRight].position, Vector3D(200, 80, 0));
    EXPECT_EQ(sprite->quad()[Sprite::TopRight].texCoord, Vector2D(1, 0));

    testing::LogCapture log;
    // The rectangle would end at (120, 50) in a 100 x 40 texture, so its width is cut to 100 - 80
    // = 20 and its height to 40 - 30 = 10. Its bottom right corner then lies on the texture's own
    // corner, coordinate (1, 1).
    sprite->setTextureRect(Rect(80, 30, 40, 20));
    EXPECT_EQ(sprite->textureRect(), Rect(80, 30, 20, 10));
    EXPECT_EQ(log.text(),
              "Sprite::setTextureRect: (80, 30, 40, 20) reaches outside the 100 x 40 texture; clipped to "
              "(80, 30, 20, 10)\n");
    EXPECT_NEAR(sprite->quad()[Sprite::BottomRight].texCoord.x, 1.0f, 1e-6f);
    EXPECT_NEAR(sprite->quad()[Sprite::BottomRight].texCoord.y, 1.0f, 1e-6f);

    char description[128];
    sprite->setTag(7);
    // The text of %p differs between platforms, so the expected string is formatted here instead
    // of being written out.
    std::snprintf(description, sizeof description, "<Sprite | Tag = 7, TextureID = %p>",
                  static_cast<void*>(texture->backendTexture()));
    EXPECT_EQ(sprite->description(), description);
}

TEST_F(SceneGraphDisplayTest, SpriteColoursFollowOpacityAndPremultiplication) {
    Sprite* straight = Sprite::createWithTexture(solidTexture(2, 2, {255, 255, 255, 255}, false));
    straight->setOpacity(128);
    // With straight alpha the opacity goes into the alpha channel alone.
    EXPECT_EQ(straight->quad()[0].color, ColorRGBA8(255, 255, 255, 128));
    Sprite* premultiplied = Sprite::createWithTexture(solidTexture(2, 2, {255, 255, 255, 255}, true));
    premultiplied->setOpacity(128);
    // With premultiplied alpha the colour is scaled too: 255 x 128 / 255 = 128 in all four
    // channels.
    EXPECT_EQ(premultiplied->quad()[0].color, ColorRGBA8(128, 128, 128, 128));
}

// The first frame builds only the programs its nodes draw with, and a program built when its
// first node needs it draws what an eagerly built one would.
TEST_F(SceneGraphDisplayTest, TheFirstFrameBuildsOnlyTheProgramsItDrawsWith) {
    // Programs built before this point would spoil the count, so the test starts from a new cache.
    backend::ProgramCache::destroyInstance();
    EXPECT_EQ(backend::ProgramCache::instance()->builtProgramCount(), 0u);
    scene->addChild(LayerColor::create(ColorRGBA8::WHITE));
    Sprite* sprite = Sprite::createWithTexture(solidTexture(4, 4, {0, 0, 255, 255}, false));
    sprite->setScale(10);
    sprite->setPosition(100, 50);
    scene->addChild(sprite);

    expectNear(frameAndRead(100, 50), {0, 0, 255});
    // The sprite covers x 80 to 120 and y 30 to 70, so this point shows the layer alone.
    expectNear(frameAndRead(300, 150), {255, 255, 255});
    backend::ProgramCache* cache = backend::ProgramCache::instance();
    EXPECT_EQ(cache->builtProgramCount(), 2u) << "the colour layer's and the sprite's";
    for (const backend::ProgramType type :
         {backend::ProgramType::PositionColor, backend::ProgramType::PositionTextureColor}) {
        SCOPED_TRACE(static_cast<unsigned>(type));
        // Asking for a program that is already built must return it without building another,
        // which the repeated count below confirms.
        ASSERT_NE(cache->builtinProgram(type), nullptr);
    }
    EXPECT_EQ(cache->builtProgramCount(), 2u);
}

// Sprites of one texture draw with one shared program state and batch into one draw; the
// sprite asked for its state gets a copy of its own, whose texture binding changes only that
// sprite's pixels and which draws alone while the others still batch.
TEST_F(SceneGraphDisplayTest, SpritesShareOneProgramStateUntilOneAsksForItsOwn) {
    Texture2D* white = solidTexture(4, 4, {255, 255, 255, 255}, false);
    Texture2D* red = solidTexture(4, 4, {255, 0, 0, 255}, false);
    // Kept past the frames' pool drains: the state holds only the backend texture.
    red->retain();
    // States made outside this test may be alive, so the check below compares with this starting
    // count.
    const std::size_t statesBefore = SharedProgramState::liveCount();
    const Vector2D places[] = {{50, 50}, {150, 50}, {250, 50}};
    std::vector<Sprite*> sprites;
    for (const Vector2D& place : places) {
        Sprite* sprite = Sprite::createWithTexture(white);
        sprite->setScale(10);
        sprite->setPosition(place);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    EXPECT_EQ(SharedProgramState::liveCount(), statesBefore + 1) << "one state for the three sprites";
    expectNear(frameAndRead(150, 50), {255, 255, 255});
    // Three quads with the same state and texture go out as one draw.
    EXPECT_EQ(director->renderer()->drawnBatches(), 1u);

    // The last sprite is the one that differs, so the first two can still share a draw.
    Sprite* different = sprites[2];
    EXPECT_FALSE(different->ownsProgramState());
    // This call is what makes the sprite's own copy, so ownsProgramState has to be checked before
    // it as well as after.
    backend::ProgramState* own = different->programState();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(different->ownsProgramState());
    EXPECT_EQ(different->programState(), own) << "the copy is made once";
    // The binding changes in the copy alone. The sprite's texture() is not touched, and the state
    // shared by the other two still binds white.
    own->setTexture(own->uniformLocation(backend::BuiltinUniform::Texture), 0, red->backendTexture());

    expectNear(frameAndRead(250, 50), {255, 0, 0});
    EXPECT_EQ(director->renderer()->drawnBatches(), 2u)
        << "the first two sprites batch, the third draws alone";
    for (const int x : {50, 150}) {
        SCOPED_TRACE(x);
        expectNear(frameAndRead(x, 50), {255, 255, 255});
        // Drawing a frame must not give the other sprites copies, or they would stop batching.
        EXPECT_FALSE(sprites[x == 50 ? 0 : 1]->ownsProgramState());
    }
    // Balances the retain above.
    red->release();
}

TEST_F(SceneGraphDisplayTest, PlainSpritesShareTheCachedWhiteTexture) {
    TextureCache* cache = director->textureCache();
    // The white texture must not exist yet, so that finding it below shows that the first plain
    // sprite put it in the cache.
    ASSERT_EQ(cache->textureForKey(Sprite::kWhiteTextureKey), nullptr);
    Sprite* first = Sprite::create();
    ASSERT_NE(first, nullptr);
    Texture2D* white = cache->textureForKey(Sprite::kWhiteTextureKey);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(first->texture(), white);
    EXPECT_EQ(white->pixelsWide(), 2);
    EXPECT_EQ(Sprite::create()->texture(), white);
    // The second sprite reused the entry, so the cache still holds one texture.
    EXPECT_EQ(cache->textureCount(), 1u);
}

TEST_F(SceneGraphDisplayTest, TextureCacheHitsReturnTheSameTexture) {
    TextureCache* cache = director->textureCache();
    EXPECT_EQ(cache->description(), "<TextureCache | Number of textures = 0>");
    const std::string path = (temp.path() / "red.png").string();
    ASSERT_TRUE(testing::writeSolidPng(path, 8, 4, {255, 0, 0, 255}));
    Texture2D* texture = cache->addImage(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelsWide(), 8);
    EXPECT_EQ(texture->pixelsHigh(), 4);
    // With the file gone, the next addImage can succeed only from the cache.
    std::filesystem::remove(path);
    EXPECT_EQ(cache->addImage(path), texture) << "a hit does not read the file again";
    EXPECT_EQ(cache->textureForKey(path), texture);
    EXPECT_EQ(cache->description(), "<TextureCache | Number of textures = 1>");
    // Four 8-bit channels make 32 bits per pixel.
    EXPECT_NE(cache->cachedTextureInfo().find("8 x 4 @ 32 bpp"), std::string::npos)
        << cache->cachedTextureInfo();
    // Once the entry is removed, addImage has to go back to the file, which no longer exists.
    cache->removeTextureForKey(path);
    EXPECT_EQ(cache->textureForKey(path), nullptr);
    EXPECT_EQ(cache->addImage(path), nullptr) << "the file is gone";
}

TEST_F(SceneGraphDisplayTest, TexturesRefuseSizesTheirDataOrTheDeviceCannotHold) {
    auto* texture = new Texture2D();
    texture->autorelease();
    // 16 x 16 pixels of 4 bytes are 1024 bytes, which also covers the smaller uploads below.
    const std::vector<unsigned char> pixels(16 * 16 * 4, 0xFF);
    ASSERT_TRUE(texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, 16, 16,
                                      Size(), false));

    testing::LogCapture log;
    EXPECT_FALSE(
        texture->initWithData(pixels.data(), 100, backend::PixelFormat::RGBA8888, 16, 16, Size(), false));
    EXPECT_EQ(log.text(),
              "Texture2D::initWithMipmaps: level 0 of 16 x 16 pixels needs 1024 bytes but holds 100\n");
    // The refusal comes before the texture's state changes, so the earlier upload still stands.
    EXPECT_EQ(texture->pixelsWide(), 16);

    // Each level halves the one above: level 0 needs 8 x 8 x 4 = 256 bytes and level 1 needs 4 x 4
    // x 4 = 64. Level 1 holds 3, and one short level refuses the whole chain.
    const TextureLevel levels[2] = {{pixels.data(), 8 * 8 * 4}, {pixels.data(), 3}};
    EXPECT_FALSE(texture->initWithMipmaps(levels, 2, backend::PixelFormat::RGBA8888,
                                          backend::PixelFormat::RGBA8888, 8, 8, false));
    // The same chain with a full level 1 is accepted and converted from RGBA8888 to 16-bit RGB565.
    const TextureLevel fitting[2] = {{pixels.data(), 8 * 8 * 4}, {pixels.data(), 4 * 4 * 4}};
    EXPECT_TRUE(texture->initWithMipmaps(fitting, 2, backend::PixelFormat::RGBA8888,
                                         backend::PixelFormat::RGB565, 8, 8, false));
    EXPECT_EQ(texture->pixelFormat(), backend::PixelFormat::RGB565);
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(texture->bitsPerPixelForFormat(), 16u);

    // The texture is now 8 x 8. A block 4 wide at x 6 would end at 10 and is refused; the next
    // one, at (4, 4), ends exactly on the edge at 8 and fits.
    EXPECT_FALSE(texture->updateWithData(pixels.data(), 6, 0, 4, 4));
    EXPECT_TRUE(texture->updateWithData(pixels.data(), 4, 4, 4, 4));

    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<std::ptrdiff_t>(pixels.size()), 16, 16, 8));
    // A limit of 8 is below the image's 16 pixels, so the upload is refused whatever the device
    // could hold.
    Configuration::instance()->setValue("max_texture_size", Value(8));
    EXPECT_FALSE(texture->initWithImage(&image));
    EXPECT_EQ(texture->pixelsWide(), 8) << "the texture keeps its previous state";
    // Configuration is shared, so the low limit would otherwise stay in force for the retry below.
    Configuration::instance()->setValue("max_texture_size", Value(4096));
    EXPECT_TRUE(texture->initWithImage(&image));
    EXPECT_EQ(texture->pixelsWide(), 16);
    // ETC reports 0 bits per pixel.
    EXPECT_EQ(Texture2D::bitsPerPixelForFormat(backend::PixelFormat::ETC), 0u);
}

TEST_F(SceneGraphDisplayTest, TextTexturesHoldTheRasterizedText) {
    SystemFontDefinition definition;
    definition.fontName = "arial";
    definition.fontSize = 20;
    auto* texture = new Texture2D();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithText("Import names", definition));
    // Lower bounds, because the exact size depends on how the font is rasterized.
    EXPECT_GT(texture->pixelsWide(), 40);
    EXPECT_GT(texture->pixelsHigh(), 10);
    EXPECT_EQ(texture->pixelFormat(), backend::PixelFormat::RGBA8888) << "stored without conversion";

    // Empty text is a failure, not an empty texture.
    EXPECT_FALSE(texture->initWithText("", definition));
    // The cast produces an alignment value that the text path must refuse.
    definition.verticalAlignment = static_cast<VerticalAlignment>(7);
    EXPECT_FALSE(texture->initWithText("Import", definition));
}

TEST_F(SceneGraphDisplayTest, AsynchronousLoadsDeliverOnTheMainThread) {
    TextureCache* cache = director->textureCache();
    const std::string good = (temp.path() / "good.png").string();
    const std::string bad = (temp.path() / "bad.png").string();
    const std::string unbound = (temp.path() / "unbound.png").string();
    ASSERT_TRUE(testing::writeSolidPng(good, 4, 4, {0, 255, 0, 255}));
    ASSERT_TRUE(testing::writeSolidPng(unbound, 2, 2, {0, 0, 255, 255}));
    // The bytes start with a valid PNG signature, so the file looks like a PNG but cannot be
    // decoded. The temporary stream closes at the end of the statement, so the contents are on
    // disk before the load begins.
    std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1a\n not really a png";

    const std::thread::id mainThread = std::this_thread::get_id();
    struct Delivery {
        std::string name;
        Texture2D* texture;
        bool onMainThread;
    };
    std::vector<Delivery> deliveries;
    // Builds a callback that copies the name, since the argument is gone by the time a load
    // finishes, and refers to deliveries and mainThread, which last until the test ends.
    auto record = [&](const std::string& name) {
        return [&, name](Texture2D* texture) {
            deliveries.push_back({name, texture, std::this_thread::get_id() == mainThread});
        };
    };
    cache->addImageAsync((temp.path() / "missing.png").string(), record("missing"));
    // No frame has run yet, so the callback must have been called inside addImageAsync.
    ASSERT_EQ(deliveries.size(), 1u) << "a missing file is reported at once";
    EXPECT_EQ(deliveries[0].texture, nullptr);

    cache->addImageAsync(good, record("first"));
    cache->addImageAsync(good, record("second"));
    cache->addImageAsync(bad, record("bad"));
    cache->addImageAsync(unbound, record("unbound"), "key");
    // Frames deliver the results and none has run since the request, so the callback is removed
    // before it could be called. The load itself goes on.
    cache->unbindImageAsync("key");
    // Four deliveries are due: missing, first, second and bad. The limit of 500 frames keeps a
    // lost callback from hanging the test, and the sleep gives the loader time to work.
    for (int frame = 0; frame < 500 && deliveries.size() < 4; ++frame) {
        director->runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The loop above can end before the last request, unbound, is finished. These extra frames
    // give it time to reach the cache, and a wrongly kept callback would show up as a fifth
    // delivery.
    for (int frame = 0; frame < 20; ++frame) {
        director->runFrame();
    }
    ASSERT_EQ(deliveries.size(), 4u);
    // Deliveries follow the order of the requests.
    EXPECT_EQ(deliveries[1].name, "first");
    EXPECT_EQ(deliveries[2].name, "second");
    EXPECT_EQ(deliveries[3].name, "bad");
    for (const Delivery& delivery : deliveries) {
        EXPECT_TRUE(delivery.onMainThread) << delivery.name;
    }
    ASSERT_NE(deliveries[1].texture, nullptr);
    EXPECT_EQ(deliveries[1].texture, deliveries[2].texture) << "the second delivery finds the cached texture";
    EXPECT_EQ(deliveries[1].texture, cache->textureForKey(good));
    EXPECT_EQ(deliveries[3].texture, nullptr) << "a failed decode never delivers a texture";
    EXPECT_NE(cache->textureForKey(unbound), nullptr) << "an unbound request is still cached";
}

TEST_F(SceneGraphDisplayTest, QuittingDropsPendingRequestsAndTheCacheCanStartAgain) {
    TextureCache* cache = director->textureCache();
    const std::string path = (temp.path() / "pending.png").string();
    ASSERT_TRUE(testing::writeSolidPng(path, 64, 64, {1, 2, 3, 255}));
    int delivered = 0;
    for (int i = 0; i < 8; ++i) {
        cache->addImageAsync(path, [&](Texture2D*) { ++delivered; });
    }
    // No frame runs between the requests and this call, so none of the eight callbacks has had a
    // chance to be delivered.
    cache->waitForQuit();
    // A request that survived the quit would be delivered by this frame.
    director->runFrame();
    EXPECT_EQ(delivered, 0) << "requests pending at quit are dropped";

    // A null texture adds 100 instead of 1, so the final value of 1 means exactly one delivery
    // with a texture, and a failed load ends the loop at once.
    cache->addImageAsync(path, [&](Texture2D* texture) { delivered += texture != nullptr ? 1 : 100; });
    for (int frame = 0; frame < 500 && delivered == 0; ++frame) {
        director->runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(delivered, 1);
}

}  // namespace
}  // namespace engine
