// Writing decoded pixels back out as PNG (libpng's simplified writer) or JPEG (libjpeg).
// jpeglib.h expects size_t and FILE to be declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <png.h>

#include <csetjmp>
#include <vector>

#include "engine/base/Data.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

constexpr int kJpegQuality = 90;

// The dot is part of the result: "a/B.PNG" gives ".png". A path without a dot gives an empty
// string, and a dot in a directory name alone gives something like ".d/name"; saveToFile accepts
// neither. Only ASCII letters are lowered, whatever the locale.
std::string lowerCaseExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return {};
    }
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return extension;
}

// Files hold straight alpha; premultiplied pixels are divided back, rounding to nearest.
std::vector<unsigned char> straightAlphaCopy(const unsigned char* pixels, std::size_t length,
                                             bool premultiplied) {
    std::vector<unsigned char> copy(pixels, pixels + length);
    if (!premultiplied) {
        return copy;
    }
    for (std::size_t i = 0; i + 3 < copy.size(); i += 4) {
        const unsigned alpha = copy[i + 3];
        // With alpha 0 the colours stay as stored, since there is nothing to divide by.
        for (std::size_t c = 0; c < 3 && alpha != 0; ++c) {
            // Adding half of alpha does the rounding: colour 100 at alpha 128 gives (25500 + 64) /
            // 128 = 199.
            const unsigned straight = (copy[i + c] * 255u + alpha / 2) / alpha;
            // A colour greater than its alpha would leave the byte range: 200 at alpha 100 gives
            // 510, which is held at 255.
            copy[i + c] = static_cast<unsigned char>(straight > 255 ? 255 : straight);
        }
    }
    return copy;
}

// Drops each fourth byte without blending, so 8 bytes become 6. Callers divide out premultiplied
// alpha beforehand.
std::vector<unsigned char> withoutAlpha(const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    return rgb;
}

bool writeFile(const std::vector<unsigned char>& bytes, const std::string& path) {
    FileUtils* files = FileUtils::instance();
    if (files == nullptr) {
        writeLog("Image::saveToFile: no file service to write %s", path.c_str());
        return false;
    }
    return files->writeData(Data(bytes.data(), bytes.size()), path);
}

// As in the decoder, errors must stay first, because jumpBackFromEncoder casts the error manager's
// pointer to this struct. It lives in saveJpg, outside the frame that calls setjmp, so the message
// outlasts a jump.
struct JpegEncode {
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    unsigned char* output = nullptr;
    unsigned long outputLength = 0;
};

void jumpBackFromEncoder(j_common_ptr info) {
    auto* encode = reinterpret_cast<JpegEncode*>(info->err);
    info->err->format_message(info, encode->message);
    std::longjmp(encode->jump, 1);
}

// Expects packed RGB rows of width * 3 bytes; saveJpg removes any alpha channel before the call.
bool encodeJpeg(JpegEncode& encode, const unsigned char* rgb, int width, int height) {
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&encode.errors);
    encode.errors.error_exit = jumpBackFromEncoder;
    if (setjmp(encode.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // output starts null, which tells libjpeg to allocate the buffer itself. The finished pointer
    // and length are stored by jpeg_finish_compress, so they are to be read only after it.
    jpeg_mem_dest(&info, &encode.output, &encode.outputLength);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also reset the
    // quantization tables, so the quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the row, but its interface takes a pointer to non-const samples.
        auto row = const_cast<JSAMPROW>(rgb + std::size_t{info.next_scanline} * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    // The helpers below step through the pixels in groups of 3 or 4 bytes, which only these two
    // formats provide.
    if (_pixelFormat != backend::PixelFormat::RGBA8888 && _pixelFormat != backend::PixelFormat::RGB888) {
        writeLog("Image::saveToFile: only RGBA8888 and RGB888 images can be saved, not format %d",
                 static_cast<int>(_pixelFormat));
        return false;
    }
    const std::string extension = lowerCaseExtension(path);
    if (extension == ".png") {
        return savePng(path, isToRGB);
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        // isToRGB is not passed on, because saveJpg drops alpha in any case.
        return saveJpg(path);
    }
    writeLog("Image::saveToFile: %s names neither a PNG nor a JPEG file", path.c_str());
    return false;
}

bool Image::savePng(const std::string& path, bool isToRGB) const {
    const bool rgba = _pixelFormat == backend::PixelFormat::RGBA8888;
    std::vector<unsigned char> pixels =
        straightAlphaCopy(_data, static_cast<std::size_t>(_dataLen), rgba && _hasPremultipliedAlpha);
    // Alpha is removed only after the division, which needs it. The condition mirrors the format
    // chosen below, so the bytes per pixel and the description agree.
    if (rgba && isToRGB) {
        pixels = withoutAlpha(pixels);
    }
    png_image description{};
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(_width);
    description.height = static_cast<png_uint_32>(_height);
    description.format = rgba && !isToRGB ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer given, this call only finds out how large the file will be; the second one
    // writes it. A row stride of 0 stands for packed rows.
    if (png_image_write_to_memory(&description, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) {
        writeLog("Image::saveToFile: libpng could not encode %s: %s", path.c_str(), description.message);
        return false;
    }
    std::vector<unsigned char> file(size);
    if (png_image_write_to_memory(&description, file.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
        writeLog("Image::saveToFile: libpng could not encode %s: %s", path.c_str(), description.message);
        return false;
    }
    // The second call stores the number of bytes it really wrote in size, so the buffer is cut to
    // that.
    file.resize(size);
    return writeFile(file, path);
}

bool Image::saveJpg(const std::string& path) const {
    std::vector<unsigned char> pixels = std::vector<unsigned char>(_data, _data + _dataLen);
    if (_pixelFormat == backend::PixelFormat::RGBA8888) {
        // Order matters here as well: the colours are divided by alpha first, then alpha is
        // dropped.
        pixels = withoutAlpha(
            straightAlphaCopy(_data, static_cast<std::size_t>(_dataLen), _hasPremultipliedAlpha));
    }
    JpegEncode encode;
    const bool encoded = encodeJpeg(encode, pixels.data(), _width, _height);
    std::vector<unsigned char> file;
    if (encoded) {
        // Copies the file out before libjpeg's malloc'ed buffer is freed below;
        // jpeg_destroy_compress does not release that buffer.
        file.assign(encode.output, encode.output + encode.outputLength);
    }
    std::free(encode.output);
    if (!encoded) {
        writeLog("Image::saveToFile: libjpeg could not encode %s: %s", path.c_str(), encode.message);
        return false;
    }
    return writeFile(file, path);
}

}  // namespace engine
