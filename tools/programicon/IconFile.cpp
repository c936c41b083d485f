#include "tools/programicon/IconFile.h"

#include <cstddef>

#include "tools/embeddedpng/EmbeddedPngSource.h"

namespace pointbridge::tools {
namespace {

constexpr int kSmallestPngSide = 256;
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;

void putU16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void putU32(std::vector<unsigned char>& out, std::size_t value) {
    putU16(out, static_cast<unsigned>(value & 0xFFFF));
    putU16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

// A bitmap entry: the header says twice the height, for the colour rows and the mask rows
// below them, both bottom row first. The mask marks the fully transparent pixels for the
// readers that ignore alpha.
std::vector<unsigned char> bitmapEntry(const IconPicture& picture) {
    const auto side = static_cast<std::size_t>(picture.side);
    const std::size_t maskRowBytes = (side + 31) / 32 * 4;
    std::vector<unsigned char> out;
    putU32(out, kBitmapHeaderSize);
    putU32(out, side);
    putU32(out, side * 2);
    putU16(out, 1);   // planes
    putU16(out, 32);  // bits per pixel
    putU32(out, 0);   // uncompressed
    putU32(out, side * side * 4 + maskRowBytes * side);
    for (int unused = 0; unused < 4; ++unused) {
        putU32(out, 0);  // resolution and palette: none
    }
    for (std::size_t row = side; row-- > 0;) {
        for (std::size_t column = 0; column < side; ++column) {
            const std::uint8_t* pixel = &picture.rgba[(row * side + column) * 4];
            out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
        }
    }
    for (std::size_t row = side; row-- > 0;) {
        std::vector<unsigned char> mask(maskRowBytes, 0);
        for (std::size_t column = 0; column < side; ++column) {
            if (picture.rgba[(row * side + column) * 4 + 3] == 0) {
                mask[column / 8] |= static_cast<unsigned char>(0x80u >> (column % 8));
            }
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace

std::vector<unsigned char> encodeIconFile(const std::vector<IconPicture>& pictures) {
    std::vector<std::vector<unsigned char>> images;
    for (const IconPicture& picture : pictures) {
        images.push_back(picture.side >= kSmallestPngSide
                             ? encodePng(picture.rgba, static_cast<unsigned>(picture.side),
                                         static_cast<unsigned>(picture.side))
                             : bitmapEntry(picture));
        if (images.back().empty()) {
            return {};
        }
    }
    std::vector<unsigned char> out;
    putU16(out, 0);  // reserved
    putU16(out, 1);  // an icon, not a cursor
    putU16(out, static_cast<unsigned>(pictures.size()));
    std::size_t offset = kDirectorySize + kEntrySize * pictures.size();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // A side of 256 is written as 0: the field is one byte.
        const auto side = static_cast<unsigned char>(pictures[i].side >= 256 ? 0 : pictures[i].side);
        out.insert(out.end(), {side, side, 0, 0});
        putU16(out, 1);
        putU16(out, 32);
        putU32(out, images[i].size());
        putU32(out, offset);
        offset += images[i].size();
    }
    for (const std::vector<unsigned char>& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

}  // namespace pointbridge::tools
