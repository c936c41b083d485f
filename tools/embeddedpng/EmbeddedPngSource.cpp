/*
 * Encodes RGBA pixels as PNG in memory with libpng and prints the bytes as a C++ array definition.
 * The exit status is 2 for wrong arguments, 1 when encoding or writing fails and 0 otherwise.
 */
#include "tools/embeddedpng/EmbeddedPngSource.h"

#include <png.h>

#include <cstdio>
#include <fstream>

namespace pointbridge::tools {

// `rgba` must hold width x height x 4 bytes, top row first; its length is not checked here.
std::vector<unsigned char> encodePng(const std::vector<std::uint8_t>& rgba, unsigned width, unsigned height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only reports the size it needs. The second call writes the bytes and
    // sets `size` to the count written, to which the vector is then cut.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) == 0) {
        return {};
    }
    std::vector<unsigned char> png(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) == 0) {
        return {};
    }
    png.resize(size);
    return png;
}

int writeEmbeddedPng(int argc, char** argv, const EmbeddedPngSource& source,
                     const std::vector<std::uint8_t>& rgba, unsigned width, unsigned height) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", source.program);
        return 2;
    }
    const std::vector<unsigned char> png = encodePng(rgba, width, height);
    if (png.empty()) {
        std::fprintf(stderr, "%s: libpng could not encode the picture\n", source.program);
        return 1;
    }
    std::ofstream out(argv[1]);
    out << "// " << source.origin << "\n#include \"" << source.header << "\"\n\nnamespace "
        << source.nameSpace << " {\n\n// clang-format off\nconst unsigned char " << source.arrayName
        << "[] = {";
    for (std::size_t i = 0; i < png.size(); ++i) {
        // A new line starts at indices 0, 16, 32 and so on. The cast makes the stream print a
        // number instead of a character.
        out << (i % 16 == 0 ? "\n   " : "") << ' ' << static_cast<unsigned>(png[i]) << ',';
    }
    out << "\n};\n// clang-format on\n";
    out << "const std::size_t " << source.arrayName << "Size = sizeof " << source.arrayName << ";\n\n";
    out << "}  // namespace " << source.nameSpace << "\n";
    // The stream keeps an earlier failure, so this one check also catches a file that did not
    // open.
    if (!out) {
        std::fprintf(stderr, "%s: could not write %s\n", source.program, argv[1]);
        return 1;
    }
    return 0;
}

}  // namespace pointbridge::tools
