#include "tools/programicon/ThemeIcon.h"

#include <algorithm>
#include <cstddef>

#include "tools/programicon/ProgramIconDrawing.h"

namespace pointbridge::tools {

std::vector<std::uint8_t> themeIconPixels(int side) {
    if (side <= 0 || side % kIconSide != 0) {
        return {};
    }
    const int factor = side / kIconSide;
    const std::vector<std::uint8_t> drawing = drawProgramIcon();
    const auto width = static_cast<std::size_t>(side);
    std::vector<std::uint8_t> pixels(width * width * 4);
    for (std::size_t y = 0; y < width; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t from = ((y / factor) * kIconSide + x / factor) * 4;
            std::copy_n(&drawing[from], 4, &pixels[(y * width + x) * 4]);
        }
    }
    return pixels;
}

}  // namespace pointbridge::tools
