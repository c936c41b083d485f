// Image files made in memory by the libraries that write them, for the decoder tests, the
// fuzzer's seeds and the benchmark.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::testing {

using Bytes = std::vector<unsigned char>;

struct PngSpec {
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

Bytes encodePng(const PngSpec& spec);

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

}  // namespace engine::testing
