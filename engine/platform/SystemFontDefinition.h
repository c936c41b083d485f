// What a system-font label asks of the rasterizer: the font, the box the text is laid out in,
// its alignment and colour. The label builds one per rasterization.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"

namespace engine {

enum class HorizontalAlignment { Left = 0, Center = 1, Right = 2 };
enum class VerticalAlignment { Top = 0, Center = 1, Bottom = 2 };
enum class LabelOverflow { None = 0, Clamp = 1, Shrink = 2, ResizeHeight = 3 };

struct FontShadow {
    Size offset;
    float blur = 0.0f;
    float opacity = 0.0f;
    bool enabled = false;
};

// The rasterizers draw no strokes; the size is still scaled with the rest of the definition.
struct FontStroke {
    ColorRGB8 color;
    float size = 0.0f;
    bool enabled = false;
    std::uint8_t alpha = 255;
};

struct SystemFontDefinition {
    std::string fontName;
    // Pixels of the em square once scaled by the content scale; 0 asks for the default size.
    std::int32_t fontSize = 0;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    // A width of 0 (or less) sizes the bitmap to the text; a height of 0 takes the text's height.
    Size dimensions;
    ColorRGB8 fillColor = ColorRGB8::WHITE;
    std::uint8_t fontAlpha = 255;
    FontShadow shadow;
    FontStroke stroke;
    bool enableWrap = true;
    LabelOverflow overflow = LabelOverflow::None;
};

}  // namespace engine
