// JPEG through libjpeg, from memory. libjpeg reports errors through its error manager, which
// here jumps back to the decoder; everything that must survive the jump lives in JpegDecode.

// jpeglib.h expects size_t and FILE to be declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"

namespace engine {

using imagedetail::logDecodeFailure;

namespace {

// errors has to stay the first member: libjpeg hands its callbacks only the pointer to the error
// manager, and decodeOf casts that pointer back to the whole struct.
struct JpegDecode {
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    // Set on each path where readJpeg returns false, either by jumpBack or by readJpeg itself, and
    // logged by initWithJpgData.
    char message[JMSG_LENGTH_MAX] = {};
    bool truncated = false;
    std::vector<unsigned char> pixels;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    bool grey = false;
};

JpegDecode& decodeOf(j_common_ptr info) { return *reinterpret_cast<JpegDecode*>(info->err); }

// libjpeg requires that error_exit does not return, so the text is saved and control goes straight
// to the setjmp branch in readJpeg.
void jumpBack(j_common_ptr info) {
    JpegDecode& decode = decodeOf(info);
    info->err->format_message(info, decode.message);
    std::longjmp(decode.jump, 1);
}

// libjpeg fills a file that ends early with grey and only warns; a truncated file is a failure.
void noteWarning(j_common_ptr info, int level) {
    // Corrupt-data warnings come with a negative level, trace messages with zero or more. Other
    // warnings are dropped and decoding goes on.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        decodeOf(info).truncated = true;
    }
}

bool readJpeg(JpegDecode& decode, const unsigned char* data, std::size_t length) {
    jpeg_decompress_struct info{};
    // jpeg_std_error fills in the whole table of callbacks, so the two replacements have to come
    // after it.
    info.err = jpeg_std_error(&decode.errors);
    decode.errors.error_exit = jumpBack;
    decode.errors.emit_message = noteWarning;
    // Armed before jpeg_create_decompress, because that call can already report an error.
    if (setjmp(decode.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    decode.grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (!decode.grey) {
        info.out_color_space = JCS_RGB;
    }
    // Tested between the header and jpeg_start_decompress, so an oversized image is refused before
    // its pixel buffer is allocated.
    const auto side = static_cast<JDIMENSION>(Image::maxImageSide());
    if (info.image_width > side || info.image_height > side) {
        std::snprintf(decode.message, sizeof decode.message, "%u x %u exceeds the largest side of %u",
                      info.image_width, info.image_height, side);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    decode.width = info.output_width;
    decode.height = info.output_height;
    // One component for grey, three for RGB, with no padding: a row of 100 RGB pixels takes 300
    // bytes.
    const std::size_t rowBytes =
        std::size_t{info.output_width} * static_cast<std::size_t>(info.output_components);
    decode.pixels.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the target row is worked out afresh on
        // each turn.
        JSAMPROW row = decode.pixels.data() + std::size_t{info.output_scanline} * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (decode.truncated) {
        std::snprintf(decode.message, sizeof decode.message, "the data ends before the last scanline");
        return false;
    }
    return true;
}

}  // namespace

bool Image::initWithJpgData(const unsigned char* data, std::size_t length) {
    JpegDecode decode;
    if (!readJpeg(decode, data, length)) {
        logDecodeFailure("JPEG decoding failed: %s", decode.message);
        return false;
    }
    // Reached only after a complete decode, so a failed one leaves these members as they were.
    _width = static_cast<int32_t>(decode.width);
    _height = static_cast<int32_t>(decode.height);
    _pixelFormat = decode.grey ? backend::PixelFormat::I8 : backend::PixelFormat::RGB888;
    adoptPixels(std::move(decode.pixels));
    return true;
}

}  // namespace engine
