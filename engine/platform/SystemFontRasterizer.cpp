#include "engine/platform/SystemFontRasterizer.h"

namespace engine {

std::optional<RasterTextAlign> rasterTextAlignFor(HorizontalAlignment horizontal,
                                                  VerticalAlignment vertical) {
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
        placement.height = boxHeight;
        placement.bottom = boxHeight;
        placement.clip = true;
    } else {
        placement.height = boxHeight;
        placement.bottom = measuredHeight;
        const int spare = boxHeight - measuredHeight;
        if (verticalNibble(align) == 2) offsetY = spare;
        if (verticalNibble(align) == 3) offsetY = spare / 2;
    }
    placement.left += offsetX;
    placement.right += offsetX;
    placement.top += offsetY;
    placement.bottom += offsetY;
    return placement;
}

}  // namespace engine
