// Draws the frame statistics' glyph image: 999 x 54 RGBA, one 12 x 32 cell per character from
// '.' on, white dots on transparency, with a transparent border round every glyph and
// transparent rows below the cells.
#pragma once

#include <cstdint>
#include <vector>

namespace pointbridge::tools {

constexpr int kSheetWidth = 999;
constexpr int kSheetHeight = 54;
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr char kFirstCharacter = '.';
// A font dot covers 2 x 3 pixels; the glyph sits this far inside its cell.
constexpr int kDotWidth = 2;
constexpr int kDotHeight = 3;
constexpr int kGlyphLeft = 1;
constexpr int kGlyphTop = 6;

// Rows top first, four bytes per pixel.
std::vector<std::uint8_t> drawGlyphSheet();

}  // namespace pointbridge::tools
