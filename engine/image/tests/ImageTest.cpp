/*
 * Drives Image through its public calls and checks what it holds afterwards: file type, pixel
 * format, size, premultiplication flag and pixel bytes. Inputs are raw RGBA pixels, PNG, JPEG and
 * WebP files encoded in memory by the fixture helpers, and TGA files written out by hand. Lossless
 * input is compared byte for byte and colour JPEG within a tolerance. Refused input must return
 * false, and its log text is compared with the expected line, so the wording of Image's messages
 * is part of what is pinned here. One test changes the shared Configuration and puts it back, and
 * the last one writes files to the temporary directory.
 */
#include "engine/image/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Configuration.h"
#include "engine/image/tests/ImageFixtures.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

using backend::PixelFormat;
using testing::Bytes;
using testing::encodePng;

// Adds one ready-made Image to the shared decode fixture, for tests that need a single decode.
// Tests that need further images create them with new and release them themselves; the member is
// not released by the tests.
class ImageTest : public testing::ImageDecodeTest {
protected:
    // Passes the length as a signed value, as Image takes it, and returns its result, so a test
    // can either assert on it or keep it for later.
    bool decode(const Bytes& bytes) {
        return image->initWithImageData(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
    }
    Bytes pixels() const { return pixelsOf(image); }

    // GoogleTest builds a new fixture object for each test, so this initialiser runs again every
    // time and no decoded state carries over. It runs after the base class is constructed, which
    // freshImage() needs as a base member.
    Image* image = freshImage();
};

// The state before a decode: no buffer, zero length, no format. The failure tests below check
// again for the null buffer, so a refused image can be told from a loaded one.
TEST_F(ImageTest, StartsEmpty) {
    EXPECT_EQ(image->data(), nullptr);
    EXPECT_EQ(image->dataLen(), 0);
    EXPECT_EQ(image->fileType(), ImageFileType::Unrecognised);
    EXPECT_EQ(image->pixelFormat(), PixelFormat::None);
    EXPECT_EQ(image->numberOfMipmaps(), 0);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
}

TEST_F(ImageTest, RawDataCopiesExactlyTheRgbaPixels) {
    // 2 x 2 RGBA needs 2 * 2 * 4 = 16 bytes. The 17th, 99, is surplus: a longer buffer is
    // accepted, but the extra byte must not be copied or counted.
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99};
    ASSERT_TRUE(image->initWithRawData(source.data(), 17, 2, 2, 8, true));
    EXPECT_EQ(image->dataLen(), 16);
    EXPECT_EQ(pixels(), Bytes(source.begin(), source.begin() + 16));
    EXPECT_EQ(image->pixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->bitsPerPixel(), 32);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    // Raw pixels come from no file, so the type stays as it was in an empty image.
    EXPECT_EQ(image->fileType(), ImageFileType::Unrecognised);
}

TEST_F(ImageTest, RawDataRefusesBadSizesAndShortBuffers) {
    struct Case {
        const char* name;
        // Signed, so that a length of -1 reaches Image and its log as -1 instead of wrapping to a
        // huge size.
        std::ptrdiff_t length;
        int width;
        int height;
        const char* expectedLog;
    };
    const Bytes source(64, 0xAB);
    // The sizes sit right at the limits: 15 bytes is one short of 16, and 16385 one past the
    // largest side. 16385 x 1 would also need 65540 bytes and 64 are given, yet the side is what
    // gets reported, so that check has to come before the one on the buffer length.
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
        // Names the table row in a failure message, since the rows share the same assertion lines.
        SCOPED_TRACE(c.name);
        // The log is compared whole, so text left by the previous row has to go first.
        clearLog();
        // A new object per row makes the null check below speak for this call alone, not for what
        // an earlier row left behind.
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
        // Filled by position in the table: width, height, colour type, bit depth, interlaced,
        // rows, palette, palette alpha. Reordering the fields of PngLayout would silently change
        // these rows or stop them compiling.
        testing::PngLayout layout;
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
        const Bytes file = encodePng(c.layout);
        ASSERT_TRUE(fresh->initWithImageData(file.data(), static_cast<std::ptrdiff_t>(file.size())));
        EXPECT_EQ(fresh->pixelFormat(), c.format);
        // Among these formats RGBA8888 alone is premultiplied. Grey-alpha keeps its stored values:
        // 7 with alpha 9 stays 7, where the RGBA rule would give 7 * 10 >> 8 = 0.
        EXPECT_EQ(fresh->hasPremultipliedAlpha(), c.format == PixelFormat::RGBA8888);
        EXPECT_EQ(Bytes(fresh->data(), fresh->data() + fresh->dataLen()), c.expected);
        fresh->release();
    }
}

