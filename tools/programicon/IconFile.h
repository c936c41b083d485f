// Windows' icon file format (.ico): one picture per size, the large one as PNG, the small ones
// as 32-bit bitmaps, which every version of Windows reads.
#pragma once

#include <cstdint>
#include <vector>

namespace pointbridge::tools {

struct IconPicture {
    int side = 0;
    std::vector<std::uint8_t> rgba;  // rows top first, straight RGBA
};

// Pictures of 256 px and more are stored as PNG. Empty when libpng refuses a picture.
std::vector<unsigned char> encodeIconFile(const std::vector<IconPicture>& pictures);

}  // namespace pointbridge::tools
