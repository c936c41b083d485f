#include "engine/image/TextureDecoders.h"

#include <algorithm>

namespace engine::texturedecoders {

using backend::PixelFormat;

namespace {

std::optional<uint64_t> blockBytes(uint64_t width, uint64_t height, uint64_t blockWidth, uint64_t blockHeight,
                                   uint64_t bytesPerBlock, uint64_t minimumBlocks) {
    constexpr uint64_t kLargestSide = uint64_t{1} << 24;
    if (width > kLargestSide || height > kLargestSide) {
        return std::nullopt;
    }
    const uint64_t across = std::max(minimumBlocks, (width + blockWidth - 1) / blockWidth);
    const uint64_t down = std::max(minimumBlocks, (height + blockHeight - 1) / blockHeight);
    return across * down * bytesPerBlock;
}

}  // namespace

std::optional<uint64_t> compressedByteCount(PixelFormat format, uint64_t width, uint64_t height) {
    switch (format) {
        case PixelFormat::ETC:
        case PixelFormat::S3TC_DXT1:
        case PixelFormat::ATC_RGB:
            return blockBytes(width, height, 4, 4, 8, 1);
        case PixelFormat::S3TC_DXT3:
        case PixelFormat::S3TC_DXT5:
        case PixelFormat::ATC_EXPLICIT_ALPHA:
        case PixelFormat::ATC_INTERPOLATED_ALPHA:
            return blockBytes(width, height, 4, 4, 16, 1);
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            return blockBytes(width, height, 4, 4, 8, 2);
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return blockBytes(width, height, 8, 4, 8, 2);
        default:
            return std::nullopt;
    }
}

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
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            decodePvrtc(blocks, width, height, false, out);
            return true;
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            decodePvrtc(blocks, width, height, true, out);
            return true;
        default:
            return false;
    }
}

}  // namespace engine::texturedecoders
