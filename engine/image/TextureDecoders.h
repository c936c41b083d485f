// Software decoders for GPU-compressed texture formats, used when the device cannot sample
// the format itself. Every decoder reads exactly compressedByteCount(format, width, height)
// bytes of blocks and writes width x height pixels; partial blocks at the edges are clipped.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/renderer/backend/PixelFormat.h"

namespace engine::texturedecoders {

// Bytes of one level of a compressed format (ETC, S3TC, ATC, PVRTC); empty for other formats.
std::optional<uint64_t> compressedByteCount(backend::PixelFormat format, uint64_t width, uint64_t height);

// PVRTC blocks across and down: at least 2 each, and powers of two, which the Morton order of
// the blocks needs (sides that are no power of two are read as if rounded up).
struct PvrtcBlockGrid {
    int across = 0;
    int down = 0;
};
PvrtcBlockGrid pvrtcBlockGrid(int width, int height, bool twoBitsPerPixel);

// The format decoded pixels come out in: RGB888 for ETC, RGBA8888 for the others.
backend::PixelFormat decodedFormat(backend::PixelFormat format);

// Decodes one level; false for a format without a software decoder.
bool decode(backend::PixelFormat format, const unsigned char* blocks, int width, int height,
            unsigned char* out);

void decodeEtc1(const unsigned char* blocks, int width, int height, unsigned char* rgb);
void decodeDxt1(const unsigned char* blocks, int width, int height, unsigned char* rgba);
void decodeDxt3(const unsigned char* blocks, int width, int height, unsigned char* rgba);
void decodeDxt5(const unsigned char* blocks, int width, int height, unsigned char* rgba);
void decodeAtcRgb(const unsigned char* blocks, int width, int height, unsigned char* rgba);
void decodeAtcExplicitAlpha(const unsigned char* blocks, int width, int height, unsigned char* rgba);
void decodeAtcInterpolatedAlpha(const unsigned char* blocks, int width, int height, unsigned char* rgba);
// Reads the blocks of pvrtcBlockGrid().
void decodePvrtc(const unsigned char* blocks, int width, int height, bool twoBitsPerPixel,
                 unsigned char* rgba);

}  // namespace engine::texturedecoders
