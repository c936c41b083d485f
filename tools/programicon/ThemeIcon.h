// The program icon at the sizes of a desktop icon theme, from the same drawing as the window
// icon and the Windows icon file.
#pragma once

#include <cstdint>
#include <vector>

namespace pointbridge::tools {

// The hicolor theme's usual application icon sizes.
inline constexpr int kThemeIconSides[] = {16, 24, 32, 48, 64, 128, 256};

// The drawing at `side` x `side` pixels, rows top first, straight RGBA. Empty when `side` is
// not positive.
std::vector<std::uint8_t> themeIconPixels(int side);

}  // namespace pointbridge::tools
