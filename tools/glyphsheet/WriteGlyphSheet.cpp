// Writes the frame statistics' glyph image as a C++ source that embeds its PNG bytes:
//   write_glyph_sheet engine/base/StatsGlyphImage.cpp
#include <png.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/glyphsheet/GlyphSheet.h"

namespace {

std::vector<unsigned char> encodePng(const std::vector<std::uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pointbridge::tools::kSheetWidth;
    image.height = pointbridge::tools::kSheetHeight;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    std::vector<unsigned char> png(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    png.resize(size);
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_glyph_sheet OUTPUT.cpp\n");
        return 2;
    }
    const std::vector<unsigned char> png = encodePng(pointbridge::tools::drawGlyphSheet());
    if (png.empty()) {
        std::fprintf(stderr, "write_glyph_sheet: libpng could not encode the glyph image\n");
        return 1;
    }
    std::ofstream out(argv[1]);
    out << "// Written by tools/glyphsheet/write_glyph_sheet from the font in "
           "tools/glyphsheet/GlyphFont.cpp.\n"
           "#include \"engine/base/StatsGlyphImage.h\"\n\nnamespace engine {\n\n"
           "// clang-format off\nconst unsigned char kStatsGlyphImage[] = {";
    for (std::size_t i = 0; i < png.size(); ++i) {
        out << (i % 16 == 0 ? "\n   " : "") << ' ' << static_cast<unsigned>(png[i]) << ',';
    }
    out << "\n};\n// clang-format on\n";
    out << "const std::size_t kStatsGlyphImageSize = sizeof kStatsGlyphImage;\n\n";
    out << "}  // namespace engine\n";
    if (!out) {
        std::fprintf(stderr, "write_glyph_sheet: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
