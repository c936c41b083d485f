// PVR containers of both versions and the PVRTC software decoder, on byte arrays whose pixels
// are worked out by hand in the comments.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/image/Image.h"
#include "engine/image/tests/ImageTestSupport.h"

namespace engine {
namespace {

using backend::PixelFormat;
using testing::Bytes;
using testing::join;
using testing::putLE32;
using testing::pvrV2File;
using testing::pvrV3File;

// One PVRTC block: the modulation word, then the colour word (both little-endian).
Bytes pvrtcBlock(uint32_t modulation, uint32_t colours) {
    Bytes block(8);
    putLE32(block, 0, modulation);
    putLE32(block, 4, colours);
    return block;
}

Bytes repeated(const Bytes& block, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) {
        out = join(out, block);
    }
    return out;
}

Bytes pixelRow(const Bytes& rgba, int y, int width) {
    const auto start = static_cast<std::ptrdiff_t>(y * width * 4);
    return Bytes(rgba.begin() + start, rgba.begin() + start + width * 4);
}

Bytes greys(std::initializer_list<int> values, int alpha = 255) {
    Bytes out;
    for (int v : values) {
        out.insert(out.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                               static_cast<unsigned char>(v), static_cast<unsigned char>(alpha)});
    }
    return out;
}

constexpr uint64_t kPvrtc2Rgba = 1;
constexpr uint64_t kPvrtc4Rgba = 3;
constexpr uint64_t kEtc1 = 6;
// Channel names "rgba" in the low bytes, 8 bits each in the high bytes.
constexpr uint64_t kRgba8888 = 0x0808080861626772ull;

// Colour A opaque white (bit 15, red 31, green 31, blue 15 of 4 bits), colour B opaque black
// (bit 31 alone); the mode bit 0 clear.
constexpr uint32_t kWhiteOverBlack = 0x8000FFFEu;
constexpr uint32_t kWhiteOverBlackModeBit = 0x8000FFFFu;

class PvrTest : public testing::ImageDecodeTest {};

TEST_F(PvrTest, Pvrtc4ModulationBlendsTheTwoColours) {
    // Row 0 of every block takes modulation 0, 1, 2, 3 (0xE4): weights 0, 3, 5 and 8 of 8 give
    // 255, 255 * 5 / 8 = 159, 255 * 3 / 8 = 95 and 0.
    Image* image = decoded(pvrV3File(8, 8, kPvrtc4Rgba, 1, repeated(pvrtcBlock(0xE4, kWhiteOverBlack), 4)));
    ASSERT_NE(image, nullptr) << log();
    EXPECT_EQ(image->fileType(), ImageFileType::Pvr);
    EXPECT_EQ(image->pixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->unpacked());
    EXPECT_EQ(image->dataLen(), 8 * 8 * 4);
    EXPECT_EQ(pixelRow(pixelsOf(image), 0, 8), greys({255, 159, 95, 0, 255, 159, 95, 0}));
    EXPECT_EQ(pixelRow(pixelsOf(image), 1, 8), greys({255, 255, 255, 255, 255, 255, 255, 255}));

    // With the mode bit set, 1 and 2 both weigh 4 of 8 (127) and 2 also clears alpha.
    Image* punched =
        decoded(pvrV3File(8, 8, kPvrtc4Rgba, 1, repeated(pvrtcBlock(0xE4, kWhiteOverBlackModeBit), 4)));
    ASSERT_NE(punched, nullptr) << log();
    EXPECT_EQ(pixelRow(pixelsOf(punched), 0, 8),
              join(join(greys({255, 127}), greys({127}, 0)),
                   join(greys({0, 255, 127}), join(greys({127}, 0), greys({0})))));
}

