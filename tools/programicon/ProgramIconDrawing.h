// Draws the program's icon at any size: a bridge arch under three points on a blue tile. The
// window carries it at kIconSide; Windows' icon file holds it at kIconFileSides.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pointbridge::tools {

constexpr int kIconSide = 32;

// The sizes Explorer and the taskbar pick from, at every scale up to 256 px.
constexpr std::array<int, 5> kIconFileSides = {16, 24, 32, 48, 256};

// Rows top first, four bytes (straight RGBA) per pixel, `side` x `side` pixels.
std::vector<std::uint8_t> drawProgramIcon(int side = kIconSide);

}  // namespace pointbridge::tools
