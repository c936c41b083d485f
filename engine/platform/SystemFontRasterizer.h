// Draws a text with the operating system's fonts into RGBA8888 pixels for system-font labels.
// One implementation per platform: FreeType and fontconfig on Linux, GDI on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Data.h"
#include "engine/platform/SystemFontDefinition.h"

namespace engine {

// Low nibble horizontal (1 left, 2 right, 3 centre), high nibble vertical (1 top, 2 bottom,
// 3 centre).
enum class RasterTextAlign : std::uint8_t {
    TopLeft = 0x11,
    TopRight = 0x12,
    TopCenter = 0x13,
    BottomLeft = 0x21,
    BottomRight = 0x22,
    BottomCenter = 0x23,
    CenterLeft = 0x31,
    CenterRight = 0x32,
    Center = 0x33,
};

// The code for a label's alignments; empty for a vertical alignment outside the three known.
std::optional<RasterTextAlign> rasterTextAlignFor(HorizontalAlignment horizontal, VerticalAlignment vertical);

inline int horizontalNibble(RasterTextAlign align) { return static_cast<int>(align) & 0x0F; }
inline int verticalNibble(RasterTextAlign align) { return static_cast<int>(align) >> 4; }

// Where a measured text goes in its bitmap. `width` and `height` are the bitmap's; the text
// rectangle (left, top, right, bottom) holds the text's lines, each aligned inside it by the
// horizontal nibble. With `clip` the text is cut at the rectangle, otherwise only at the
// bitmap's edges.
struct TextPlacement {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool clip = false;
};

// A box side of 0 or less takes the measured side. A wider box places the text by the
// horizontal nibble (text as wide as the box or wider starts at its left edge); a higher box
// by the vertical nibble; a lower box keeps the text's top rows.
TextPlacement placeMeasuredText(int measuredWidth, int measuredHeight, int boxWidth, int boxHeight,
                                RasterTextAlign align);

// The widest and highest bitmap a rasterization may produce: texture sides are 16-bit signed.
inline constexpr int kMaxRasterTextSide = 32767;

// Rasterizes UTF-8 text (invalid bytes show as U+FFFD) at def.fontSize pixels per em. The
// rows run top-down; every pixel's RGB is def.fillColor and its alpha the glyph coverage
// times def.fontAlpha / 255, not premultiplied. A def.dimensions side of 0 takes the text's
// measured size; a larger box places the text by `align` and clips what does not fit. An
// unknown font logs "Can't found font(<name>), use system default" and draws with the
// default font. Empty text, a zero-area result and a bitmap wider or higher than maxSide
// give empty pixels and 0 x 0, with one log line for the last two.
Data rasterizeSystemFontText(std::string_view text, const SystemFontDefinition& def, RasterTextAlign align,
                             int& width, int& height, bool& premultiplied, int maxSide = kMaxRasterTextSide);

// What a text texture uploads: the definition's sizes are in points and become pixels at
// `contentScale` (the font size truncated), the shadow is switched off, the label's two
// alignments pick the raster alignment, and no side may pass maxTextureSide (0: only the
// 16-bit limit). An unknown vertical alignment gives empty pixels with a log line.
Data rasterizeTextForTexture(std::string_view text, const SystemFontDefinition& def, float contentScale,
                             int maxTextureSide, int& width, int& height, bool& premultiplied);

// The family of the face a font name draws with: what the name resolves to, or the default
// font's family when the system does not know it.
std::string systemFontFamilyFor(const std::string& fontName);

}  // namespace engine
