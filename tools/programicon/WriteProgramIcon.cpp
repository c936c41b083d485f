// Writes the program's window icon as a C++ source that embeds its PNG bytes:
//   write_program_icon app/shell/ProgramIcon.cpp
#include <png.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/programicon/ProgramIconDrawing.h"

namespace {

std::vector<unsigned char> encodePng(const std::vector<std::uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pointbridge::tools::kIconSide;
    image.height = pointbridge::tools::kIconSide;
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
        std::fprintf(stderr, "usage: write_program_icon OUTPUT.cpp\n");
        return 2;
    }
    const std::vector<unsigned char> png = encodePng(pointbridge::tools::drawProgramIcon());
    if (png.empty()) {
        std::fprintf(stderr, "write_program_icon: libpng could not encode the icon\n");
        return 1;
    }
    std::ofstream out(argv[1]);
    out << "// Written by tools/programicon/write_program_icon from its drawing in ProgramIconDrawing.cpp.\n"
           "#include \"app/shell/ProgramIcon.h\"\n\nnamespace vemra::tallymark {\n\n"
           "// clang-format off\nconst unsigned char kProgramIcon[] = {";
    for (std::size_t i = 0; i < png.size(); ++i) {
        out << (i % 16 == 0 ? "\n   " : "") << ' ' << static_cast<unsigned>(png[i]) << ',';
    }
    out << "\n};\n// clang-format on\n";
    out << "const std::size_t kProgramIconSize = sizeof kProgramIcon;\n\n";
    out << "}  // namespace vemra::tallymark\n";
    if (!out) {
        std::fprintf(stderr, "write_program_icon: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
