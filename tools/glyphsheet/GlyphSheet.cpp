/*
 * Turns the font's rows of characters into pixels: the sheet starts transparent, and each glyph
 * found is drawn dot by dot into its cell.
 */
#include "tools/glyphsheet/GlyphSheet.h"

#include <cstddef>

#include "tools/glyphsheet/GlyphFont.h"

namespace pointbridge::tools {
namespace {

void drawDot(std::vector<std::uint8_t>& pixels, int left, int top) {
    for (int y = top; y < top + kDotHeight; ++y) {
        for (int x = left; x < left + kDotWidth; ++x) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * kSheetWidth + static_cast<std::size_t>(x)) * 4;
            pixels[at] = pixels[at + 1] = pixels[at + 2] = pixels[at + 3] = 255;
        }
    }
}

void drawGlyph(std::vector<std::uint8_t>& pixels, const GlyphRows& rows, int cellLeft) {
    for (int row = 0; row < kFontRows; ++row) {
        for (int column = 0; column < kFontColumns; ++column) {
            if (rows[static_cast<std::size_t>(row)][column] == '#') {
                // The last dot, column 4 of row 6, starts at x = 1 + 8 = 9 and y = 6 + 18 = 24, so
                // column 11 of the cell stays free.
                drawDot(pixels, cellLeft + kGlyphLeft + column * kDotWidth, kGlyphTop + row * kDotHeight);
            }
        }
    }
}

}  // namespace

std::vector<std::uint8_t> drawGlyphSheet() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSheetWidth) * kSheetHeight * 4, 0);
    // 999 / 12 gives 83 cells over 996 columns; the last three columns stay transparent.
    const int cells = kSheetWidth / kCellWidth;
    for (int cell = 0; cell < cells; ++cell) {
        // A character without a glyph still keeps its cell, so a cell's position follows from the
        // character alone: ':' is 12 after '.', at x = 144.
        if (const auto rows = glyphRows(static_cast<char>(kFirstCharacter + cell))) {
            drawGlyph(pixels, *rows, cell * kCellWidth);
        }
    }
    return pixels;
}

}  // namespace pointbridge::tools
