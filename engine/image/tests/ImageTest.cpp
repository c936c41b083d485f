#include "engine/image/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Configuration.h"
#include "engine/image/tests/ImageFixtures.h"
#include "engine/platform/tests/LogCapture.h"

namespace engine {
namespace {

using backend::PixelFormat;
using testing::Bytes;
using testing::encodePng;

class ImageTest : public ::testing::Test {
protected:
    void TearDown() override { image->release(); }

    bool decode(const Bytes& bytes) {
        return image->initWithImageData(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
    }
    Bytes pixels() const { return Bytes(image->data(), image->data() + image->dataLen()); }
    const std::string& log() const { return logCapture.text(); }

    Image* image = new Image();
    testing::LogCapture logCapture;
};

TEST_F(ImageTest, StartsEmpty) {
    EXPECT_EQ(image->data(), nullptr);
    EXPECT_EQ(image->dataLen(), 0);
    EXPECT_EQ(image->fileType(), ImageFileType::Unrecognised);
    EXPECT_EQ(image->pixelFormat(), PixelFormat::None);
    EXPECT_EQ(image->numberOfMipmaps(), 0);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
}

TEST_F(ImageTest, RawDataCopiesExactlyTheRgbaPixels) {
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99};
    ASSERT_TRUE(image->initWithRawData(source.data(), 17, 2, 2, 8, true));
    EXPECT_EQ(image->dataLen(), 16);
    EXPECT_EQ(pixels(), Bytes(source.begin(), source.begin() + 16));
    EXPECT_EQ(image->pixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->bitsPerPixel(), 32);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->fileType(), ImageFileType::Unrecognised);
}

TEST_F(ImageTest, RawDataRefusesBadSizesAndShortBuffers) {
    struct Case {
        const char* name;
        std::ptrdiff_t length;
        int width;
        int height;
        const char* expectedLog;
    };
    const Bytes source(64, 0xAB);
    const Case cases[] = {
        {"zero width", 64, 0, 2, "Image::initWithRawData: the size 0 x 2 is not positive\n"},
        {"negative height", 64, 2, -1, "Image::initWithRawData: the size 2 x -1 is not positive\n"},
        {"short buffer", 15, 2, 2,
         "Image::initWithRawData: 2 x 2 RGBA8888 needs 16 bytes but the buffer holds 15\n"},
        {"negative length", -1, 1, 1,
         "Image::initWithRawData: 1 x 1 RGBA8888 needs 4 bytes but the buffer holds -1\n"},
        {"beyond the largest side", 64, 16385, 1,
         "Image::initWithRawData: 16385 x 1 exceeds the largest side of 16384\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.clear();
        Image* fresh = new Image();
        EXPECT_FALSE(fresh->initWithRawData(source.data(), c.length, c.width, c.height, 8));
        EXPECT_EQ(fresh->data(), nullptr);
        EXPECT_EQ(log(), c.expectedLog);
        fresh->release();
    }
}

TEST_F(ImageTest, RgbaPngIsPremultiplied) {
    const Bytes rgba = {255, 0, 0, 128, 10, 20, 30, 255, 200, 100, 50, 0, 0, 0, 0, 255};
    ASSERT_TRUE(decode(encodePng(2, 2, 4, rgba)));
    EXPECT_EQ(image->fileType(), ImageFileType::Png);
    EXPECT_EQ(image->pixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 2);
    // (c * (a + 1)) >> 8: 255 * 129 >> 8 = 128; alpha 255 keeps the colour; alpha 0 clears it.
    EXPECT_EQ(pixels(), (Bytes{128, 0, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST_F(ImageTest, PngColourTypesChooseTheirPixelFormats) {
    struct Case {
        const char* name;
        testing::PngSpec spec;
        PixelFormat format;
        Bytes expected;
    };
    const Case cases[] = {
        {"rgb",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}},
         PixelFormat::RGB888,
         {1, 2, 3, 4, 5, 6}},
        // 1-bit grey, 0b10100000: pixels 1, 0, 1 expand to 255, 0, 255.
        {"one-bit grey",
         {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0xA0}, {}, {}},
         PixelFormat::I8,
         {255, 0, 255}},
        {"grey alpha",
         {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {7, 9}, {}, {}},
         PixelFormat::AI88,
         {7, 9}},
        // 16-bit channels keep their high byte.
        {"sixteen-bit rgb",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {}},
         PixelFormat::RGB888,
         {0x12, 0x56, 0x9A}},
        // 2-bit palette indices 0, 1, 2, 3 (0b00011011) expand to the palette colours.
        {"palette",
         {4,
          1,
          PNG_COLOR_TYPE_PALETTE,
          2,
          false,
          {0x1B},
          {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42},
          {}},
         PixelFormat::RGB888,
         {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}},
        // A tRNS chunk becomes alpha, and RGBA is premultiplied: 200 * 1 >> 8 = 0.
        {"palette with transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {200, 100, 50, 1, 2, 3}, {0, 255}},
         PixelFormat::RGBA8888,
         {0, 0, 0, 0, 1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* fresh = new Image();
        const Bytes file = encodePng(c.spec);
        ASSERT_TRUE(fresh->initWithImageData(file.data(), static_cast<std::ptrdiff_t>(file.size())));
        EXPECT_EQ(fresh->pixelFormat(), c.format);
        EXPECT_EQ(fresh->hasPremultipliedAlpha(), c.format == PixelFormat::RGBA8888);
        EXPECT_EQ(Bytes(fresh->data(), fresh->data() + fresh->dataLen()), c.expected);
        fresh->release();
    }
}

TEST_F(ImageTest, InterlacedPngDecodesEveryRow) {
    Bytes rgb;
    for (int i = 0; i < 9 * 7 * 3; ++i) {
        rgb.push_back(static_cast<unsigned char>(i * 7));
    }
    ASSERT_TRUE(decode(encodePng(9, 7, 3, rgb, true)));
    EXPECT_EQ(pixels(), rgb);
}

TEST_F(ImageTest, GzipAndZlibContainerUnwrapToTheSameImage) {
    const Bytes png = encodePng(2, 1, 3, {9, 8, 7, 6, 5, 4});
    ASSERT_TRUE(decode(testing::gzipBytes(png)));
    EXPECT_EQ(image->fileType(), ImageFileType::Png);
    EXPECT_EQ(pixels(), (Bytes{9, 8, 7, 6, 5, 4}));

    Image* wrapped = new Image();
    const Bytes container = testing::zlibContainer(png);
    ASSERT_TRUE(wrapped->initWithImageData(container.data(), static_cast<std::ptrdiff_t>(container.size())));
    EXPECT_EQ(Bytes(wrapped->data(), wrapped->data() + wrapped->dataLen()), (Bytes{9, 8, 7, 6, 5, 4}));
    wrapped->release();
}

TEST_F(ImageTest, BrokenInputFailsWithOneLogLine) {
    const Bytes png = encodePng(4, 4, 4, Bytes(64, 200));
    Bytes lyingContainer = testing::zlibContainer(png);
    lyingContainer[15] = static_cast<unsigned char>(lyingContainer[15] + 1);
    Bytes enciphered = testing::zlibContainer(png);
    enciphered[3] = 'p';
    Bytes newerContainer = testing::zlibContainer(png, 3);
    Bytes truncatedGzip = testing::gzipBytes(png);
    truncatedGzip.resize(truncatedGzip.size() / 2);
    Bytes damagedHeader = png;
    damagedHeader[19] = 5;  // the width changes, the header's CRC does not
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expectedLog;
    };
    const Case cases[] = {
        {"png signature only", Bytes(png.begin(), png.begin() + 8),
         "Image::initWithImageData: the data is no known image format\n"},
        {"truncated png", Bytes(png.begin(), png.begin() + 40),
         "Image::initWithImageData: PNG decoding failed: pngReaderCallback failed\n"},
        {"png header that fails its CRC", damagedHeader,
         "Image::initWithImageData: PNG decoding failed: IHDR: CRC error\n"},
        {"container length one more than inflated", lyingContainer,
         "Image::initWithImageData: zlib container inflates to "},
        {"enciphered container", enciphered,
         "Image::initWithImageData: zlib container is enciphered and no key is set\n"},
        {"container version 3", newerContainer,
         "Image::initWithImageData: zlib container version 3 is newer than 2\n"},
        {"truncated gzip", truncatedGzip, "Image::initWithImageData: gzip data is damaged or truncated"},
        {"empty", Bytes{}, "Image::initWithImageData: no data to decode\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.clear();
        Image* fresh = new Image();
        EXPECT_FALSE(fresh->initWithImageData(c.bytes.empty() ? nullptr : c.bytes.data(),
                                              static_cast<std::ptrdiff_t>(c.bytes.size())));
        EXPECT_EQ(log().rfind(c.expectedLog, 0), 0u) << log();
        EXPECT_EQ(std::count(log().begin(), log().end(), '\n'), 1);
        EXPECT_EQ(fresh->data(), nullptr);
        fresh->release();
    }
}

TEST_F(ImageTest, PngWiderThanTheConfiguredTextureSizeFails) {
    Configuration::instance()->setValue("max_texture_size", Value(2));
    const bool decoded = decode(encodePng(3, 1, 3, Bytes(9, 1)));
    Configuration::instance()->setValue("max_texture_size", Value(0));
    EXPECT_FALSE(decoded);
    EXPECT_EQ(log(), "Image::initWithImageData: PNG decoding failed: 3 x 1 exceeds the largest side of 2\n");
}

}  // namespace
}  // namespace engine
