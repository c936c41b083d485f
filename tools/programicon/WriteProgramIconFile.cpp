// Writes the program's icon as Windows' icon file, at every size Explorer picks from:
//   write_program_icon_file app/resources/pointbridge.ico
#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/programicon/IconFile.h"
#include "tools/programicon/ProgramIconDrawing.h"

int main(int argc, char** argv) {
    using namespace pointbridge::tools;
    // Exit code 2 means wrong usage; 1 means encoding or writing failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_program_icon_file OUTPUT.ico\n");
        return 2;
    }
    std::vector<IconPicture> pictures;
    pictures.reserve(kIconFileSides.size());
    for (const int side : kIconFileSides) {
        pictures.push_back({side, drawProgramIcon(side)});
    }
    const std::vector<unsigned char> file = encodeIconFile(pictures);
    // Of the sides in kIconFileSides only 256 is stored as PNG, so the message can name that
    // picture.
    if (file.empty()) {
        std::fprintf(stderr, "write_program_icon_file: libpng could not encode the 256 px picture\n");
        return 1;
    }
    // Opened only after encoding succeeded, so a refused picture leaves an existing file
    // untouched. Binary mode keeps Windows from expanding newline bytes.
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A failed open also ends up here, because writing to an unopened stream leaves it in a failed
    // state.
    if (!out) {
        std::fprintf(stderr, "write_program_icon_file: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