// PNG interlacing spreads the pixels over seven passes on an 8 x 8 grid. A width of 9 runs one
// column past that grid and a height of 7 stops one row short, so passes with partial rows are
// covered too.
TEST_F(ImageTest, InterlacedPngDecodesEveryRow) {
    Bytes rgb;
    for (int i = 0; i < 9 * 7 * 3; ++i) {
        // The 9 * 7 * 3 = 189 bytes are all different, because 7 is odd and so i * 7 modulo 256
        // does not repeat within 256 steps. A row or pixel put in the wrong place therefore shows
        // up. RGB has no alpha, so the bytes come back unscaled.
        rgb.push_back(static_cast<unsigned char>(i * 7));
    }
    ASSERT_TRUE(decode(encodePng(9, 7, 3, rgb, true)));
    EXPECT_EQ(pixels(), rgb);
}

TEST_F(ImageTest, GzipAndZlibContainerUnwrapToTheSameImage) {
    const Bytes png = encodePng(2, 1, 3, {9, 8, 7, 6, 5, 4});
    ASSERT_TRUE(decode(testing::gzipBytes(png)));
    // The type reported is that of the file inside, not of the wrapper around it.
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
    // Byte 15 is the low byte of the inflated length in the container header. The zlib stream
    // itself stays intact, so the mismatch is found by comparing the claim with what was inflated.
    lyingContainer[15] = static_cast<unsigned char>(lyingContainer[15] + 1);
    Bytes enciphered = testing::zlibContainer(png);
    // The fourth signature byte tells a plain container from an enciphered one: "CCZ!" becomes
    // "CCZp". No key is set in this test, so decoding must stop there.
    enciphered[3] = 'p';
    Bytes newerContainer = testing::zlibContainer(png, 3);
    Bytes truncatedGzip = testing::gzipBytes(png);
    // The front half keeps the gzip signature, so the data is still taken for gzip and fails while
    // inflating, not as an unknown format.
    truncatedGzip.resize(truncatedGzip.size() / 2);
    Bytes damagedHeader = png;
    // A PNG starts with 8 signature bytes, 4 of chunk length and 4 of chunk type, so the
    // big-endian width fills bytes 16 to 19 and this is its low byte, 4 before the change.
    damagedHeader[19] = 5;  // the width changes, the header's CRC does not
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expectedLog;
    };
    // Eight signature bytes alone are not taken for a PNG and fall through to the TGA check, which
    // comes last. The cut at 40 bytes keeps the signature and the whole 25-byte header chunk, 33
    // bytes, and ends inside the next chunk. Expected texts without a newline are prefixes: the
    // rest holds details this table leaves open.
    const Case cases[] = {
        {"png signature only", Bytes(png.begin(), png.begin() + 8),
         "Image::initWithImageData: the data is no known image format (8 bytes, shorter than a TGA "
         "header)\n"},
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
        clearLog();
        Image* fresh = new Image();
        // The data pointer of an empty vector may or may not be null, so the empty row passes null
        // explicitly to make the call the same everywhere.
        EXPECT_FALSE(fresh->initWithImageData(c.bytes.empty() ? nullptr : c.bytes.data(),
                                              static_cast<std::ptrdiff_t>(c.bytes.size())));
        // rfind with position 0 looks at the very start of the log, which makes this a "starts
        // with" test. Together with the line count it shows that the failure logged this message
        // and nothing else.
        EXPECT_EQ(log().rfind(c.expectedLog, 0), 0u) << log();
        EXPECT_EQ(logLines(), 1);
        EXPECT_EQ(fresh->data(), nullptr);
        fresh->release();
    }
}

TEST_F(ImageTest, PngWiderThanTheConfiguredTextureSizeFails) {
    // A limit of 2 lets the test use a tiny image: 3 x 1 is one pixel too wide and well within the
    // limit in height.
    Configuration::instance()->setValue("max_texture_size", Value(2));
    const bool decoded = decode(encodePng(3, 1, 3, Bytes(9, 1)));
    // The setting lives in a singleton, not in the image, so it is put back as soon as the decode
    // has returned and before the checks. That is why the result is kept in a variable.
    Configuration::instance()->setValue("max_texture_size", Value(0));
    EXPECT_FALSE(decoded);
    EXPECT_EQ(log(), "Image::initWithImageData: PNG decoding failed: 3 x 1 exceeds the largest side of 2\n");
}

