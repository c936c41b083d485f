/*
 * Hands positive sides to the shared drawing; a negative one would become a huge size_t there.
 */
#include "tools/programicon/ThemeIcon.h"

#include "tools/programicon/ProgramIconDrawing.h"

namespace pointbridge::tools {

std::vector<std::uint8_t> themeIconPixels(int side) {
    if (side <= 0) {
        return {};
    }
    return drawProgramIcon(side);
}

}  // namespace pointbridge::tools
