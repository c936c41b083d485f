// What the system-font rasterizer tests share: rasterizing with a definition, reading the
// coverage back and the fixture that captures the log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "engine/platform/SystemFontRasterizer.h"
#include "engine/testing/LogCapture.h"

namespace engine::testing {

inline constexpr const char* kButtonText = "Import DKP entries XML";

// One rasterizer result: red, green, blue and alpha bytes per pixel, rows from the top with no
// padding between them. A refused text leaves pixels null.
struct Raster {
    engine::Data pixels;
    int width = 0;
    int height = 0;

    // Reads the fourth byte of a pixel: at width 200, (3, 2) is byte (2 * 200 + 3) * 4 + 3 = 1615.
    // Nothing is range-checked, so the point must lie inside the raster.
    std::uint8_t alpha(int x, int y) const {
        return pixels.bytes()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                                  4 +
                              3];
    }
};

struct InkBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const InkBounds&) const = default;
};

// The tests' common starting point; they count on the untouched defaults meaning no box and
// wrapping on.
inline engine::SystemFontDefinition arial32() {
    engine::SystemFontDefinition def;
    def.fontName = "arial";
    def.fontSize = 32;
    return def;
}

inline Raster rasterize(std::string_view text, const engine::SystemFontDefinition& def,
                        engine::RasterTextAlign align = engine::RasterTextAlign::TopLeft,
                        int maxSide = engine::kMaxRasterTextSide) {
    Raster raster;
    // Starts as true so the check below fails if the rasterizer does not write it, for refused
    // text as well.
    bool premultiplied = true;
    raster.pixels = engine::rasterizeSystemFontText(text, def, align, raster.width, raster.height,
                                                    premultiplied, maxSide);
    EXPECT_FALSE(premultiplied);
    return raster;
}

// The smallest rectangle holding every pixel with some coverage; right and bottom exclusive.
inline InkBounds inkBounds(const Raster& raster) {
    // Starts inside out, so the first inked pixel sets all four sides. A blank raster keeps left
    // at its width and right at 0.
    InkBounds bounds{raster.width, raster.height, 0, 0};
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            if (raster.alpha(x, y) == 0) continue;
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x + 1);
            bounds.bottom = std::max(bounds.bottom, y + 1);
        }
    }
    return bounds;
}

// Counts rows from top up to but not including bottom; the break makes a row count once however
// much ink it has.
inline int inkedRowsIn(const Raster& raster, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            if (raster.alpha(x, y) != 0) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Compares only the area inner covers. The offsets must keep inner wholly inside outer, as alpha
// does not check.
inline bool sameCoverageAt(const Raster& inner, const Raster& outer, int offsetX, int offsetY) {
    for (int y = 0; y < inner.height; ++y) {
        for (int x = 0; x < inner.width; ++x) {
            if (inner.alpha(x, y) != outer.alpha(x + offsetX, y + offsetY)) return false;
        }
    }
    return true;
}

class SystemFontRasterizerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no log text carries over from another
    // test.
    engine::testing::LogCapture logCapture;
};

}  // namespace engine::testing
