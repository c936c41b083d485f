/*
 * Gives the storage cost of each pixel format and derives image sizes from it, with every
 * multiplication checked before it is made.
 */
#include "engine/renderer/backend/PixelFormat.h"

#include <limits>

namespace engine::backend {

uint8_t bitsPerElement(PixelFormat format) {
    switch (format) {
        case PixelFormat::BGRA8888:
        case PixelFormat::RGBA8888:
        case PixelFormat::D24S8:
            return 32;
        case PixelFormat::RGB888:
            return 24;
        case PixelFormat::RGB565:
        case PixelFormat::AI88:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::B5G6R5:
        case PixelFormat::BGR5A1:
        case PixelFormat::ABGR4:
            return 16;
        case PixelFormat::A8:
        case PixelFormat::I8:
        case PixelFormat::S3TC_DXT3:
        // A 4 x 4 block of this format takes 16 bytes, so 128 bits over 16 pixels make 8 each.
        case PixelFormat::S3TC_DXT5:
        case PixelFormat::ATC_EXPLICIT_ALPHA:
        case PixelFormat::ATC_INTERPOLATED_ALPHA:
            return 8;
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
        case PixelFormat::ETC:
        case PixelFormat::S3TC_DXT1:
        case PixelFormat::ATC_RGB:
            return 4;
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return 2;
        case PixelFormat::None:
        case PixelFormat::Auto:
            break;
    }
    return 0;
}

std::optional<uint64_t> imageByteCount(PixelFormat format, uint64_t width, uint64_t height) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const uint64_t bits = bitsPerElement(format);
    // The test divides because the product itself could wrap; a zero width would divide by zero
    // and cannot overflow.
    if (width != 0 && height > kMax / width) {
        return std::nullopt;
    }
    const uint64_t pixels = width * height;
    if (bits != 0 && pixels > kMax / bits) {
        return std::nullopt;
    }
    // Dividing comes last, or formats below 8 bits would vanish: 8 x 8 pixels at 2 bits are 128
    // bits, 16 bytes.
    return pixels * bits / 8;
}

}  // namespace engine::backend
