// Writes the program icon as a PNG file of one icon-theme size, for the Linux install:
//   write_theme_icon SIDE OUT.png
#include <png.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/programicon/ThemeIcon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: write_theme_icon SIDE OUT.png\n");
        return 2;
    }
    int side = 0;
    const char* sideEnd = argv[1] + std::strlen(argv[1]);
    // from_chars stops at the first character it can't use, so "48px" yields 48 with rest short of
    // sideEnd. Both checks below are needed to accept whole numbers only.
    const auto [rest, error] = std::from_chars(argv[1], sideEnd, side);
    const std::vector<std::uint8_t> pixels = error == std::errc() && rest == sideEnd
                                                 ? pointbridge::tools::themeIconPixels(side)
                                                 : std::vector<std::uint8_t>{};
    // Empty covers text that isn't a number as well as zero and negative sides.
    if (pixels.empty()) {
        std::fprintf(stderr, "write_theme_icon: %s is not a size the icon is drawn at\n", argv[1]);
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    // The first 0 says the samples are already 8-bit; the second, a row stride of 0, means tightly
    // packed rows, top first, as the drawing lays them out.
    if (png_image_write_to_file(&image, argv[2], 0, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "write_theme_icon: %s could not be written: %s\n", argv[2], image.message);
        return 1;
    }
    return 0;
}
