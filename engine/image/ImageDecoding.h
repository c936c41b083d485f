// Helpers the image decoders share: byte reads at checked offsets, the size checks every
// header goes through, the failure log line and the unwrapping of compressed containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine::imagedetail {

// Callers check that offset + width lies inside the data first.
inline uint16_t readBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint16_t readLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t readBE32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
inline uint32_t readLE32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t readLE64(const unsigned char* p) { return readLE32(p) | (uint64_t{readLE32(p + 4)} << 32); }

// Writes "Image::initWithImageData: " and the formatted cause as one log line.
void logDecodeFailure(const char* format, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// True when both sides are positive and within Image::maxImageSide(); otherwise logs why,
// naming the format.
bool checkImageSize(const char* format, uint64_t width, uint64_t height);

// Upper bound for any inflated image body: a full mipmap chain of RGBA8888 at the largest side.
uint64_t maxInflatedBytes();

// Inflates gzip (or zlib) data into a buffer that grows as needed; empty on any error.
std::optional<std::vector<unsigned char>> inflateGzip(const unsigned char* data, std::size_t length);

// Inflates the engine's zlib-wrapped container (magic "CCZ!" or the enciphered "CCZp"); the
// result must fill exactly the length the container states.
std::optional<std::vector<unsigned char>> inflateZlibContainer(const unsigned char* data, std::size_t length);

}  // namespace engine::imagedetail
