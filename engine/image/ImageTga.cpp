// TGA, tried for data no other decoder recognises: true colour (types 2 and 10, run-length)
// and grey (type 3). Colour-mapped files are refused.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"

namespace engine {

using imagedetail::logDecodeFailure;
using imagedetail::readLE16;

namespace {

constexpr std::size_t kTgaHeaderSize = 18;
constexpr unsigned char kTypeTrueColour = 2;
constexpr unsigned char kTypeGrey = 3;
constexpr unsigned char kTypeRunLengthTrueColour = 10;
// Descriptor bit 5: the first stored row is the top one. Without it the file starts at the bottom.
constexpr unsigned char kTopLeftOrigin = 0x20;

// The members are neither in file order nor packed like the file, so readHeader fills them one at
// a time; the struct cannot be copied straight over the header bytes.
struct TgaHeader {
    unsigned char idLength = 0;
    unsigned char colourMapType = 0;
    uint16_t colourMapLength = 0;
    unsigned char colourMapEntryBits = 0;
    unsigned char type = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    unsigned char bitsPerPixel = 0;
    unsigned char descriptor = 0;
};

// Reads up to data[17] without a length, so the caller must have checked for kTgaHeaderSize bytes
// first. The two-byte fields are little-endian, and the one at offset 5 is unaligned, hence
// readLE16 instead of a cast.
TgaHeader readHeader(const unsigned char* data) {
    TgaHeader header;
    header.idLength = data[0];
    header.colourMapType = data[1];
    header.colourMapLength = readLE16(data + 5);
    header.colourMapEntryBits = data[7];
    header.type = data[2];
    header.width = readLE16(data + 12);
    header.height = readLE16(data + 14);
    header.bitsPerPixel = data[16];
    header.descriptor = data[17];
    return header;
}

// An empty result means the file is refused. Grey is accepted only at 8 bits and only
// uncompressed. The formats name the layout after initWithTgaData has reordered the channels, not
// the layout in the file.
std::optional<backend::PixelFormat> formatOf(const TgaHeader& header) {
    if (header.type == kTypeGrey) {
        return header.bitsPerPixel == 8 ? std::optional(backend::PixelFormat::I8) : std::nullopt;
    }
    if (header.type != kTypeTrueColour && header.type != kTypeRunLengthTrueColour) {
        return std::nullopt;
    }
    switch (header.bitsPerPixel) {
        case 16:
            return backend::PixelFormat::RGB5A1;
        case 24:
            return backend::PixelFormat::RGB888;
        case 32:
            return backend::PixelFormat::RGBA8888;
        default:
            return std::nullopt;
    }
}

// Fills `pixels` from run-length packets, never past its end; false when the data ends first.
bool expandRunLength(const unsigned char* data, std::size_t length, std::size_t bytesPerPixel,
                     std::vector<unsigned char>& pixels) {
    std::size_t in = 0;
    std::size_t out = 0;
    while (out < pixels.size()) {
        if (in >= length) {
            return false;
        }
        const unsigned char count = data[in++];
        // The low seven bits hold the pixel count less one, so 0x83 at 3 bytes per pixel means 4
        // pixels, 12 bytes. The last packet may ask for more than is left; room cuts it to the
        // buffer. Both out and the buffer size are multiples of bytesPerPixel, so room is always
        // whole pixels.
        const std::size_t wanted = (std::size_t{count & 0x7Fu} + 1) * bytesPerPixel;
        const std::size_t room = std::min(wanted, pixels.size() - out);
        if (count & 0x80) {
            // A repeat packet carries a single pixel however long the run is. Comparing against
            // length - in cannot wrap, because in has not passed length here.
            if (length - in < bytesPerPixel) {
                return false;
            }
            for (std::size_t filled = 0; filled < room; filled += bytesPerPixel) {
                std::memcpy(pixels.data() + out + filled, data + in, bytesPerPixel);
            }
            in += bytesPerPixel;
        } else {
            if (length - in < room) {
                return false;
            }
            // Stepping by wanted can carry in past length only when room was cut short. In that
            // case the buffer is now full and the loop ends before in is used again.
            std::memcpy(pixels.data() + out, data + in, room);
            in += wanted;
        }
        out += room;
    }
    return true;
}

// The identification field and a colour map, when present, come before the pixels.
std::size_t pixelOffset(const TgaHeader& header) {
    // Entry sizes round up to whole bytes: 256 entries of 15 bits take 2 bytes each, 512 in all. A
    // true-colour file may carry a map it does not use, and it still has to be skipped. The sum
    // comes from header claims alone and can exceed the file length.
    std::size_t offset = kTgaHeaderSize + header.idLength;
    if (header.colourMapType == 1) {
        offset += std::size_t{header.colourMapLength} * ((header.colourMapEntryBits + 7u) / 8u);
    }
    return offset;
}

// TGA stores 16-bit pixels as A1R5G5B5; the texture format wants R5G5B5A1. The descriptor's
// low four bits count the alpha bits; without one the top bit means nothing and the pixel is opaque.
void moveAlphaBitLast(std::vector<unsigned char>& pixels, bool hasAlphaBit) {
    for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) {
        const uint16_t stored = readLE16(pixels.data() + i);
        const unsigned alpha = hasAlphaBit ? (stored >> 15) : 1u;
        // Shifting left by one drops the old top bit and frees bit 0 for alpha. Opaque red 0xFC00
        // becomes (0x7C00 << 1) | 1 = 0xF801, written back low byte first as 01 F8.
        const auto moved = static_cast<uint16_t>(((stored & 0x7FFF) << 1) | alpha);
        pixels[i] = static_cast<unsigned char>(moved & 0xFF);
        pixels[i + 1] = static_cast<unsigned char>(moved >> 8);
    }
}

// TGA stores blue first, while RGB888 and RGBA8888 start with red. Bytes 0 and 2 trade places, and
// green and any alpha stay put. Needs at least 3 bytes per pixel, or i + 2 would land in another
// pixel.
void swapRedAndBlue(std::vector<unsigned char>& pixels, std::size_t bytesPerPixel) {
    for (std::size_t i = 0; i + bytesPerPixel <= pixels.size(); i += bytesPerPixel) {
        std::swap(pixels[i], pixels[i + 2]);
    }
}

// Swaps rows pairwise from the outside in, without a second buffer: of 5 rows, 0 and 4 then 1 and
// 3 are exchanged and row 2 stays. Needs a non-zero rowBytes and at least one row, since rows - 1
// is unsigned.
void reverseRows(std::vector<unsigned char>& pixels, std::size_t rowBytes) {
    const std::size_t rows = pixels.size() / rowBytes;
    for (std::size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                         pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                         pixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
    }
}

}  // namespace

