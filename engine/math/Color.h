// Colours as bytes (RGB and RGBA) and as floats (RGBA, channels nominally 0..1).
#pragma once

#include <cstdint>

namespace engine {

struct ColorRGBAF;

// A float channel as a byte: channel * 255 truncated toward zero. Values at or below 0 and
// NaN give 0, values whose product reaches 255 give 255.
std::uint8_t colorChannelToByte(float channel);

struct ColorRGB8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr ColorRGB8() = default;
    constexpr ColorRGB8(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : r(red), g(green), b(blue) {}
    explicit ColorRGB8(const ColorRGBAF& color);

    static const ColorRGB8 WHITE;
    static const ColorRGB8 BLACK;

    constexpr bool operator==(const ColorRGB8&) const = default;
};

struct ColorRGBA8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr ColorRGBA8() = default;
    constexpr ColorRGBA8(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    explicit ColorRGBA8(const ColorRGBAF& color);

    static const ColorRGBA8 WHITE;
    static const ColorRGBA8 BLACK;

    constexpr bool operator==(const ColorRGBA8&) const = default;
};

struct ColorRGBAF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAF() = default;
    constexpr ColorRGBAF(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    ColorRGBAF(const ColorRGB8& color, float alpha);

    static const ColorRGBAF WHITE;
    static const ColorRGBAF BLACK;

    constexpr bool operator==(const ColorRGBAF&) const = default;
};

inline constexpr ColorRGB8 ColorRGB8::WHITE{255, 255, 255};
inline constexpr ColorRGB8 ColorRGB8::BLACK{0, 0, 0};
inline constexpr ColorRGBA8 ColorRGBA8::WHITE{255, 255, 255, 255};
inline constexpr ColorRGBA8 ColorRGBA8::BLACK{0, 0, 0, 255};
inline constexpr ColorRGBAF ColorRGBAF::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::BLACK{0.0f, 0.0f, 0.0f, 1.0f};

// Each byte against the float channel converted to a byte.
bool operator==(const ColorRGBA8& bytes, const ColorRGBAF& floats);
// Each float against the byte divided by 255.
bool operator==(const ColorRGBAF& floats, const ColorRGBA8& bytes);

}  // namespace engine
