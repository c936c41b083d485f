// The block-compressed containers and their software decoders, on byte arrays whose pixels
// are worked out by hand in the comments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/image/Image.h"
#include "engine/image/tests/ImageTestSupport.h"

namespace engine {
namespace {

using backend::PixelFormat;
using testing::Bytes;
using testing::ddsFile;
using testing::DeviceFeatures;
using testing::join;
using testing::ktxFile;
using testing::pkmFile;
using testing::putLE32;

// Pixels of one row of a 4 x 4 RGBA result.
Bytes row(const Bytes& pixels, int y, int width = 4, int channels = 4) {
    const auto start = static_cast<std::ptrdiff_t>(y * width * channels);
    return Bytes(pixels.begin() + start, pixels.begin() + start + width * channels);
}

// Red (0xF800) and blue (0x001F) end points; row 0 takes indices 0, 1, 2, 3 (0xE4), the other
// rows index 0.
const Bytes kDxt1FourColours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
// The same end points swapped: blue <= red selects three colours and transparent black.
const Bytes kDxt1ThreeColours = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
// Red for both end points: equal is not greater, so three colours and transparent black too.
const Bytes kDxt1EqualEnds = {0x00, 0xF8, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};

class BlockFormatTest : public testing::ImageDecodeTest {};

TEST_F(BlockFormatTest, S3tcBlocksDecodeInSoftware) {
    struct Case {
        const char* name;
        const char* fourCc;
        Bytes block;
        Bytes firstRow;
        Bytes secondRow;
    };
    const Case cases[] = {
        // c2 = (2 * 255 + 0) / 3 = 170 and c3 = 85 on red and blue.
        {"dxt1 four colours",
         "DXT1",
         kDxt1FourColours,
         {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255},
         {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}},
        // c2 = (0 + 255) / 2 = 127, c3 transparent black.
        {"dxt1 three colours",
         "DXT1",
         kDxt1ThreeColours,
         {0, 0, 255, 255, 255, 0, 0, 255, 127, 0, 127, 255, 0, 0, 0, 0},
         {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}},
        // c2 = (255 + 255) / 2 = 255 on red, c3 transparent black.
        {"dxt1 equal end points",
         "DXT1",
         kDxt1EqualEnds,
         {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0},
         {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}},
        // Alpha nibbles F and 8 for the first two texels (0x8F), zero elsewhere; the colour block
        // of DXT3 always has four colours, even with blue <= red.
        {"dxt3",
         "DXT3",
         join({0x8F, 0, 0, 0, 0, 0, 0, 0}, kDxt1ThreeColours),
         {0, 0, 255, 255, 255, 0, 0, 136, 85, 0, 170, 0, 170, 0, 85, 0},
         {0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0}},
        // Alpha end points 255 and 0 (eight steps); row 0 takes alpha indices 0, 1, 2, 7:
        // 0 | 1 << 3 | 2 << 6 | 7 << 9 = 0x0E88, giving 255, 0, 6 * 255 / 7 = 218, 255 / 7 = 36.
        {"dxt5 eight alphas",
         "DXT5",
         join({255, 0, 0x88, 0x0E, 0, 0, 0, 0}, {0x00, 0xF8, 0, 0, 0, 0, 0, 0}),
         {255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 218, 255, 0, 0, 36},
         {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}},
        // End points 0 and 100 (six steps): indices 2, 5, 6, 7 give 20, 80, 0 and 255:
        // 2 | 5 << 3 | 6 << 6 | 7 << 9 = 0x0FAA.
        {"dxt5 six alphas",
         "DXT5",
         join({0, 100, 0xAA, 0x0F, 0, 0, 0, 0}, {0x00, 0xF8, 0, 0, 0, 0, 0, 0}),
         {255, 0, 0, 20, 255, 0, 0, 80, 255, 0, 0, 0, 255, 0, 0, 255},
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = decoded(ddsFile(4, 4, 1, c.fourCc, c.block));
        ASSERT_NE(image, nullptr) << log();
        EXPECT_EQ(image->fileType(), ImageFileType::S3tc);
        EXPECT_EQ(image->pixelFormat(), PixelFormat::RGBA8888);
        ASSERT_EQ(image->dataLen(), 64);
        EXPECT_EQ(row(pixelsOf(image), 0), c.firstRow);
        EXPECT_EQ(row(pixelsOf(image), 1), c.secondRow);
    }
}

TEST_F(BlockFormatTest, DdsLevelsDecodeOrPassThrough) {
    // 6 x 5 needs 2 x 2 blocks; level 1 is 3 x 2 and level 2 is 1 x 1, one block each. Every
    // row of every block takes indices 0, 1, 2, 3, so a texel cut off at the right edge would
    // show wherever it landed.
    const Bytes everyRowFourColours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    Bytes blocks;
    for (int i = 0; i < 6; ++i) {
        blocks = join(blocks, everyRowFourColours);
    }
    const Bytes file = ddsFile(6, 5, 3, "DXT1", blocks);
    Image* decodedImage = decoded(file);
    ASSERT_NE(decodedImage, nullptr) << log();
    EXPECT_EQ(decodedImage->width(), 6);
    EXPECT_EQ(decodedImage->height(), 5);
    EXPECT_EQ(decodedImage->numberOfMipmaps(), 3);
    EXPECT_EQ(decodedImage->dataLen(), (6 * 5 + 3 * 2 + 1) * 4);
    EXPECT_EQ(decodedImage->mipmaps()[1].length, 3 * 2 * 4);
    EXPECT_EQ(decodedImage->mipmaps()[1].address, decodedImage->data() + 6 * 5 * 4);
    // Each row of the second block across starts with texel index 0 (red) at column 4 and 1
    // (blue) at 5; the edge blocks are cut after column 5 on every row, the lower ones after row 4.
    for (int y = 0; y < 5; ++y) {
        SCOPED_TRACE(::testing::Message() << "row " << y);
        EXPECT_EQ(row(pixelsOf(decodedImage), y, 6),
                  (Bytes{255, 0, 0,   255, 0,   0, 255, 255, 170, 0, 85,  255,
                         85,  0, 170, 255, 255, 0, 0,   255, 0,   0, 255, 255}));
    }

    setDeviceFeatures({.s3tc = true});
    Image* compressed = decoded(file);
    ASSERT_NE(compressed, nullptr) << log();
    EXPECT_EQ(compressed->pixelFormat(), PixelFormat::S3TC_DXT1);
    EXPECT_EQ(compressed->dataLen(), 48);
    EXPECT_EQ(compressed->mipmaps()[0].length, 32);
    EXPECT_EQ(compressed->mipmaps()[2].address, compressed->data() + 40);
    EXPECT_EQ(pixelsOf(compressed), blocks);
}

// Writers leave the level count 0 when a file has no mipmaps; it means the one level.
TEST_F(BlockFormatTest, LevelCountZeroReadsAsOneLevel) {
    Bytes ktxWithoutCount = ktxFile(0x8C92, 4, 4, {kDxt1FourColours});
    putLE32(ktxWithoutCount, 56, 0);
    struct Case {
        const char* name;
        Bytes file;
        Bytes withOneLevel;
    };
    const Case cases[] = {
        {"dds", ddsFile(4, 4, 0, "DXT1", kDxt1FourColours), ddsFile(4, 4, 1, "DXT1", kDxt1FourColours)},
        {"ktx", ktxWithoutCount, ktxFile(0x8C92, 4, 4, {kDxt1FourColours})},
        {"pvr version 3", testing::pvrV3File(4, 4, 7, 0, kDxt1FourColours),
         testing::pvrV3File(4, 4, 7, 1, kDxt1FourColours)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* withOneLevel = decoded(c.withOneLevel);
        ASSERT_NE(withOneLevel, nullptr) << log();
        Image* image = decoded(c.file);
        ASSERT_NE(image, nullptr) << log();
        EXPECT_EQ(image->numberOfMipmaps(), 1);
        EXPECT_EQ(image->width(), 4);
        EXPECT_EQ(image->pixelFormat(), withOneLevel->pixelFormat());
        EXPECT_EQ(pixelsOf(image), pixelsOf(withOneLevel));
    }
}

TEST_F(BlockFormatTest, Etc1BlocksDecodeWhenTheDeviceLacksEtc1) {
    // Individual mode, side by side: base colours (0xA, 0x3, 0x0) -> (170, 51, 0) on the left
    // and (0x5, 0xC, 0xF) -> (85, 204, 255) on the right; tables 0 {2, 8} and 7 {47, 183}
    // (0x1C). Texel indices (bit x * 4 + y): (0,1) = 2, (0,2) = 3, (1,0) = 1, (2,0) = 1,
    // (3,0) = 2, the rest 0; high bits 0x1006, low bits 0x0114.
    const Bytes individual = {0xA5, 0x3C, 0x0F, 0x1C, 0x10, 0x06, 0x01, 0x14};
    Image* image = decoded(pkmFile(4, 4, individual));
    ASSERT_NE(image, nullptr) << log();
    EXPECT_EQ(image->fileType(), ImageFileType::Etc);
    EXPECT_EQ(image->pixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->numberOfMipmaps(), 0);
    ASSERT_EQ(image->dataLen(), 48);
    const Bytes pixels = pixelsOf(image);
    EXPECT_EQ(row(pixels, 0, 4, 3), (Bytes{172, 53, 2, 178, 59, 8, 255, 255, 255, 38, 157, 208}));
    EXPECT_EQ(row(pixels, 1, 4, 3), (Bytes{168, 49, 0, 172, 53, 2, 132, 251, 255, 132, 251, 255}));
    EXPECT_EQ(row(pixels, 2, 4, 3), (Bytes{162, 43, 0, 172, 53, 2, 132, 251, 255, 132, 251, 255}));

    // Differential mode, stacked (0x2B: tables 1 and 2): red 16 + 3, green 8 - 1, blue 31 + 0
    // give (132, 66, 255) on top and (156, 57, 255) below; every texel index 0 adds 5 and 9.
    const Bytes differential = {0x83, 0x47, 0xF8, 0x2B, 0, 0, 0, 0};
    Image* stacked = decoded(pkmFile(3, 3, differential));
    ASSERT_NE(stacked, nullptr) << log();
    ASSERT_EQ(stacked->dataLen(), 27);
    EXPECT_EQ(row(pixelsOf(stacked), 1, 3, 3), (Bytes{137, 71, 255, 137, 71, 255, 137, 71, 255}));
    EXPECT_EQ(row(pixelsOf(stacked), 2, 3, 3), (Bytes{165, 66, 255, 165, 66, 255, 165, 66, 255}));

    setDeviceFeatures({.etc1 = true});
    EXPECT_EQ(decoded(pkmFile(4, 4, individual)), nullptr);
    EXPECT_EQ(
        log(),
        "Image::initWithImageData: PKM blocks are only decoded in software, and the device reports ETC1 "
        "support\n");
}

TEST_F(BlockFormatTest, AtcBlocksDecodeInSoftware) {
    struct Case {
        const char* name;
        uint32_t internalFormat;
        Bytes block;
        Bytes firstRow;
    };
    // RGB555 red (0x7C00, top bit clear) and RGB565 blue; inner colours at 3/8 and 5/8:
    // 5 * 255 / 8 = 159 and 3 * 255 / 8 = 95.
    const Bytes interpolating = {0x00, 0x7C, 0x1F, 0x00, 0xE4, 0, 0, 0};
    // Top bit set: black, c0 - c1 / 4, c0, c1 with c0 red and c1 grey 0x8410 = (132, 130, 132):
    // (255 - 33, 0, 0) = (222, 0, 0).
    const Bytes alternate = {0x00, 0xFC, 0x10, 0x84, 0xE4, 0, 0, 0};
    const Case cases[] = {
        {"rgb", 0x8C92, interpolating, {255, 0, 0, 255, 159, 0, 95, 255, 95, 0, 159, 255, 0, 0, 255, 255}},
        {"rgb alternate mode",
         0x8C92,
         alternate,
         {0, 0, 0, 255, 222, 0, 0, 255, 255, 0, 0, 255, 132, 130, 132, 255}},
        // Explicit alpha nibbles 0, F, 8, 1 for the first row (0xF0, 0x18).
        {"explicit alpha",
         0x8C93,
         join({0xF0, 0x18, 0, 0, 0, 0, 0, 0}, interpolating),
         {255, 0, 0, 0, 159, 0, 95, 255, 95, 0, 159, 136, 0, 0, 255, 17}},
        // Interpolated alpha as in DXT5: 255, 0, 218, 36.
        {"interpolated alpha",
         0x87EE,
         join({255, 0, 0x88, 0x0E, 0, 0, 0, 0}, interpolating),
         {255, 0, 0, 255, 159, 0, 95, 0, 95, 0, 159, 218, 0, 0, 255, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = decoded(ktxFile(c.internalFormat, 4, 4, {c.block}, 8));
        ASSERT_NE(image, nullptr) << log();
        EXPECT_EQ(image->fileType(), ImageFileType::Atitc);
        EXPECT_EQ(image->pixelFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(row(pixelsOf(image), 0), c.firstRow);
    }
}

TEST_F(BlockFormatTest, KtxLevelsPassThroughOnAnAtcDevice) {
    setDeviceFeatures({.atitc = true});
    const Bytes level0(16, 0x11);  // 8 x 4: two blocks
    const Bytes level1(8, 0x22);   // 4 x 2
    const Bytes level2(8, 0x33);   // 2 x 1
    Image* image = decoded(ktxFile(0x8C92, 8, 4, {level0, level1, level2}, 12));
    ASSERT_NE(image, nullptr) << log();
    EXPECT_EQ(image->pixelFormat(), PixelFormat::ATC_RGB);
    EXPECT_EQ(image->numberOfMipmaps(), 3);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        const MipmapInfo& info = image->mipmaps()[static_cast<std::size_t>(level)];
        const Bytes expected = level == 0 ? level0 : level == 1 ? level1 : level2;
        EXPECT_EQ(Bytes(info.address, info.address + info.length), expected);
    }
}

TEST_F(BlockFormatTest, MalformedContainersFailWithOneLogLine) {
    const Bytes block(8, 0);
    Bytes ddsShort = ddsFile(4, 4, 1, "DXT1", block);
    ddsShort.resize(100);
    const Bytes ktx = ktxFile(0x8C92, 4, 4, {block});
    Bytes ktxBadSize = ktx;
    Bytes ktxSecondLevelMissing = ktxFile(0x8C92, 8, 8, {Bytes(32, 0)});
    putLE32(ktxSecondLevelMissing, 56, 2);
    putLE32(ktxBadSize, 60, 0xFFFFFFF0u);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expectedLog;
    };
    const Case cases[] = {
        {"dds header short", ddsShort,
         "Image::initWithImageData: DDS data of 100 bytes is shorter than its 128-byte header\n"},
        {"dds unknown code", ddsFile(4, 4, 1, "DXT2", block),
         "Image::initWithImageData: DDS four-character code is neither DXT1, DXT3 nor DXT5\n"},
        {"dds blocks missing", ddsFile(8, 8, 1, "DXT1", block),
         "Image::initWithImageData: DDS level 0 of 8 x 8 needs 32 bytes at offset 128 but the file holds "
         "136\n"},
        {"dds lower level missing", ddsFile(4, 4, 2, "DXT5", Bytes(16, 0)),
         "Image::initWithImageData: DDS level 1 of 2 x 2 needs 16 bytes at offset 144 but the file holds "
         "144\n"},
        {"dds too many levels", ddsFile(4, 4, 17, "DXT1", block),
         "Image::initWithImageData: DDS header claims 17 mipmap levels; at most 16 are read\n"},
        {"dds empty size", ddsFile(0, 4, 1, "DXT1", block),
         "Image::initWithImageData: DDS image has an empty size 0 x 4\n"},
        {"dds beyond the largest side", ddsFile(0x7FFFFFFF, 0x7FFFFFFF, 1, "DXT1", block),
         "Image::initWithImageData: DDS image of 2147483647 x 2147483647 exceeds the largest side of "
         "16384\n"},
        {"ktx header short", Bytes(ktx.begin(), ktx.begin() + 40),
         "Image::initWithImageData: KTX data of 40 bytes is shorter than its 64-byte header\n"},
        {"ktx not atc", ktxFile(0x83F0, 4, 4, {block}),
         "Image::initWithImageData: KTX internal format 0x83F0 is no ATC format\n"},
        {"ktx key-value bytes beyond the file", ktxBadSize,
         "Image::initWithImageData: KTX header claims 4294967280 key-value bytes but the file holds 12 after "
         "the "
         "header\n"},
        {"ktx key-value bytes leave no size field", ktxFile(0x8C92, 4, 4, {}, 4),
         "Image::initWithImageData: KTX level 0 of 4 x 4 needs 8 bytes at offset 72 but the file holds 68\n"},
        {"ktx second level missing", ktxSecondLevelMissing,
         "Image::initWithImageData: KTX level 1 of 4 x 4 needs 8 bytes at offset 104 but the file holds "
         "100\n"},
        {"pkm padding inconsistent", pkmFile(4, 4, block, 8, 4),
         "Image::initWithImageData: PKM header is not ETC1 of a consistent size (format 0, 4 x 4 padded to 8 "
         "x 4)\n"},
        {"pkm empty", pkmFile(0, 4, block, 0, 4),
         "Image::initWithImageData: PKM image has an empty size 0 x 4\n"},
        {"pkm blocks missing", pkmFile(8, 4, block),
         "Image::initWithImageData: PKM level 0 of 8 x 4 needs 16 bytes at offset 16 but the file holds "
         "24\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(c.bytes, c.expectedLog);
    }
}

}  // namespace
}  // namespace engine