// Works in a local buffer and sets the image's members only after the last check, so a failure
// here leaves them as they were. The order is fixed: validate the header, fill the buffer, convert
// channels, then flip rows.
bool Image::initWithTgaData(const unsigned char* data, std::size_t length) {
    if (length < kTgaHeaderSize) {
        logDecodeFailure("the data is no known image format (%zu bytes, shorter than a TGA header)", length);
        return false;
    }
    const TgaHeader header = readHeader(data);
    const std::optional<backend::PixelFormat> format = formatOf(header);
    if (!format) {
        logDecodeFailure(
            "the data is no known image format (not a readable TGA: type %u with %u bits per pixel)",
            header.type, header.bitsPerPixel);
        return false;
    }
    if (!imagedetail::checkImageSize("TGA", header.width, header.height)) {
        return false;
    }
    const std::size_t bytesPerPixel = header.bitsPerPixel / 8u;
    const std::size_t rowBytes = std::size_t{header.width} * bytesPerPixel;
    std::vector<unsigned char> pixels(rowBytes * header.height);
    const std::size_t start = pixelOffset(header);
    // Clamping keeps body within the data when the header claims more than the file holds. An
    // 18-byte file with idLength 10 gives start 28, body at data + 18 and bodyLength 0, which the
    // checks below report as too short.
    const unsigned char* body = data + std::min(start, length);
    const std::size_t bodyLength = length - std::min(start, length);
    if (header.type == kTypeRunLengthTrueColour) {
        if (!expandRunLength(body, bodyLength, bytesPerPixel, pixels)) {
            logDecodeFailure("TGA run-length data ends before the %u x %u pixels are filled", header.width,
                             header.height);
            return false;
        }
    } else {
        // Only a shortage is an error; bytes after the pixels, such as a TGA footer, are ignored.
        if (bodyLength < pixels.size()) {
            logDecodeFailure("TGA header claims %u x %u at %u bits but the file holds %zu pixel bytes",
                             header.width, header.height, header.bitsPerPixel, bodyLength);
            return false;
        }
        std::memcpy(pixels.data(), body, pixels.size());
    }
    // 8-bit grey matches neither branch, as a single channel has nothing to reorder.
    if (bytesPerPixel == 2) {
        moveAlphaBitLast(pixels, (header.descriptor & 0x0F) != 0);
    } else if (bytesPerPixel >= 3) {
        swapRedAndBlue(pixels, bytesPerPixel);
    }
    if ((header.descriptor & kTopLeftOrigin) == 0) {
        reverseRows(pixels, rowBytes);
    }
    _fileType = ImageFileType::Tga;
    _width = header.width;
    _height = header.height;
    _pixelFormat = *format;
    adoptPixels(std::move(pixels));
    return true;
}

}  // namespace engine
