/*
 * Converts colours between bytes and floats through two channel helpers that the constructors and
 * mixed comparisons share. Going to bytes clamps and truncates, so it loses detail; going to
 * floats divides by 255.
 */
#include "engine/math/Color.h"

namespace engine {

std::uint8_t colorChannelToByte(float channel) {
    // Written so that NaN fails the first test: converting NaN or a value beyond the byte
    // range to an integer is undefined.
    if (!(channel > 0.0f)) {
        return 0;
    }
    const float scaled = channel * 255.0f;
    if (scaled >= 255.0f) {
        return 255;
    }
    // Truncates, so 0.5 becomes 127.5 and then 127.
    return static_cast<std::uint8_t>(scaled);
}

namespace {

float byteToChannel(std::uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

}  // namespace

ColorRGB8::ColorRGB8(const ColorRGBAF& color)
    : r(colorChannelToByte(color.r)), g(colorChannelToByte(color.g)), b(colorChannelToByte(color.b)) {}

ColorRGBA8::ColorRGBA8(const ColorRGBAF& color)
    : r(colorChannelToByte(color.r)),
      g(colorChannelToByte(color.g)),
      b(colorChannelToByte(color.b)),
      a(colorChannelToByte(color.a)) {}

ColorRGBAF::ColorRGBAF(const ColorRGB8& color, float alpha)
    : r(byteToChannel(color.r)), g(byteToChannel(color.g)), b(byteToChannel(color.b)), a(alpha) {}

bool operator==(const ColorRGBA8& bytes, const ColorRGBAF& floats) { return bytes == ColorRGBA8(floats); }

bool operator==(const ColorRGBAF& floats, const ColorRGBA8& bytes) {
    return floats.r == byteToChannel(bytes.r) && floats.g == byteToChannel(bytes.g) &&
           floats.b == byteToChannel(bytes.b) && floats.a == byteToChannel(bytes.a);
}

}  // namespace engine