TEST_F(PvrTest, Pvrtc4BlocksAreMortonOrderedAndUpscaledBilinearly) {
    // 2 x 2 blocks stored in Morton order (0,0), (0,1), (1,0), (1,1): colour A red, blue,
    // green and black; modulation 0 shows colour A alone. Block centres are at pixels 2 and 6.
    const Bytes body = join(join(pvrtcBlock(0, 0x8000FC00u), pvrtcBlock(0, 0x8000801Eu)),
                            join(pvrtcBlock(0, 0x800083E0u), pvrtcBlock(0, 0x80008000u)));
    Image* image = decoded(pvrV3File(8, 8, kPvrtc4Rgba, 1, body));
    ASSERT_NE(image, nullptr) << log();
    const Bytes pixels = pixelsOf(image);
    auto pixel = [&](int x, int y) {
        const auto start = static_cast<std::ptrdiff_t>((y * 8 + x) * 4);
        return Bytes(pixels.begin() + start, pixels.begin() + start + 4);
    };
    EXPECT_EQ(pixel(2, 2), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(pixel(6, 2), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(pixel(2, 6), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(pixel(6, 6), (Bytes{0, 0, 0, 255}));
    // Halfway between the red and green centres: 31 * 8 / 16 sixteenths = 248 -> 124 + 3 = 127.
    EXPECT_EQ(pixel(4, 2), (Bytes{127, 127, 0, 255}));
}

TEST_F(PvrTest, Pvrtc2DirectAndInterpolatedModulation) {
    // Direct mode: one bit per pixel, bit 1 picks colour B for pixel 1 of row 0.
    Image* direct = decoded(pvrV3File(16, 8, kPvrtc2Rgba, 1, repeated(pvrtcBlock(0x2, kWhiteOverBlack), 4)));
    ASSERT_NE(direct, nullptr) << log();
    EXPECT_EQ(pixelRow(pixelsOf(direct), 0, 16),
              greys({255, 0, 255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255}));

    // Interpolated mode, flag bit 0 clear: pixel 0 stores 3 (its low bit repeats bit 1), weight
    // 8; every other stored value is 0. Pixel 1 averages its four neighbours: (8 + 0 + 0 + 0 +
    // 2) / 4 = 2 of 8, 255 * 6 / 8 = 191; pixel 7 has pixel 0 of the next block as neighbour.
    Image* four =
        decoded(pvrV3File(16, 8, kPvrtc2Rgba, 1, repeated(pvrtcBlock(0x2, kWhiteOverBlackModeBit), 4)));
    ASSERT_NE(four, nullptr) << log();
    EXPECT_EQ(pixelRow(pixelsOf(four), 0, 16),
              greys({0, 191, 255, 255, 255, 255, 255, 191, 0, 191, 255, 255, 255, 255, 255, 191}));

    // Flag bit 0 set and bit 20 clear: the missing pixels average left and right, (8 + 0 + 1) /
    // 2 = 4 of 8 = 127.
    Image* horizontal =
        decoded(pvrV3File(16, 8, kPvrtc2Rgba, 1, repeated(pvrtcBlock(0x3, kWhiteOverBlackModeBit), 4)));
    ASSERT_NE(horizontal, nullptr) << log();
    EXPECT_EQ(pixelRow(pixelsOf(horizontal), 0, 16),
              greys({0, 127, 255, 255, 255, 255, 255, 127, 0, 127, 255, 255, 255, 255, 255, 127}));
    EXPECT_EQ(pixelRow(pixelsOf(horizontal), 1, 16),
              greys({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
}

TEST_F(PvrTest, ContainersPassThroughWhatTheDeviceSamples) {
    setDeviceFeatures({.pvrtc = true});
    const Bytes blocks = repeated(pvrtcBlock(0xE4, kWhiteOverBlack), 4);
    Image* pvrtc = decoded(pvrV3File(8, 8, kPvrtc4Rgba, 1, blocks, 0x02));
    ASSERT_NE(pvrtc, nullptr) << log();
    EXPECT_EQ(pvrtc->pixelFormat(), PixelFormat::PVRTC4A);
    EXPECT_FALSE(pvrtc->unpacked());
    EXPECT_TRUE(pvrtc->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(pvrtc), blocks);

    // Version 2, RGBA8888 2 x 2 and its 1 x 1 level; premultiplication comes from the setting.
    Image::setPvrV2Premultiplied(true);
    const Bytes levels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    Image* v2 = decoded(pvrV2File(2, 2, 0x12, levels));
    Image::setPvrV2Premultiplied(false);
    ASSERT_NE(v2, nullptr) << log();
    EXPECT_EQ(v2->pixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(v2->hasPremultipliedAlpha());
    EXPECT_EQ(v2->numberOfMipmaps(), 2);
    EXPECT_EQ(v2->mipmaps()[1].length, 4);
    EXPECT_EQ(v2->mipmaps()[1].address[0], 17);

    // Version 3 metadata is skipped.
    Image* v3 = decoded(pvrV3File(1, 1, kRgba8888, 1, {9, 8, 7, 6}, 0, 12));
    ASSERT_NE(v3, nullptr) << log();
    EXPECT_EQ(pixelsOf(v3), (Bytes{9, 8, 7, 6}));
}

// Version 3 numbers its compressed formats: 7 is DXT1, 9 DXT3 and 11 DXT5 (8 and 10 are
// the premultiplied DXT2 and DXT4, which are not read).
TEST_F(PvrTest, Version3S3tcCodesNameTheirFormats) {
    setDeviceFeatures({.s3tc = true});
    struct Case {
        uint64_t code;
        PixelFormat format;
        std::size_t blockBytes;
    };
    const Case cases[] = {
        {7, PixelFormat::S3TC_DXT1, 8},
        {9, PixelFormat::S3TC_DXT3, 16},
        {11, PixelFormat::S3TC_DXT5, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Bytes block(c.blockBytes, 0x5A);
        Image* image = decoded(pvrV3File(4, 4, c.code, 1, block));
        ASSERT_NE(image, nullptr) << log();
        EXPECT_EQ(image->pixelFormat(), c.format);
        EXPECT_EQ(pixelsOf(image), block);
    }
}

TEST_F(PvrTest, Etc1InsideVersion3DecodesWithoutEtc1) {
    // The individual-mode block of the PKM test: row 0 is (172, 53, 2), (178, 59, 8),
    // (255, 255, 255), (38, 157, 208).
    Image* image = decoded(pvrV3File(4, 4, kEtc1, 1, {0xA5, 0x3C, 0x0F, 0x1C, 0x10, 0x06, 0x01, 0x14}));
    ASSERT_NE(image, nullptr) << log();
    EXPECT_EQ(image->pixelFormat(), PixelFormat::RGB888);
    const Bytes pixels = pixelsOf(image);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 12),
              (Bytes{172, 53, 2, 178, 59, 8, 255, 255, 255, 38, 157, 208}));
}

TEST_F(PvrTest, MalformedContainersFailWithOneLogLine) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expectedLog;
    };
    const Bytes rgba2x2(16, 1);
    Bytes metadataBeyond = pvrV3File(2, 2, kRgba8888, 1, rgba2x2);
    putLE32(metadataBeyond, 48, 0xFFFFFFFFu);
    const Case cases[] = {
        {"v2 unknown type", pvrV2File(2, 2, 0x14, rgba2x2),
         "Image::initWithImageData: PVR version 2 pixel type 0x14 is not supported\n"},
        {"v2 data beyond the file", pvrV2File(2, 2, 0x12, rgba2x2, 1000),
         "Image::initWithImageData: PVR header claims 1000 bytes of data but the file holds 16 after the "
         "header\n"},
        {"v2 level beyond the data", pvrV2File(2, 2, 0x12, rgba2x2, 10),
         "Image::initWithImageData: PVR level 0 of 2 x 2 needs 16 bytes but 10 remain\n"},
        {"v2 without levels", pvrV2File(2, 2, 0x12, rgba2x2, 0),
         "Image::initWithImageData: PVR holds 0 levels; 1 to 16 are read\n"},
        {"v2 not a power of two", pvrV2File(3, 2, 0x12, Bytes(24, 1)),
         "Image::initWithImageData: PVR image of 3 x 2 is not a power of two, which the device requires\n"},
        {"v2 bgra", pvrV2File(2, 2, 0x1A, rgba2x2),
         "Image::initWithImageData: PVR holds BGRA8888 pixels, which the device does not support\n"},
        {"v3 unknown format", pvrV3File(2, 2, 0x1234, 1, rgba2x2),
         "Image::initWithImageData: PVR version 3 pixel format 0x1234 is not supported\n"},
        {"v3 metadata beyond the file", metadataBeyond,
         "Image::initWithImageData: PVR header claims 4294967295 metadata bytes but the file holds 16 after "
         "the "
         "header\n"},
        {"v3 too many levels", pvrV3File(2, 2, kRgba8888, 17, rgba2x2),
         "Image::initWithImageData: PVR header claims 17 mipmap levels; at most 16 are read\n"},
        {"v3 level missing", pvrV3File(2, 2, kRgba8888, 2, rgba2x2),
         "Image::initWithImageData: PVR level 1 of 1 x 1 needs 4 bytes but 0 remain\n"},
        {"v3 pvrtc blocks missing", pvrV3File(8, 8, kPvrtc4Rgba, 1, Bytes(24, 0)),
         "Image::initWithImageData: PVR level 0 of 8 x 8 needs 32 bytes but 24 remain\n"},
        {"v3 empty size", pvrV3File(0, 2, kRgba8888, 1, rgba2x2),
         "Image::initWithImageData: PVR image has an empty size 0 x 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(c.bytes, c.expectedLog);
    }
}

}  // namespace
}  // namespace engine
