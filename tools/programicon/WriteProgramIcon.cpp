// Writes the program's window icon as a C++ source that embeds its PNG bytes:
//   write_program_icon app/shell/ProgramIcon.cpp
#include "tools/embeddedpng/EmbeddedPngSource.h"
#include "tools/programicon/ProgramIconDrawing.h"

int main(int argc, char** argv) {
    using namespace pointbridge::tools;
    const EmbeddedPngSource source{
        "write_program_icon",
        "Written by tools/programicon/write_program_icon from its drawing in ProgramIconDrawing.cpp.",
        "app/shell/ProgramIcon.h", "vemra::tallymark", "kProgramIcon"};
    return writeEmbeddedPng(argc, argv, source, drawProgramIcon(), kIconSide, kIconSide);
}
