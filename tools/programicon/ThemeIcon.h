// The program icon at the sizes of a desktop icon theme: the drawing's pixels repeated whole,
// so that every size keeps the drawing's sharp edges.
#pragma once

#include <cstdint>
#include <vector>

namespace pointbridge::tools {

// The sizes the icon theme gets, each a whole multiple of the drawing's side.
inline constexpr int kThemeIconSides[] = {32, 64, 128, 256};

// The drawing at `side` x `side` pixels, rows top first, straight RGBA. Empty when `side` is
// not a positive multiple of the drawing's side.
std::vector<std::uint8_t> themeIconPixels(int side);

}  // namespace pointbridge::tools
