// The PNG the frame statistics draw their text from: 999 x 54 RGBA, 12 x 32 cells from '.'.
#pragma once

#include <cstddef>

namespace engine {

extern const unsigned char kStatsGlyphImage[];
extern const std::size_t kStatsGlyphImageSize;

}  // namespace engine
