// jpeglib.h expects size_t and FILE to be declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "engine/image/tests/ImageFixtures.h"

#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdlib>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace engine::testing {

namespace {

// Builds encoded images and containers in memory. PNG, JPEG and WebP go through their libraries,
// gzip and CCZ through deflateWith(), and the DDS, KTX, PKM and PVR headers are filled in field by
// field ahead of the caller's blocks. Those header builders do not compare sizes or level counts
// with the blocks, which lets tests describe inconsistent files. For PNG, libpng hands each piece
// of output to the callback here, which appends it to the Bytes registered as its I/O pointer.
// Failures reported by libpng, zlib or libwebp become std::runtime_error.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passing null instead would select libpng's default flush, which treats the I/O pointer as a
// FILE.
void flushNothing(png_structp) {}

// Any count other than 1, 2 or 3 is taken as RGBA, so the caller must then supply four channels.
int pngColorTypeOfChannels(int channels) {
    switch (channels) {
        case 1:
            return PNG_COLOR_TYPE_GRAY;
        case 2:
            return PNG_COLOR_TYPE_GRAY_ALPHA;
        case 3:
            return PNG_COLOR_TYPE_RGB;
        default:
            return PNG_COLOR_TYPE_RGB_ALPHA;
    }
}

// Compresses in a single call. windowBits also picks the wrapper: 15 gives a zlib stream, and
// adding 16 gives gzip.
Bytes deflateWith(const Bytes& bytes, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The bound depends on the parameters set by deflateInit2, so it is asked for afterwards. The
    // output has to fit in one go because there is no loop to supply more space.
    Bytes out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        // zlib's internal state is not freed by unwinding, so it is released before the throw.
        deflateEnd(&stream);
        throw std::runtime_error("deflate did not finish");
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

// Rows are packed without padding, in the layout's own bit depth and colour type. The height must
// not be zero, since the row size is found by dividing by it.
Bytes encodePng(const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so the jump point is set before the first write
    // call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes them out.
    // Colours are packed triples: 6 bytes make 2 entries.
    if (!layout.palette.empty()) {
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(layout.palette.data()),
                     static_cast<int>(layout.palette.size() / 3));
    }
    if (!layout.paletteAlpha.empty()) {
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()),
                     nullptr);
    }
    png_write_info(png, info);
    const std::size_t rowBytes = layout.rows.size() / static_cast<std::size_t>(layout.height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(layout.height));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row] = const_cast<png_bytep>(layout.rows.data() + row * rowBytes);
    }
    // Takes the whole image at once because an interlaced file needs seven passes over the rows;
    // libpng makes them itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Bit depth and palette keep the values a fresh PngLayout has.
Bytes encodePng(int width, int height, int channels, const Bytes& pixels, bool interlaced) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colorType = pngColorTypeOfChannels(channels);
    layout.interlaced = interlaced;
    layout.rows = pixels;
    return encodePng(layout);
}

// One component means grey; any other count is declared as RGB, so it should be 3. The standard
// error manager ends the process on a fatal error instead of throwing.
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Set before jpeg_create_compress, which already reports its errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // A null buffer of length 0 makes libjpeg allocate and grow its own, which the caller must
    // free. Both variables are only final after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so that is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width * components);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// Channels other than 4 are read as 3 bytes per pixel. The lossless encoder keeps pixels exact,
// except that colours under zero alpha may change.
Bytes encodeWebp(int width, int height, int channels, const Bytes& pixels) {
    uint8_t* output = nullptr;
    const std::size_t length = channels == 4
                                   ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                                   : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    if (length == 0) {
        throw std::runtime_error("libwebp could not write the fixture");
    }
    Bytes out(output, output + length);
    WebPFree(output);
    return out;
}

Bytes gzipBytes(const Bytes& bytes) { return deflateWith(bytes, 15 + 16); }

// The header is 16 bytes with big-endian fields, followed by a zlib stream. The length stored is
// that of the uncompressed bytes: 300 is written as 00 00 01 2C.
Bytes zlibContainer(const Bytes& bytes, uint16_t version) {
    Bytes out = {'C',
                 'C',
                 'Z',
                 '!',
                 0,
                 0,
                 static_cast<unsigned char>(version >> 8),
                 static_cast<unsigned char>(version & 0xFF),
                 0,
                 0,
                 0,
                 0};
    const auto length = static_cast<uint32_t>(bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(length >> shift));
    }
    const Bytes stream = deflateWith(bytes, 15);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// Overwrites four existing bytes, lowest first, without growing the array: 0x8C92 becomes 92 8C 00
