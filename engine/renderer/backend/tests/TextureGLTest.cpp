// Backend textures on the real driver: uploads, sampler state, mipmaps and reading bytes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/opengl/TextureGL.h"
#include "engine/renderer/backend/tests/GLContextFixture.h"
#include "engine/testing/LogCapture.h"

namespace engine::backend {
namespace {

using engine::testing::GLContextTest;
using engine::testing::LogCapture;

// The caller owns the returned reference. Fields not set here keep the descriptor's defaults, and
// the unchecked cast relies on the default type being a 2D texture.
Texture2DGL* newTexture2D(PixelFormat format, unsigned width, unsigned height,
                          const SamplerDescriptor& sampler = {}) {
    TextureDescriptor descriptor;
    descriptor.textureFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.samplerDescriptor = sampler;
    return static_cast<Texture2DGL*>(Device::instance()->newTexture(descriptor));
}

// Asks the driver and not the texture object, so it shows what really reached GL. It leaves the
// texture bound.
GLint boundTextureParameter(const Texture2DGL* texture, GLenum parameter) {
    glBindTexture(GL_TEXTURE_2D, texture->handler());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

// Relies on getBytes running the callback before it returns, as the lambda fills a local by
// reference. A failed assertion inside only leaves the lambda, and the result is then empty.
std::vector<uint8_t> readBack(Texture2DBackend* texture, unsigned width, unsigned height, bool flip) {
    std::vector<uint8_t> bytes;
    texture->getBytes(0, 0, width, height, flip, [&](const unsigned char* pixels, unsigned w, unsigned h) {
        ASSERT_NE(pixels, nullptr);
        // Four bytes a pixel whatever the upload format, since the read-back is always RGBA. The
        // cast widens the product before it is multiplied.
        bytes.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    });
    return bytes;
}

class TextureGLTest : public GLContextTest {};

TEST_F(TextureGLTest, BytesRoundTripAsRGBAForEachUploadFormat) {
    // Upload and expected bytes differ because the read-back is RGBA: RGB888 gains an alpha of
    // 255, and A8 returns its byte as alpha with black colour.
    struct Case {
        const char* name;
        PixelFormat format;
        std::vector<uint8_t> upload;
        std::vector<uint8_t> expected;
    };
    // 3 x 2 images; rows of 3 pixels exercise the unpack alignment of odd row sizes.
    const Case cases[] = {
        {"RGBA8888",
         PixelFormat::RGBA8888,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"RGB888",
         PixelFormat::RGB888,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 11, 21, 31, 41, 51, 61, 71, 81, 91},
         {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255,
          11, 21, 31, 255, 41, 51, 61, 255, 71, 81, 91, 255}},
        {"A8", PixelFormat::A8, {7, 77, 177, 8, 88, 188}, {0, 0, 0, 7, 0, 0, 0, 77, 0, 0, 0, 177,
                                                           0, 0, 0, 8, 0, 0, 0, 88, 0, 0, 0, 188}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2DGL* texture = newTexture2D(c.format, 3, 2);
        // The RGB888 rows are 9 bytes and the A8 rows 3. With GL's default alignment of 4 the
        // second row would be read from byte 12 or 4, and the image would come out shifted.
        texture->updateData(c.upload.data(), 3, 2, 0);
        EXPECT_EQ(readBack(texture, 3, 2, false), c.expected);
        texture->release();
    }
}

TEST_F(TextureGLTest, FlippedReadBackDeliversTheLastRowFirst) {
    // One pixel in each row, so the order of rows can be read straight from the bytes.
    const std::vector<uint8_t> pixels{1, 1, 1, 1, 2, 2, 2, 2};
    Texture2DGL* texture = newTexture2D(PixelFormat::RGBA8888, 1, 2);
    texture->updateData(pixels.data(), 1, 2, 0);
    EXPECT_EQ(readBack(texture, 1, 2, true), (std::vector<uint8_t>{2, 2, 2, 2, 1, 1, 1, 1}));
    texture->release();
}

TEST_F(TextureGLTest, ReadBackLeavesTheBoundFramebufferAlone) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // A framebuffer other than 0 is needed here: if the read-back ended by binding 0, a test with
    // the default framebuffer would not notice.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    Texture2DGL* texture = newTexture2D(PixelFormat::RGBA8888, 1, 1);
    // Called for its side effects only; the bytes do not matter.
    readBack(texture, 1, 1, false);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    texture->release();
}

TEST_F(TextureGLTest, UploadAlignmentFollowsTheRowSize) {
    struct Case {
        const char* name;
        PixelFormat format;
        unsigned width;
        GLint alignment;
    };
    // The expected value is the largest GL alignment that divides the row size: 3 * 4 = 12 bytes
    // gives 4, 3 * 3 = 9 gives 1, and 2 * 4 = 8 gives 8.
    const Case cases[] = {
        {"3 x 3 RGBA8888", PixelFormat::RGBA8888, 3, 4},
        {"3 x 3 RGB888", PixelFormat::RGB888, 3, 1},
        {"2 x 2 RGBA8888", PixelFormat::RGBA8888, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2DGL* texture = newTexture2D(c.format, c.width, c.width);
        // Sized for four bytes a pixel, which is more than the RGB888 case needs: 27 of 36 bytes.
        const std::vector<uint8_t> pixels(c.width * c.width * 4, 0);
        texture->updateData(pixels.data(), c.width, c.width, 0);
        GLint alignment = 0;
        // The unpack alignment is context state that the upload leaves set, so it can be read
        // afterwards.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
        texture->release();
    }
}

TEST_F(TextureGLTest, WrappingOfNonPowerOfTwoTexturesIsClampedToTheEdge) {
    // Repeat is requested explicitly for both textures, so a clamp can only come from the size
    // rule and not from a default.
    SamplerDescriptor repeat;
    repeat.sAddressMode = SamplerAddressMode::Repeat;
    repeat.tAddressMode = SamplerAddressMode::Repeat;
    // Neither 100 nor 50 is a power of two.
    Texture2DGL* npot = newTexture2D(PixelFormat::RGBA8888, 100, 50, repeat);
    Texture2DGL* pot = newTexture2D(PixelFormat::RGBA8888, 64, 64, repeat);
    EXPECT_EQ(boundTextureParameter(npot, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(boundTextureParameter(npot, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(boundTextureParameter(pot, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(boundTextureParameter(pot, GL_TEXTURE_WRAP_T), GL_REPEAT);
    npot->release();
    pot->release();
}

TEST_F(TextureGLTest, MipmapsOfANonPowerOfTwoTextureFallBackToNearest) {
    Texture2DGL* texture = newTexture2D(PixelFormat::RGBA8888, 100, 50);
    // Level 1 halves each side of 100 x 50, with four bytes a pixel.
    const std::vector<uint8_t> level1(50 * 25 * 4, 0);
    // Uploading a level above 0 is enough to mark the texture as having mipmaps.
    texture->updateData(level1.data(), 50, 25, 1);
    EXPECT_TRUE(texture->hasMipmaps());

    // Just the minification filter carries a real request; DontCare in the other three must leave
    // them as they are.
    SamplerDescriptor sampler;
    sampler.magFilter = SamplerFilter::DontCare;
    sampler.minFilter = SamplerFilter::LinearMipmapLinear;
    sampler.sAddressMode = SamplerAddressMode::DontCare;
    sampler.tAddressMode = SamplerAddressMode::DontCare;
    texture->updateSamplerDescriptor(sampler);
    // The mipmap filter is replaced because of the texture's size. The driver and the cached
    // textureInfo must agree on the result.
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texture->textureInfo().minFilter, GL_NEAREST);
    // DontCare components keep their earlier values.
    EXPECT_EQ(texture->textureInfo().magFilter, GL_LINEAR);
    EXPECT_EQ(texture->textureInfo().sAddressMode, GL_CLAMP_TO_EDGE);

    // The uploaded level counts as the texture's mipmaps, so none are generated.
    texture->generateMipmaps();
    glBindTexture(GL_TEXTURE_2D, texture->handler());
    // Starts at a value the query cannot return, so a call that writes nothing fails the check.
    GLint level2Width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &level2Width);
    // GL reports width 0 for a level that was never specified; a generated chain would have given
    // 25.
    EXPECT_EQ(level2Width, 0);
    texture->release();
}

TEST_F(TextureGLTest, GenerateMipmapsRunsOnceAndNeverForRenderTargets) {
    Texture2DGL* texture = newTexture2D(PixelFormat::RGBA8888, 4, 4);
    EXPECT_FALSE(texture->hasMipmaps());
    texture->generateMipmaps();
    EXPECT_TRUE(texture->hasMipmaps());
    GLint level1Width = 0;
    glBindTexture(GL_TEXTURE_2D, texture->handler());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
    // Half of 4, which shows that the level exists in the driver and not just in the flag.
    EXPECT_EQ(level1Width, 2);
    texture->release();

    TextureDescriptor descriptor;
    descriptor.width = 4;
    descriptor.height = 4;
    // The size is the same as above, so the usage alone explains why no mipmaps are made.
    descriptor.textureUsage = TextureUsage::RenderTarget;
    auto* target = static_cast<Texture2DGL*>(Device::instance()->newTexture(descriptor));
    target->generateMipmaps();
    EXPECT_FALSE(target->hasMipmaps());
    target->release();
}

// One capture spans both textures, so the single line expected later also proves that creating the
// PVRTC4 texture logged nothing.
TEST_F(TextureGLTest, AFormatWithoutAGLUploadGetsANameButNoStorageAndRefusesUploads) {
    LogCapture log;
    Texture2DGL* texture = newTexture2D(PixelFormat::None, 0, 0);
    EXPECT_NE(texture->handler(), 0u);
    EXPECT_EQ(log.text(), "");

    Texture2DGL* pvrtc = newTexture2D(PixelFormat::PVRTC4, 8, 8);
    GLint width = -1;
    glBindTexture(GL_TEXTURE_2D, pvrtc->handler());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    // Width 0 means that level 0 has no storage, although the texture has a GL name.
    EXPECT_EQ(width, 0);
    // 8 x 8 pixels at 4 bits each are 32 bytes, so the data has the right size and the refusal is
    // due to the format.
    const std::vector<uint8_t> block(32, 0);
    pvrtc->updateData(block.data(), 8, 8, 0);
    EXPECT_EQ(log.text(), "Texture2DGL::updateData: pixel format 10 has no OpenGL upload\n");
    pvrtc->release();

    TextureDescriptor rgba;
    rgba.width = 2;
    rgba.height = 2;
    // Gives the existing object a usable format and size. width still holds 0 from the query
    // above, so the 2 read next comes from this update.
    texture->updateTextureDescriptor(rgba);
    glBindTexture(GL_TEXTURE_2D, texture->handler());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(texture->bitsPerElement(), 32);
    texture->release();
}

TEST_F(TextureGLTest, SubImageUpdatesChangeOnlyTheirRegion) {
    Texture2DGL* texture = newTexture2D(PixelFormat::RGBA8888, 2, 1);
    const std::vector<uint8_t> pixel{9, 8, 7, 6};
    // Writes the right-hand pixel only: x 1, y 0, 1 x 1 pixel, level 0.
    texture->updateSubData(1, 0, 1, 1, 0, pixel.data());
    EXPECT_EQ(readBack(texture, 2, 1, false), (std::vector<uint8_t>{0, 0, 0, 0, 9, 8, 7, 6}));
    texture->release();
}

TEST_F(TextureGLTest, CompressedSubImagesAreUploadedInTheCompressedFormat) {
    // S3TC is an optional extension, so the test is skipped, not failed, on a driver without it.
    if (!GLEW_EXT_texture_compression_s3tc) {
        GTEST_SKIP() << "the driver lacks S3TC";
    }
    // One DXT1 block each: colour 0 black or pure red (RGB565 0xF800), every texel index 0.
    const std::vector<uint8_t> blackBlock{0, 0, 0, 0, 0, 0, 0, 0};
    // The colour is stored low byte first, so 0xF800 becomes 0x00, 0xF8.
    const std::vector<uint8_t> redBlock{0x00, 0xF8, 0, 0, 0, 0, 0, 0};
    // DXT1 packs 4 x 4 texels into 8 bytes, so 8 x 4 is two blocks side by side and 16 bytes in
    // all.
    Texture2DGL* texture = newTexture2D(PixelFormat::S3TC_DXT1, 8, 4);
    EXPECT_TRUE(texture->isCompressed());
    std::vector<uint8_t> twoBlocks = blackBlock;
    twoBlocks.insert(twoBlocks.end(), blackBlock.begin(), blackBlock.end());
    texture->updateCompressedData(twoBlocks.data(), 8, 4, 16, 0);
    // Replaces the right-hand block with 8 bytes of data. Offset and size must fall on the 4-texel
    // block grid.
    texture->updateCompressedSubData(4, 0, 4, 4, 8, 0, redBlock.data());

    // Filled with 1 so that a read-back that wrote nothing could not pass for black.
    std::vector<uint8_t> pixels(8 * 4 * 4, 1);
    glBindTexture(GL_TEXTURE_2D, texture->handler());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)),
              (std::vector<uint8_t>{0, 0, 0, 255}));
    // Byte 16 is texel 4 of the first row, the first one of the replaced block; the check before
    // it shows that the left block is unchanged.
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 20)),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    texture->release();
}

TEST_F(TextureGLTest, CubeMapsTakeSixFacesAndRefuseOthers) {
    TextureDescriptor descriptor;
    descriptor.textureType = TextureType::TextureCube;
    descriptor.width = 2;
    descriptor.height = 2;
    auto* cube = static_cast<TextureCubeGL*>(Device::instance()->newTexture(descriptor));
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(cube->handler(), 0u);
    EXPECT_EQ(cube->textureInfo().sAddressMode, GL_CLAMP_TO_EDGE);
    // 2 x 2 pixels at four bytes each. updateFaceData takes no size, so the buffer must match the
    // descriptor.
    const std::vector<uint8_t> face(16, 200);
    for (unsigned i = 0; i < 6; ++i) {
        cube->updateFaceData(i, face.data());
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->handler());
    GLint width = 0;
    // Negative Z is the last of GL's six faces, index 5, so its width shows that the loop reached
    // the end.
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

    LogCapture log;
    // 6 is the first index past the valid 0 to 5, and it must be refused with a log line.
    cube->updateFaceData(6, face.data());
    EXPECT_EQ(log.text(), "TextureCubeGL::updateFaceData: face 6 is not one of the 6 cube faces\n");
    cube->release();

    // A value that is neither texture type: the device must return null and not guess a class.
    descriptor.textureType = static_cast<TextureType>(2);
    EXPECT_EQ(Device::instance()->newTexture(descriptor), nullptr);
}

}  // namespace
}  // namespace engine::backend
