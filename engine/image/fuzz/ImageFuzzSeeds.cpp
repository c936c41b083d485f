// Writes one small valid file per image format into a directory, as the fuzzer's first corpus.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/image/tests/ImageFixtures.h"

namespace {

using engine::testing::Bytes;

// Builds a fixed table of small encoded images and writes each to its own file in the directory
// named on the command line. seeds() assembles the bytes, from literal arrays and the test fixture
// encoders, and main() writes them in table order. It stops at the first failure, so files written
// before that stay behind.
struct Seed {
    const char* name;
    Bytes bytes;
};

// The factor 37 is odd, so the bytes run through all 256 values before repeating: 0, 37, 74 and so
// on to 222, then 259 wraps to 3.
Bytes gradient(std::size_t size) {
    Bytes pixels(size);
    for (std::size_t i = 0; i < size; ++i) {
        pixels[i] = static_cast<unsigned char>(i * 37);
    }
    return pixels;
}

std::vector<Seed> seeds() {
    using namespace engine::testing;
    const Bytes png = encodePng(5, 3, 4, gradient(5 * 3 * 4));
    const Bytes dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    const Bytes dxt5 = join({255, 0, 0x88, 0x0E, 0, 0, 0, 0}, dxt1);
    const Bytes etc1 = {0xA5, 0x3C, 0x0F, 0x1C, 0x10, 0x06, 0x01, 0x14};
    const Bytes pvrtc = {0xE4, 0, 0, 0, 0xFE, 0xFF, 0x00, 0x80};
    // The 18-byte header gives 4 x 2 pixels of 24 bits. 0x82 repeats one pixel three times and
    // 0x04 introduces five literal ones, 3 + 5 = 8, so the second packet crosses from row 0 into
    // row 1.
    const Bytes tga = {0, 0, 10, 0,    0, 0, 0, 0, 0, 0, 0,  0,  4,  0,  2,  0,  24, 0x20, 0x82,
                       1, 2, 3,  0x04, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,   18};
    return {
        {"rgba.png", png},
        {"interlaced.png", encodePng(9, 7, 3, gradient(9 * 7 * 3), true)},
        {"palette.png", encodePng({2, 1, 3, 8, false, {0, 1}, {200, 100, 50, 1, 2, 3}, {0, 255}})},
        {"grey.jpg", encodeJpeg(8, 8, 1, gradient(64), 90)},
        {"rgb.jpg", encodeJpeg(16, 8, 3, gradient(16 * 8 * 3), 90)},
        {"rgb.webp", encodeWebp(3, 2, 3, gradient(18))},
        {"rgba.webp", encodeWebp(3, 2, 4, gradient(24))},
        {"png.gz", gzipBytes(png)},
        {"png.ccz", zlibContainer(png)},
        {"dxt1.dds", ddsFile(8, 4, 2, "DXT1", join(join(dxt1, dxt1), dxt1))},
        {"dxt5.dds", ddsFile(4, 4, 1, "DXT5", dxt5)},
        {"atc.ktx", ktxFile(0x8C92, 4, 4, {dxt1}, 8)},
        {"atc-alpha.ktx", ktxFile(0x87EE, 4, 4, {dxt5})},
        {"etc1.pkm", pkmFile(4, 4, etc1)},
        {"rgba.pvr", pvrV2File(2, 2, 0x12, gradient(20))},
        {"pvrtc4.pvr", pvrV3File(8, 8, 3, 1, join(join(pvrtc, pvrtc), join(pvrtc, pvrtc)))},
        {"pvrtc2.pvr", pvrV3File(16, 8, 1, 1, join(join(pvrtc, pvrtc), join(pvrtc, pvrtc)), 2, 8)},
        {"etc1.pvr", pvrV3File(4, 4, 6, 1, etc1)},
        {"runlength.tga", tga},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    for (const Seed& seed : seeds()) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        // A stream that failed to open ignores the write and stays failed, so this also catches a
        // missing directory, which ofstream does not create.
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
