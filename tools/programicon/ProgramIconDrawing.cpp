#include "tools/programicon/ProgramIconDrawing.h"

#include <cmath>
#include <cstddef>

namespace pointbridge::tools {
namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kTile{36, 84, 166, 255};
constexpr Rgba kBridge{255, 255, 255, 255};
constexpr Rgba kPoint{255, 200, 40, 255};
constexpr float kCornerRadius = 6.0f;

void put(std::vector<std::uint8_t>& pixels, int x, int y, Rgba colour) {
    if (x < 0 || y < 0 || x >= kIconSide || y >= kIconSide) {
        return;
    }
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kIconSide + static_cast<std::size_t>(x)) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

// The tile's corners are rounded; outside them the icon is transparent.
bool insideTile(int x, int y) {
    const float cx = static_cast<float>(x) + 0.5f;
    const float cy = static_cast<float>(y) + 0.5f;
    const float side = static_cast<float>(kIconSide);
    const float nearestX = std::fmin(std::fmax(cx, kCornerRadius), side - kCornerRadius);
    const float nearestY = std::fmin(std::fmax(cy, kCornerRadius), side - kCornerRadius);
    return std::hypot(cx - nearestX, cy - nearestY) <= kCornerRadius;
}

void drawTile(std::vector<std::uint8_t>& pixels) {
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            if (insideTile(x, y)) {
                put(pixels, x, y, kTile);
            }
        }
    }
}

// A deck across the tile, an arch below it and two piers down to the bottom edge.
void drawBridge(std::vector<std::uint8_t>& pixels) {
    for (int x = 3; x < kIconSide - 3; ++x) {
        put(pixels, x, 18, kBridge);
        put(pixels, x, 19, kBridge);
    }
    for (int x = 6; x < kIconSide - 6; ++x) {
        const float u = (static_cast<float>(x) + 0.5f - 16.0f) / 10.0f;
        const int y = 20 + static_cast<int>(std::lround(6.0f * u * u));
        put(pixels, x, y, kBridge);
        put(pixels, x, y + 1, kBridge);
    }
    for (int y = 20; y < 28; ++y) {
        for (int x : {5, 6, 25, 26}) {
            put(pixels, x, y, kBridge);
        }
    }
}

void drawPoints(std::vector<std::uint8_t>& pixels) {
    for (int centre : {9, 16, 23}) {
        for (int y = 8; y < 12; ++y) {
            for (int x = centre - 2; x < centre + 2; ++x) {
                const bool corner = (y == 8 || y == 11) && (x == centre - 2 || x == centre + 1);
                if (!corner) {
                    put(pixels, x, y, kPoint);
                }
            }
        }
    }
}

}  // namespace

std::vector<std::uint8_t> drawProgramIcon() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kIconSide) * kIconSide * 4, 0);
    drawTile(pixels);
    drawBridge(pixels);
    drawPoints(pixels);
    return pixels;
}

}  // namespace pointbridge::tools
