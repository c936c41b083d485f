// Draws the program's window icon: a bridge arch under three points on a blue tile.
#pragma once

#include <cstdint>
#include <vector>

namespace pointbridge::tools {

constexpr int kIconSide = 32;

// Rows top first, four bytes (straight RGBA) per pixel.
std::vector<std::uint8_t> drawProgramIcon();

}  // namespace pointbridge::tools
