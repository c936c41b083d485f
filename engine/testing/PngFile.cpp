/*
 * Repeats one colour over a picture in memory, has it encoded as PNG and writes the bytes out.
 */
#include "engine/testing/PngFile.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "tools/embeddedpng/EmbeddedPngSource.h"

namespace engine::testing {

bool writeSolidPng(const std::string& path, int width, int height, std::array<unsigned char, 4> rgba) {
    std::vector<std::uint8_t> pixels;
    // Rows are packed without padding, as encodePng reads them: a 2 x 3 picture takes 6 rounds and
    // 24 bytes.
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    }
    const std::vector<unsigned char> png =
        pointbridge::tools::encodePng(pixels, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (png.empty()) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace engine::testing
