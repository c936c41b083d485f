/*
 * Sizes and decodes block-compressed textures, choosing the decoder by pixel format. decode takes
 * no input length, so its caller must first make sure that blocks holds the number of bytes
 * compressedByteCount gives. decodedFormat tells how the output is laid out and so how large the
 * buffer must be. The two switches accept the same formats, and a new one has to be added to both.
 */
#include "engine/image/TextureDecoders.h"

#include <algorithm>

namespace engine::texturedecoders {

using backend::PixelFormat;

// Each side is rounded up to whole blocks, then to a power of two of at least 2. A 20 x 20 image
// at 4 bits needs 5 x 5 blocks and gets 8 x 8. PvrtcImage takes its grid from here as well, so the
// computed size matches what it reads.
PvrtcBlockGrid pvrtcBlockGrid(int width, int height, bool twoBitsPerPixel) {
    const auto roundUp = [](int blocks) {
        int power = 2;
        while (power < blocks) {
            power *= 2;
        }
        return power;
    };
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    return {roundUp((width + blockWidth - 1) / blockWidth), roundUp((height + 3) / 4)};
}

namespace {

std::optional<uint64_t> blockBytes(uint64_t width, uint64_t height, uint64_t blockWidth,
                                   uint64_t bytesPerBlock) {
    // The limit keeps the product within 64 bits: at most 2^22 blocks per side at 16 bytes each is
    // 2^48. Partial blocks count as whole, so 5 x 5 pixels at 8 bytes per block take 2 x 2 x 8 =
    // 32 bytes.
    constexpr uint64_t kLargestSide = uint64_t{1} << 24;
    if (width > kLargestSide || height > kLargestSide) {
        return std::nullopt;
    }
    return ((width + blockWidth - 1) / blockWidth) * ((height + 3) / 4) * bytesPerBlock;
}

std::optional<uint64_t> pvrtcBytes(uint64_t width, uint64_t height, bool twoBitsPerPixel) {
    // Here the limit also makes the casts to int lossless and keeps the doubling in pvrtcBlockGrid
    // from overflowing.
    constexpr uint64_t kLargestSide = uint64_t{1} << 24;
    if (width > kLargestSide || height > kLargestSide) {
        return std::nullopt;
    }
    const PvrtcBlockGrid grid =
        pvrtcBlockGrid(static_cast<int>(width), static_cast<int>(height), twoBitsPerPixel);
    // The first factor is widened so that the multiplication runs in 64 bits. The minimum grid of
    // 2 x 2 blocks makes 32 bytes the smallest result, even for a tiny image.
    return uint64_t{static_cast<uint32_t>(grid.across)} * static_cast<uint32_t>(grid.down) * 8;
}

}  // namespace

// Empty both for a format not listed here and for a side over the limit, so callers cannot tell
// the two apart.
std::optional<uint64_t> compressedByteCount(PixelFormat format, uint64_t width, uint64_t height) {
    switch (format) {
        case PixelFormat::ETC:
        case PixelFormat::S3TC_DXT1:
        case PixelFormat::ATC_RGB:
            return blockBytes(width, height, 4, 8);
        case PixelFormat::S3TC_DXT3:
        case PixelFormat::S3TC_DXT5:
        case PixelFormat::ATC_EXPLICIT_ALPHA:
        case PixelFormat::ATC_INTERPOLATED_ALPHA:
            return blockBytes(width, height, 4, 16);
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            return pvrtcBytes(width, height, false);
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return pvrtcBytes(width, height, true);
        default:
            return std::nullopt;
    }
}

// Everything except ETC maps to RGBA8888, even formats decode refuses, so the answer means
// something only for those it accepts.
PixelFormat decodedFormat(PixelFormat format) {
    return format == PixelFormat::ETC ? PixelFormat::RGB888 : PixelFormat::RGBA8888;
}

bool decode(PixelFormat format, const unsigned char* blocks, int width, int height, unsigned char* out) {
    switch (format) {
        case PixelFormat::ETC:
            decodeEtc1(blocks, width, height, out);
            return true;
        case PixelFormat::S3TC_DXT1:
            decodeDxt1(blocks, width, height, out);
            return true;
        case PixelFormat::S3TC_DXT3:
            decodeDxt3(blocks, width, height, out);
            return true;
        case PixelFormat::S3TC_DXT5:
            decodeDxt5(blocks, width, height, out);
            return true;
        case PixelFormat::ATC_RGB:
            decodeAtcRgb(blocks, width, height, out);
            return true;
        case PixelFormat::ATC_EXPLICIT_ALPHA:
            decodeAtcExplicitAlpha(blocks, width, height, out);
            return true;
        case PixelFormat::ATC_INTERPOLATED_ALPHA:
            decodeAtcInterpolatedAlpha(blocks, width, height, out);
            return true;
        // The variants with and without A share a decoder, since each PVRTC colour carries its own
        // opaque flag.
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            decodePvrtc(blocks, width, height, false, out);
            return true;
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            decodePvrtc(blocks, width, height, true, out);
            return true;
        default:
            // Nothing has been written to out in this case.
            return false;
    }
}

}  // namespace engine::texturedecoders