// 00. The caller ensures offset + 4 is within the size.
void putLE32(Bytes& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void putBE16(Bytes& bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<unsigned char>(value >> 8);
    bytes[offset + 1] = static_cast<unsigned char>(value & 0xFF);
}

// The first operand is taken by value, so the caller's array stays unchanged and calls can be
// nested.
Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The 128 bytes are the 4-byte magic and a 124-byte header, in which height comes before width.
// fourCc must have at least four characters.
Bytes ddsFile(uint32_t width, uint32_t height, uint32_t levels, const char* fourCc, const Bytes& blocks) {
    Bytes file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    putLE32(file, 4, 124);
    putLE32(file, 12, height);
    putLE32(file, 16, width);
    putLE32(file, 28, levels);
    putLE32(file, 76, 32);
    putLE32(file, 80, 4);  // the pixel format is a four-character code
    std::memcpy(file.data() + 84, fourCc, 4);
    return join(file, blocks);
}

Bytes ktxFile(uint32_t internalFormat, uint32_t width, uint32_t height, const std::vector<Bytes>& levels,
              uint32_t keyValueBytes) {
    Bytes file(64, 0);
    const unsigned char identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    std::memcpy(file.data(), identifier, sizeof identifier);
    // Stored as 01 02 03 04, which tells a reader that the other header fields are little-endian
    // too.
    putLE32(file, 12, 0x04030201);
    putLE32(file, 28, internalFormat);
    putLE32(file, 36, width);
    putLE32(file, 40, height);
    putLE32(file, 52, 1);
    putLE32(file, 56, static_cast<uint32_t>(levels.size()));
    putLE32(file, 60, keyValueBytes);
    // The filler is not zero, so a reader that failed to skip it would see a huge level size. With
    // 8 such bytes the first size field is at 64 + 8 = 72 and its blocks at 76.
    file.resize(file.size() + keyValueBytes, 0x55);
    for (const Bytes& level : levels) {
        Bytes size(4);
        putLE32(size, 0, static_cast<uint32_t>(level.size()));
        file = join(join(file, size), level);
    }
    return file;
}

Bytes pkmFile(uint16_t width, uint16_t height, const Bytes& blocks, uint16_t paddedWidth,
              uint16_t paddedHeight) {
    Bytes file = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A padded size of 0 means rounding up to whole 4-pixel blocks: 3 gives 4 and 5 gives 8. Other
    // values are stored as given, even if they contradict the real size.
    putBE16(file, 8, paddedWidth != 0 ? paddedWidth : static_cast<uint16_t>((width + 3) & ~3));
    putBE16(file, 10, paddedHeight != 0 ? paddedHeight : static_cast<uint16_t>((height + 3) & ~3));
    putBE16(file, 12, width);
    putBE16(file, 14, height);
    return join(file, blocks);
}

// dataLength is stored as given and may differ from the body; the overload below fills in the
// matching length.
Bytes pvrV2File(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& body, uint32_t dataLength) {
    Bytes file(52, 0);
    putLE32(file, 0, 52);
    putLE32(file, 4, height);
    putLE32(file, 8, width);
    putLE32(file, 16, pixelType);
    putLE32(file, 20, dataLength);
    std::memcpy(file.data() + 44, "PVR!", 4);
    putLE32(file, 48, 1);
    return join(file, body);
}

Bytes pvrV2File(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& body) {
    return pvrV2File(width, height, pixelType, body, static_cast<uint32_t>(body.size()));
}

Bytes pvrV3File(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t levels, const Bytes& body,
                uint32_t flags, uint32_t metadataSize) {
    Bytes file(52, 0);
    std::memcpy(file.data(), "PVR\x03", 4);
    putLE32(file, 4, flags);
    // The 64-bit format is split into two words, low half first, which keeps the whole field
    // little-endian.
    putLE32(file, 8, static_cast<uint32_t>(pixelFormat));
    putLE32(file, 12, static_cast<uint32_t>(pixelFormat >> 32));
    putLE32(file, 24, height);
    putLE32(file, 28, width);
    putLE32(file, 32, 1);
    putLE32(file, 36, 1);
    putLE32(file, 40, 1);
    putLE32(file, 44, levels);
    putLE32(file, 48, metadataSize);
    // The body starts after the metadata, at 52 + metadataSize: 60 for 8 bytes.
    file.resize(file.size() + metadataSize, 0x77);
    return join(file, body);
}

}  // namespace engine::testing
