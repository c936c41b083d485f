// Writes the frame statistics' glyph image as a C++ source that embeds its PNG bytes:
//   write_glyph_sheet engine/base/StatsGlyphImage.cpp
#include "tools/embeddedpng/EmbeddedPngSource.h"
#include "tools/glyphsheet/GlyphSheet.h"

int main(int argc, char** argv) {
    using namespace pointbridge::tools;
    const EmbeddedPngSource source{
        "write_glyph_sheet",
        "Written by tools/glyphsheet/write_glyph_sheet from the font in tools/glyphsheet/GlyphFont.cpp.",
        "engine/base/StatsGlyphImage.h", "engine", "kStatsGlyphImage"};
    return writeEmbeddedPng(argc, argv, source, drawGlyphSheet(), kSheetWidth, kSheetHeight);
}
