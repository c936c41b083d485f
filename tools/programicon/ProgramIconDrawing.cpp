#include "tools/programicon/ProgramIconDrawing.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace pointbridge::tools {
namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kTile{36, 84, 166, 255};
constexpr Rgba kBridge{255, 255, 255, 255};
constexpr Rgba kPoint{255, 200, 40, 255};

// The drawing lives on a 32 x 32 unit square, whatever the size it is drawn at.
constexpr float kDesignSide = 32.0f;
constexpr float kCornerRadius = 6.0f;

// Samples per pixel along each axis: edges are the covered share of a pixel, not stairs.
constexpr int kSamplesPerAxis = 4;

// The tile's corners are rounded; outside them the icon is transparent.
bool insideTile(float x, float y) {
    const float nearestX = std::fmin(std::fmax(x, kCornerRadius), kDesignSide - kCornerRadius);
    const float nearestY = std::fmin(std::fmax(y, kCornerRadius), kDesignSide - kCornerRadius);
    return std::hypot(x - nearestX, y - nearestY) <= kCornerRadius;
}

bool insideBox(float x, float y, float left, float top, float right, float bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// A deck across the tile, an arch two units thick below it and two piers down to the bottom.
bool insideBridge(float x, float y) {
    if (insideBox(x, y, 3.0f, 18.0f, 29.0f, 20.0f)) {
        return true;
    }
    if (x >= 6.0f && x < 26.0f) {
        const float u = (x - 16.0f) / 10.0f;
        const float below = y - (20.0f + 6.0f * u * u);
        if (below >= 0.0f && below < 2.0f) {
            return true;
        }
    }
    return insideBox(x, y, 5.0f, 20.0f, 7.0f, 28.0f) || insideBox(x, y, 25.0f, 20.0f, 27.0f, 28.0f);
}

// Squares of four units with their corners cut.
bool insidePoint(float x, float y) {
    for (const float centre : {9.0f, 16.0f, 23.0f}) {
        const float dx = std::fabs(x - centre);
        const float dy = std::fabs(y - 10.0f);
        if (dx < 2.0f && dy < 2.0f && dx + dy <= 2.5f) {
            return true;
        }
    }
    return false;
}

// The topmost shape at a point of the design.
std::optional<Rgba> colourAt(float x, float y) {
    if (!insideTile(x, y)) {
        return std::nullopt;
    }
    if (insidePoint(x, y)) {
        return kPoint;
    }
    if (insideBridge(x, y)) {
        return kBridge;
    }
    return kTile;
}

// The pixel's samples averaged with their alpha, stored straight again.
void drawPixel(std::uint8_t* pixel, int column, int row, float unitsPerPixel) {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
        for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
            const float x = (static_cast<float>(column) + (static_cast<float>(sx) + 0.5f) / kSamplesPerAxis) *
                            unitsPerPixel;
            const float y =
                (static_cast<float>(row) + (static_cast<float>(sy) + 0.5f) / kSamplesPerAxis) * unitsPerPixel;
            if (const std::optional<Rgba> colour = colourAt(x, y)) {
                const float a = static_cast<float>(colour->a);
                red += static_cast<float>(colour->r) * a;
                green += static_cast<float>(colour->g) * a;
                blue += static_cast<float>(colour->b) * a;
                alpha += a;
            }
        }
    }
    if (alpha == 0.0f) {
        return;
    }
    pixel[0] = static_cast<std::uint8_t>(std::lround(red / alpha));
    pixel[1] = static_cast<std::uint8_t>(std::lround(green / alpha));
    pixel[2] = static_cast<std::uint8_t>(std::lround(blue / alpha));
    pixel[3] = static_cast<std::uint8_t>(std::lround(alpha / (kSamplesPerAxis * kSamplesPerAxis)));
}

}  // namespace

std::vector<std::uint8_t> drawProgramIcon(int side) {
    const auto count = static_cast<std::size_t>(side);
    std::vector<std::uint8_t> pixels(count * count * 4, 0);
    const float unitsPerPixel = kDesignSide / static_cast<float>(side);
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            drawPixel(&pixels[(static_cast<std::size_t>(row) * count + static_cast<std::size_t>(column)) * 4],
                      column, row, unitsPerPixel);
        }
    }
    return pixels;
}

}  // namespace pointbridge::tools
