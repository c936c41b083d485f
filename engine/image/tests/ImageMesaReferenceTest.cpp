// The software S3TC and ETC1 decoders against Mesa's: pseudo-random blocks are uploaded as
// compressed textures, read back, and compared with what Image decodes. Mesa reads S3TC back
// through floating point, which truncates some channels by one step, so S3TC agrees within one.
// ETC1 blocks are uploaded as ETC2, which decodes every ETC1 block whose differential colours
// stay in range the same way; Mesa cannot read ETC2 back, so the texture is drawn into a
// framebuffer texel for pixel and the pixels are read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "engine/renderer/backend/tests/GLContextFixture.h"

namespace engine {
namespace {

using testing::Bytes;

constexpr int kSide = 16;
constexpr int kBlocks = (kSide / 4) * (kSide / 4);

Bytes pseudoRandomBytes(std::size_t count, uint32_t seed) {
    Bytes bytes(count);
    for (auto& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

// Individual mode wherever a differential channel would leave 0..31, where ETC2 reads other modes.
Bytes etc1BlocksValidInEtc2(Bytes blocks) {
    for (std::size_t block = 0; block < blocks.size(); block += 8) {
        unsigned char* b = blocks.data() + block;
        for (int channel = 0; channel < 3; ++channel) {
            const int base = b[channel] >> 3;
            const int delta3 = b[channel] & 7;
            const int sum = base + (delta3 >= 4 ? delta3 - 8 : delta3);
            if (sum < 0 || sum > 31) {
                b[3] = static_cast<unsigned char>(b[3] & ~0x02);
            }
        }
    }
    return blocks;
}

GLuint compressedTexture(GLenum internalFormat, const Bytes& blocks) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSide, kSide, 0,
                           static_cast<GLsizei>(blocks.size()), blocks.data());
    return texture;
}

void expectNoGlError() {
    const GLenum error = glGetError();
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << error;
}

Bytes mesaReadBack(GLenum internalFormat, const Bytes& blocks) {
    const GLuint texture = compressedTexture(internalFormat, blocks);
    Bytes pixels(static_cast<std::size_t>(kSide * kSide) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glDeleteTextures(1, &texture);
    expectNoGlError();
    return pixels;
}

// Draws the texture over a kSide x kSide framebuffer, one texel per pixel; texture row 0 lands
// on the bottom row, which glReadPixels returns first. The result is RGB.
Bytes mesaDrawn(GLenum internalFormat, const Bytes& blocks) {
    const GLuint texture = compressedTexture(internalFormat, blocks);
    GLuint framebuffer = 0;
    GLuint target = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &target);
    glBindRenderbuffer(GL_RENDERBUFFER, target);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
    glViewport(0, 0, kSide, kSide);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    Bytes rgba(static_cast<std::size_t>(kSide * kSide) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &target);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    expectNoGlError();
    Bytes rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    return rgb;
}

// The index and values of the first channel that differ by more than `tolerance`.
std::string firstDifference(const Bytes& ours, const Bytes& reference, int tolerance) {
    if (ours.size() != reference.size()) {
        return "sizes " + std::to_string(ours.size()) + " and " + std::to_string(reference.size());
    }
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (std::abs(ours[i] - reference[i]) > tolerance) {
            return "byte " + std::to_string(i) + ": ours " + std::to_string(ours[i]) + ", Mesa's " +
                   std::to_string(reference[i]);
        }
    }
    return {};
}

class MesaReferenceTest : public engine::testing::GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
    }
    void TearDown() override { Configuration::destroyInstance(); }

    Bytes imageDecode(const Bytes& file) {
        Image* image = new Image();
        const bool ok = image->initWithImageData(file.data(), static_cast<std::ptrdiff_t>(file.size()));
        EXPECT_TRUE(ok) << _logCapture.text();
        Bytes pixels = ok ? Bytes(image->data(), image->data() + image->dataLen()) : Bytes();
        image->release();
        return pixels;
    }

    testing::LogCapture _logCapture;
};

TEST_F(MesaReferenceTest, S3tcDecodesAsMesaDoes) {
    ASSERT_TRUE(GLEW_EXT_texture_compression_s3tc) << "the GL driver lacks GL_EXT_texture_compression_s3tc";
    struct Case {
        const char* fourCc;
        GLenum internalFormat;
        std::size_t blockSize;
    };
    const Case cases[] = {
        {"DXT1", GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
        {"DXT3", GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
        {"DXT5", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fourCc);
        const Bytes blocks =
            pseudoRandomBytes(kBlocks * c.blockSize, 0xC0FFEEu + static_cast<uint32_t>(c.blockSize));
        const Bytes ours = imageDecode(testing::ddsFile(kSide, kSide, 1, c.fourCc, blocks));
        EXPECT_EQ(firstDifference(ours, mesaReadBack(c.internalFormat, blocks), 1), "");
    }
}

TEST_F(MesaReferenceTest, Etc1DecodesAsMesaDecodesEtc2) {
    ASSERT_TRUE(GLEW_ARB_ES3_compatibility) << "the GL driver lacks GL_ARB_ES3_compatibility (ETC2)";
    const Bytes blocks = etc1BlocksValidInEtc2(pseudoRandomBytes(kBlocks * 8, 0xE7C1u));
    const Bytes ours = imageDecode(testing::pkmFile(kSide, kSide, blocks));
    EXPECT_EQ(firstDifference(ours, mesaDrawn(GL_COMPRESSED_RGB8_ETC2, blocks), 0), "");
}

}  // namespace
}  // namespace engine
