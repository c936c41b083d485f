// Pixel formats of backend textures and the per-format facts that do not depend on the GPU API.
#pragma once

#include <cstdint>
#include <optional>

namespace engine::backend {

enum class PixelFormat : int32_t {
    None = -1,
    Auto = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
    // Three 16-bit formats meant for other GPU backends; OpenGL never stores them.
    B5G6R5 = 21,
    BGR5A1 = 22,
    ABGR4 = 23,
    D24S8 = 24,
};

// Bits one pixel (or one texel of a compressed block) takes; 0 for None and unknown values.
uint8_t bitsPerElement(PixelFormat format);

// Bytes of a width x height image of the format, computed without overflow; empty when the
// size does not fit in 64 bits.
std::optional<uint64_t> imageByteCount(PixelFormat format, uint64_t width, uint64_t height);

}  // namespace engine::backend
