#include "app/core/Windows1252.h"

#include <array>

namespace vemra::tallymark::tallymarker::parsers {

namespace {

// 0x80 to 0x9F; zero marks the five undefined bytes.
constexpr std::array<std::uint16_t, 32> kFrom0x80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

}  // namespace

std::optional<std::uint32_t> windows1252CodePoint(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) {
        return byte;
    }
    const std::uint16_t codePoint = kFrom0x80[byte - 0x80];
    if (codePoint == 0) {
        return std::nullopt;
    }
    return codePoint;
}

}  // namespace vemra::tallymark::tallymarker::parsers
