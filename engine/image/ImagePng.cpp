// PNG through libpng, from memory. libpng reports errors by longjmp, so every object that
// must outlive a jump lives in PngDecode, outside the frame that calls setjmp.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"

namespace engine {

using imagedetail::logDecodeFailure;

namespace {

struct PngDecode {
    const unsigned char* data = nullptr;
    std::size_t length = 0;
    // Stays at or below length, because readFromMemory moves it only after its check; the
    // subtraction there relies on that.
    std::size_t offset = 0;
    char message[200] = {};
    std::vector<unsigned char> pixels;
    // Pointers into pixels, one per row, so pixels must not be resized once they are set.
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
};

// libpng has no notion of a short read: the callback either delivers exactly count bytes or raises
// an error. png_error does not return, since recordError jumps.
void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (decode->length - decode->offset < count) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, decode->data + decode->offset, count);
    decode->offset += count;
}

void recordError(png_structp png, png_const_charp message) {
    auto* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    // Copies at most 199 characters into the zeroed array of 200, so a longer message is cut but
    // still terminated.
    std::strncpy(decode->message, message, sizeof decode->message - 1);
    png_longjmp(png, 1);
}

// Passed explicitly because libpng prints warnings itself when it is given no handler.
void ignoreWarning(png_structp, png_const_charp) {}

// The png_set calls only register conversions; png_read_update_info then rewrites info to describe
// the converted rows. readPng must therefore query colour type and row length after this call. A
// palette image with a tRNS chunk, for example, is reported as RGBA with 4 bytes per pixel.
void requestEightBitChannels(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    // Scales the values as well as widening them: a 1-bit sample of 1 becomes 255, not 1.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    // Keeps the high byte of each sample, so 0xABCD becomes 0xAB.
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Interlaced files are read in all their passes, so every row ends up complete.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// (c * (a + 1)) >> 8 for each colour channel of RGBA pixels. Red and blue share one multiply:
// each product is below 65536, so the two 16-bit lanes of the word cannot spill into each other.
void premultiplyAlpha(unsigned char* pixels, std::size_t length) {
    for (std::size_t i = 0; i + 3 < length; i += 4) {
        // Adding one makes full alpha exact: 255 gives a factor of 256, and the shift returns the
        // colour unchanged. Alpha 0 gives 0, and colour 200 at alpha 127 gives 200 * 128 >> 8 =
        // 100.
        const uint32_t alphaPlusOne = pixels[i + 3] + 1u;
        const uint32_t redBlue = (uint32_t{pixels[i]} | (uint32_t{pixels[i + 2]} << 16)) * alphaPlusOne;
        // Red's product sits in bits 0 to 15 and blue's in bits 16 to 31, so the high byte of each
        // is found at shifts 8 and 24. The cast drops blue's bits here.
        pixels[i] = static_cast<unsigned char>(redBlue >> 8);
        pixels[i + 1] = static_cast<unsigned char>((pixels[i + 1] * alphaPlusOne) >> 8);
        pixels[i + 2] = static_cast<unsigned char>(redBlue >> 24);
    }
}

// Returns false after libpng raised an error or the header failed a check; the message is set.
bool readPng(PngDecode& decode) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, recordError, ignoreWarning);
    if (png == nullptr) {
        std::strcpy(decode.message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::strcpy(decode.message, "libpng could not start");
        return false;
    }
    // png and info are assigned before this point and stay unchanged until the final destroy, so
    // they are still usable after a jump back.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &decode, readFromMemory);
    png_read_info(png, info);
    const auto side = static_cast<png_uint_32>(Image::maxImageSide());
    if (png_get_image_width(png, info) > side || png_get_image_height(png, info) > side) {
        std::snprintf(decode.message, sizeof decode.message, "%u x %u exceeds the largest side of %u",
                      png_get_image_width(png, info), png_get_image_height(png, info), side);
        // Jumps directly instead of calling png_error, whose handler would overwrite the message
        // just written. The setjmp branch does the clean-up.
        png_longjmp(png, 1);
    }
    requestEightBitChannels(png, info);
    decode.width = png_get_image_width(png, info);
    decode.height = png_get_image_height(png, info);
    decode.colorType = png_get_color_type(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t channels = png_get_channels(png, info);
    // The buffers, premultiplyAlpha and the pixel formats all assume one byte per channel: 10 RGBA
    // pixels must take exactly 40 bytes.
    if (rowBytes != std::size_t{decode.width} * channels) {
        png_error(png, "unexpected row length after the transformations");
    }
    decode.pixels.resize(rowBytes * decode.height);
    decode.rows.resize(decode.height);
    for (png_uint_32 row = 0; row < decode.height; ++row) {
        decode.rows[row] = decode.pixels.data() + row * rowBytes;
    }
    // Grey with alpha is left straight; only four-channel pixels fit premultiplyAlpha.
    const bool premultiply = decode.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        // Row by row, so each row is premultiplied while it is still in the cache.
        for (png_uint_32 row = 0; row < decode.height; ++row) {
            png_read_row(png, decode.rows[row], nullptr);
            if (premultiply) {
                premultiplyAlpha(decode.rows[row], rowBytes);
            }
        }
    } else {
        // Interlaced rows are completed over several passes, so premultiplying has to wait until
        // the last one is done.
        png_read_image(png, decode.rows.data());
        if (premultiply) {
            premultiplyAlpha(decode.pixels.data(), decode.pixels.size());
        }
    }
    // Reads the chunks after the pixels up to the end marker, so a file cut off there fails as
    // well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Palette images do not get this far as palettes, because requestEightBitChannels has already
// turned them into RGB or RGBA.
std::optional<backend::PixelFormat> formatOfColorType(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return backend::PixelFormat::I8;
        case PNG_COLOR_TYPE_RGB:
            return backend::PixelFormat::RGB888;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return backend::PixelFormat::AI88;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return backend::PixelFormat::RGBA8888;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool Image::initWithPngData(const unsigned char* data, std::size_t length) {
    PngDecode decode;
    decode.data = data;
    decode.length = length;
    if (!readPng(decode)) {
        logDecodeFailure("PNG decoding failed: %s", decode.message);
        return false;
    }
    const std::optional<backend::PixelFormat> format = formatOfColorType(decode.colorType);
    if (!format) {
        logDecodeFailure("PNG colour type %d has no pixel format", decode.colorType);
        return false;
    }
    _width = static_cast<int32_t>(decode.width);
    _height = static_cast<int32_t>(decode.height);
    _pixelFormat = *format;
    // Matches the test in readPng: RGBA8888 comes only from the colour type whose rows were
    // premultiplied there.
    _hasPremultipliedAlpha = _pixelFormat == backend::PixelFormat::RGBA8888;
    adoptPixels(std::move(decode.pixels));
    return true;
}

}  // namespace engine