TEST_F(ImageTest, JpegGreyAndColourChooseTheirPixelFormats) {
    ASSERT_TRUE(decode(testing::encodeJpeg(8, 8, 1, Bytes(64, 77))));
    EXPECT_EQ(image->fileType(), ImageFileType::Jpeg);
    EXPECT_EQ(image->pixelFormat(), PixelFormat::I8);
    EXPECT_EQ(image->dataLen(), 64);
    // Exact equality holds for this flat grey: an 8 x 8 block of 77 reduces to one coefficient, 8
    // * (77 - 128) = -408, and at quality 100 the quantiser step is 1, so nothing is rounded away.
    EXPECT_EQ(pixels(), Bytes(64, 77));

    Bytes orange;
    for (int i = 0; i < 16 * 8; ++i) {
        orange.insert(orange.end(), {250, 128, 0});
    }
    Image* colour = new Image();
    const Bytes file = testing::encodeJpeg(16, 8, 3, orange);
    ASSERT_TRUE(colour->initWithImageData(file.data(), static_cast<std::ptrdiff_t>(file.size())));
    EXPECT_EQ(colour->pixelFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(colour->hasPremultipliedAlpha());
    EXPECT_EQ(colour->width(), 16);
    EXPECT_EQ(colour->height(), 8);
    // Asserted, not just expected, because the loop below indexes the source array by this length.
    ASSERT_EQ(colour->dataLen(), 16 * 8 * 3);
    // Lossy, even at quality 100: each channel lands within a few steps of the source.
    for (int i = 0; i < colour->dataLen(); ++i) {
        EXPECT_NEAR(colour->data()[i], orange[static_cast<std::size_t>(i)], 3) << "byte " << i;
    }
    colour->release();
}

TEST_F(ImageTest, WebpWithoutAlphaIsRgbAndWithAlphaIsPremultiplied) {
    // The helper writes lossless WebP, so the RGB bytes can be compared exactly, unlike the colour
    // JPEG above.
    ASSERT_TRUE(decode(testing::encodeWebp(2, 1, 3, {1, 2, 3, 250, 251, 252})));
    EXPECT_EQ(image->fileType(), ImageFileType::Webp);
    EXPECT_EQ(image->pixelFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_EQ(pixels(), (Bytes{1, 2, 3, 250, 251, 252}));

    Image* alpha = new Image();
    const Bytes file = testing::encodeWebp(2, 1, 4, {200, 100, 50, 128, 10, 20, 30, 255});
    ASSERT_TRUE(alpha->initWithImageData(file.data(), static_cast<std::ptrdiff_t>(file.size())));
    EXPECT_EQ(alpha->pixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(alpha->hasPremultipliedAlpha());
    // libwebp premultiplies as c * a / 255, rounded down: 200 * 128 / 255 = 100.4.
    EXPECT_EQ(Bytes(alpha->data(), alpha->data() + alpha->dataLen()),
              (Bytes{100, 50, 25, 128, 10, 20, 30, 255}));
    alpha->release();
}

TEST_F(ImageTest, TgaTrueColourGreyAndRunLength) {
    // Header: id length, colour-map type, image type, colour-map description (5 bytes), x and y origin,
    // width and height (little-endian), bits per pixel, descriptor.
    auto header = [](unsigned char type, unsigned char width, unsigned char height, unsigned char bits,
                     unsigned char descriptor, unsigned char idLength = 0) {
        return Bytes{idLength, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, width, 0, height, 0, bits, descriptor};
    };
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        Bytes file;
        PixelFormat format;
        int width;
        int height;
        Bytes expected;
    };
    // Pixels are stored blue first. In the descriptor 0x20 marks a top-left origin and the low
    // four bits count alpha bits: 0x28 is top-down with 8 of them, 0x21 top-down with 1. The
    // 32-bit row expects 3, 2, 1 beside alpha 4, so TGA colours are not premultiplied. In the
    // 16-bit rows blue 31, 0x001F, moves up one bit and gains an opaque alpha bit: 0x003F, low
    // byte first.
    const Case cases[] = {
        // Stored blue as B, G, R = 255, 0, 0; one row, so the origin does not matter.
        {"24-bit blue",
         join(header(2, 2, 1, 24, 0), {255, 0, 0, 255, 0, 0}),
         PixelFormat::RGB888,
         2,
         1,
         {0, 0, 255, 0, 0, 255}},
        // Bottom-left origin (descriptor bit 5 clear): the first stored row is the bottom one.
        {"24-bit bottom-up",
         join(header(2, 1, 2, 24, 0), {1, 2, 3, 4, 5, 6}),
         PixelFormat::RGB888,
         1,
         2,
         {6, 5, 4, 3, 2, 1}},
        {"32-bit top-down",
         join(header(2, 1, 2, 32, 0x28), {1, 2, 3, 4, 5, 6, 7, 8}),
         PixelFormat::RGBA8888,
         1,
         2,
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"identification field skipped",
         join(header(2, 1, 1, 24, 0x20, 3), {9, 9, 9, 30, 20, 10}),
         PixelFormat::RGB888,
         1,
         1,
         {10, 20, 30}},
        // A true-colour file may carry a colour map (type 1, 2 entries of 24 or of 15 bits, which
        // take 2 bytes each); it stands between the header and the pixels and is skipped.
        {"24-bit colour map skipped",
         join({0, 1, 2, 0, 0, 2, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20}, {9, 9, 9, 9, 9, 9, 30, 20, 10}),
         PixelFormat::RGB888,
         1,
         1,
         {10, 20, 30}},
        {"15-bit colour map skipped after the identification field",
         join({2, 1, 2, 0, 0, 2, 0, 15, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20}, {7, 7, 9, 9, 9, 9, 30, 20, 10}),
         PixelFormat::RGB888,
         1,
         1,
         {10, 20, 30}},
        {"grey", join(header(3, 3, 1, 8, 0x20), {0, 128, 255}), PixelFormat::I8, 3, 1, {0, 128, 255}},
        // A1R5G5B5 0x8000 | red 31 << 10 = 0xFC00 becomes R5G5B5A1 0xF801.
        {"16-bit with an alpha bit",
         join(header(2, 1, 1, 16, 0x21), {0x00, 0xFC}),
         PixelFormat::RGB5A1,
         1,
         1,
         {0x01, 0xF8}},
        // Without alpha bits in the descriptor the top bit is ignored and the pixel is opaque.
        {"16-bit without alpha bits",
         join(header(2, 1, 1, 16, 0x20), {0x1F, 0x00}),
         PixelFormat::RGB5A1,
         1,
         1,
         {0x3F, 0x00}},
        // A run of 3 (0x82) of one pixel, then 2 literal pixels (0x01); the run is clipped at 4.
        {"run-length",
         join(header(10, 4, 1, 24, 0x20), {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}),
         PixelFormat::RGB888,
         4,
         1,
         {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* fresh = new Image();
        ASSERT_TRUE(fresh->initWithImageData(c.file.data(), static_cast<std::ptrdiff_t>(c.file.size())))
            << log();
        EXPECT_EQ(fresh->fileType(), ImageFileType::Tga);
        EXPECT_EQ(fresh->pixelFormat(), c.format);
        EXPECT_EQ(fresh->width(), c.width);
        EXPECT_EQ(fresh->height(), c.height);
        EXPECT_EQ(Bytes(fresh->data(), fresh->data() + fresh->dataLen()), c.expected);
        fresh->release();
    }
}

TEST_F(ImageTest, BrokenLibraryFormatsFailWithOneLogLine) {
    Bytes noise(64 * 64 * 3);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // Noise compresses badly, so scan data makes up the bulk of the JPEG. The cut at three
        // quarters of the file then falls among the scanlines and not in the headers.
        noise[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    }
    const Bytes jpeg = testing::encodeJpeg(64, 64, 3, noise);
    const Bytes webp = testing::encodeWebp(4, 4, 4, Bytes(64, 90));
    Bytes webpDamaged = webp;
    // The first 20 bytes are the 12-byte RIFF header and the 8-byte chunk header. They stay whole,
    // so the file is still recognised as WebP, while the payload is scrambled. The expected text
    // stops at "WebP " because either the feature check or the decoder may be the one to refuse
    // it.
    for (std::size_t i = 20; i < webpDamaged.size(); ++i) {
        webpDamaged[i] = static_cast<unsigned char>(webpDamaged[i] ^ 0x5A);
    }
    const Bytes tgaHeader = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    Bytes tgaShort = tgaHeader;
    // 2 x 2 at 24 bits needs 12 pixel bytes, so 11 is one short.
    tgaShort.resize(tgaShort.size() + 11);
    Bytes tgaRunShort = tgaHeader;
    tgaRunShort[2] = 10;
    // 0x81 is a run of two pixels and 0x00 announces one literal pixel, of which two of its three
    // bytes follow. The data ends with two of the four pixels filled.
    tgaRunShort.insert(tgaRunShort.end(), {0x81, 1, 2, 3, 0x00, 4, 5});
    Bytes tgaColourMapped = tgaHeader;
    tgaColourMapped[2] = 1;
    // The 12 bytes would be enough for 2 x 2 at 24 bits, so the refusal must come from image type
    // 1 and not from missing data.
    tgaColourMapped.resize(tgaColourMapped.size() + 12);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expectedLog;
    };
    // Where the expected text ends in a colon or an open bracket, what follows comes from the
    // library or is its status code and is not pinned. The frameless JPEG is a start marker, an
    // end marker and one spare byte.
    const Case cases[] = {
        {"truncated jpeg",
         Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 3 / 4)),
         "Image::initWithImageData: JPEG decoding failed: the data ends before the last scanline\n"},
        {"jpeg without a frame", Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0},
         "Image::initWithImageData: JPEG decoding failed: "},
        {"webp header only", Bytes(webp.begin(), webp.begin() + 16),
         "Image::initWithImageData: WebP features could not be read (libwebp status "},
        {"webp damaged", webpDamaged, "Image::initWithImageData: WebP "},
        {"tga pixels missing", tgaShort,
         "Image::initWithImageData: TGA header claims 2 x 2 at 24 bits but the file holds 11 pixel bytes\n"},
        {"tga run-length short", tgaRunShort,
         "Image::initWithImageData: TGA run-length data ends before the 2 x 2 pixels are filled\n"},
        {"tga colour-mapped", tgaColourMapped,
         "Image::initWithImageData: the data is no known image format (not a readable TGA: type 1 with 24 "
         "bits "
         "per pixel)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        Image* fresh = new Image();
        EXPECT_FALSE(fresh->initWithImageData(c.bytes.data(), static_cast<std::ptrdiff_t>(c.bytes.size())));
        EXPECT_EQ(log().rfind(c.expectedLog, 0), 0u) << log();
        EXPECT_EQ(logLines(), 1) << log();
        fresh->release();
    }
}

TEST_F(ImageTest, SavedPngAndJpegDecodeToTheSamePixels) {
    // The leading colons are needed: inside namespace engine, plain testing means engine::testing,
    // not GoogleTest's namespace.
    const std::string directory = ::testing::TempDir();
    const Bytes rgba = {255, 0, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 60, 60, 60, 255};
    ASSERT_TRUE(decode(encodePng(2, 2, 4, rgba)));
    // Written with false, the file keeps its alpha channel, as the RGBA8888 check below shows.
    ASSERT_TRUE(image->saveToFile(directory + "/saved.png", false)) << log();

    Image* again = new Image();
    ASSERT_TRUE(again->initWithImageFileThreadSafe(directory + "/saved.png"));
    // Red 255 at alpha 128 was decoded to 128, and saving has to bring it back to exactly 255: a
    // 254 would decode to 254 * 129 >> 8 = 127. The pixel with alpha 0 reads back as zeros
    // whatever colour is stored, since c * 1 >> 8 is 0.
    EXPECT_EQ(again->pixelFormat(), PixelFormat::RGBA8888);
    // Saving divides the premultiplied colours back, so decoding gives the first decode again.
    EXPECT_EQ(Bytes(again->data(), again->data() + again->dataLen()), pixels());
    again->release();

    // The upper-case extension must select JPEG as well. JPEG has no alpha, so the image comes
    // back as RGB888, and as the format is lossy the type, format and width are checked but not
    // the pixels.
    ASSERT_TRUE(image->saveToFile(directory + "/saved.JPG"));
    Image* jpeg = new Image();
    ASSERT_TRUE(jpeg->initWithImageFileThreadSafe(directory + "/saved.JPG"));
    EXPECT_EQ(jpeg->fileType(), ImageFileType::Jpeg);
    EXPECT_EQ(jpeg->pixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(jpeg->width(), 2);
    jpeg->release();

    EXPECT_FALSE(image->saveToFile(directory + "/saved.bmp"));
    // The log is not cleared in this test, so the message is searched for anywhere in it instead
    // of being compared with the whole text.
    EXPECT_NE(
        log().find("Image::saveToFile: " + directory + "/saved.bmp names neither a PNG nor a JPEG file\n"),
        std::string::npos);
}

}  // namespace
}  // namespace engine
