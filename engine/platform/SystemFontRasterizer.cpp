/*
 * Prepares a label's text for drawing into a texture: the alignment is packed into one code, the
 * definition is scaled to pixels in a copy, and both go to the system rasterizer with a limit on
 * the bitmap's side. The placement arithmetic stands apart and works on plain numbers, giving the
 * bitmap's size and the text's rectangle within it.
 */
#include "engine/platform/SystemFontRasterizer.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace engine {

std::optional<RasterTextAlign> rasterTextAlignFor(HorizontalAlignment horizontal,
                                                  VerticalAlignment vertical) {
    // The high hex digit holds the vertical choice and the low one the horizontal: bottom with
    // right gives 0x22, centre in both gives 0x33.
    int code = 0;
    switch (vertical) {
        case VerticalAlignment::Top:
            code = 0x10;
            break;
        case VerticalAlignment::Center:
            code = 0x30;
            break;
        case VerticalAlignment::Bottom:
            code = 0x20;
            break;
        default:
            return std::nullopt;
    }
    switch (horizontal) {
        case HorizontalAlignment::Center:
            code |= 0x03;
            break;
        case HorizontalAlignment::Left:
            code |= 0x01;
            break;
        // An unlisted horizontal value counts as right; only an unlisted vertical one yields no
        // code.
        default:
            code |= 0x02;
            break;
    }
    return static_cast<RasterTextAlign>(code);
}

TextPlacement placeMeasuredText(int measuredWidth, int measuredHeight, int boxWidth, int boxHeight,
                                RasterTextAlign align) {
    TextPlacement placement;
    placement.right = measuredWidth;
    // Without a box width the bitmap is exactly the text's size, so alignment has no effect and
    // boxHeight is ignored even when positive.
    if (boxWidth <= 0) {
        placement.width = measuredWidth;
        placement.height = measuredHeight;
        placement.bottom = measuredHeight;
        return placement;
    }
    placement.width = boxWidth;
    int offsetX = 0;
    if (measuredWidth < boxWidth) {
        const int spare = boxWidth - measuredWidth;
        if (horizontalNibble(align) == 2) offsetX = spare;
        if (horizontalNibble(align) == 3) offsetX = spare / 2;
    }
    int offsetY = 0;
    if (boxHeight <= 0) {
        placement.height = measuredHeight;
        placement.bottom = measuredHeight;
    } else if (boxHeight < measuredHeight) {
        // Text taller than the box starts at the top whatever the vertical alignment, so its first
        // lines stay visible and the rest is cut.
        placement.height = boxHeight;
        placement.bottom = boxHeight;
        placement.clip = true;
    } else {
        placement.height = boxHeight;
        placement.bottom = measuredHeight;
        const int spare = boxHeight - measuredHeight;
        if (verticalNibble(align) == 2) offsetY = spare;
        // Text of 60 by 20 centred in a box of 100 by 50 moves by 20 and 15, ending at right 80
        // and bottom 35.
        if (verticalNibble(align) == 3) offsetY = spare / 2;
    }
    placement.left += offsetX;
    placement.right += offsetX;
    placement.top += offsetY;
    placement.bottom += offsetY;
    return placement;
}

Data rasterizeTextForTexture(std::string_view text, const SystemFontDefinition& def, float contentScale,
                             int maxTextureSide, int& width, int& height, bool& premultiplied) {
    // Cleared first, so that the early returns below leave an empty result with matching sizes.
    width = 0;
    height = 0;
    premultiplied = false;
    if (text.empty()) return {};
    const std::optional<RasterTextAlign> align =
        rasterTextAlignFor(def.horizontalAlignment, def.verticalAlignment);
    if (!align) {
        writeLog("rasterizeTextForTexture: unknown vertical alignment %d",
                 static_cast<int>(def.verticalAlignment));
        return {};
    }
    SystemFontDefinition scaled = def;
    // The cast drops the fraction: size 13 at scale 1.5 becomes 19. Zero stays zero and still asks
    // for the default size.
    scaled.fontSize = static_cast<std::int32_t>(static_cast<float>(def.fontSize) * contentScale);
    scaled.dimensions = Size(def.dimensions.width * contentScale, def.dimensions.height * contentScale);
    scaled.stroke.size = def.stroke.size * contentScale;
    scaled.shadow.enabled = false;
    const int maxSide =
        maxTextureSide > 0 ? std::min(maxTextureSide, kMaxRasterTextSide) : kMaxRasterTextSide;
    return rasterizeSystemFontText(text, scaled, *align, width, height, premultiplied, maxSide);
}

}  // namespace engine
