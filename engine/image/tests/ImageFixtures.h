// Image files made in memory by the libraries that write them, for the decoder tests, the
// fuzzer's seeds and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::testing {

using Bytes = std::vector<unsigned char>;

struct PngLayout {
    int width = 0;
    int height = 0;
    int colorType = 0;  // a PNG_COLOR_TYPE_* value
    int bitDepth = 8;
    bool interlaced = false;
    // Packed rows as libpng expects them for the colour type and depth.
    Bytes rows;
    // For palette images: RGB triples, and optional alpha per entry (a tRNS chunk).
    Bytes palette;
    Bytes paletteAlpha;
};

Bytes encodePng(const PngLayout& layout);

// A width x height PNG of the given channels (1 grey, 2 grey-alpha, 3 RGB, 4 RGBA), 8 bits.
Bytes encodePng(int width, int height, int channels, const Bytes& pixels, bool interlaced = false);

// A baseline JPEG of 1 (grey) or 3 (RGB) components.
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 100);

// A lossless WebP from RGB (3 channels) or RGBA (4 channels) pixels.
Bytes encodeWebp(int width, int height, int channels, const Bytes& pixels);

Bytes gzipBytes(const Bytes& bytes);

// The engine's zlib container: "CCZ!", compression 0, the version, the inflated length, then
// the zlib stream.
Bytes zlibContainer(const Bytes& bytes, uint16_t version = 2);

void putLE32(Bytes& bytes, std::size_t offset, uint32_t value);
void putBE16(Bytes& bytes, std::size_t offset, uint16_t value);
Bytes join(Bytes a, const Bytes& b);

// Containers no library here writes, laid out byte by byte around the given blocks.
Bytes ddsFile(uint32_t width, uint32_t height, uint32_t levels, const char* fourCc, const Bytes& blocks);
// Levels are given whole; each gets its 4-byte size in front.
Bytes ktxFile(uint32_t internalFormat, uint32_t width, uint32_t height, const std::vector<Bytes>& levels,
              uint32_t keyValueBytes = 0);
// Padded sizes of 0 pad to the next multiple of 4.
Bytes pkmFile(uint16_t width, uint16_t height, const Bytes& blocks, uint16_t paddedWidth = 0,
              uint16_t paddedHeight = 0);
Bytes pvrV2File(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& body, uint32_t dataLength);
Bytes pvrV2File(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& body);
Bytes pvrV3File(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t levels, const Bytes& body,
                uint32_t flags = 0, uint32_t metadataSize = 0);

}  // namespace engine::testing
