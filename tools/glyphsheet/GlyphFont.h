// Our own small bitmap font for the frame statistics: 5 x 7 dots per character, only the
// characters the statistics lines show.
#pragma once

#include <array>
#include <optional>

namespace pointbridge::tools {

constexpr int kFontColumns = 5;
constexpr int kFontRows = 7;

// Rows top first; '#' is a dot that is drawn.
using GlyphRows = std::array<const char*, kFontRows>;

// Nothing for characters the font does not draw.
std::optional<GlyphRows> glyphRows(char character);

}  // namespace pointbridge::tools
