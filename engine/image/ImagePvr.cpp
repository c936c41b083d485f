// PVR containers, versions 2 and 3: uncompressed pixels, PVRTC, and in version 3 also ETC1
// and S3TC. Compressed data the device cannot sample is decoded in software.
#include <cstring>
#include <optional>

#include "engine/base/Configuration.h"
#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"
#include "engine/image/TextureDecoders.h"

namespace engine {

using backend::PixelFormat;
using imagedetail::logDecodeFailure;
using imagedetail::readLE32;
using imagedetail::readLE64;

namespace {

// Both readers take fields at fixed offsets below this size and compute length - kPvrHeaderSize
// without a sign, so data shorter than the header must be turned away before they run.
constexpr std::size_t kPvrHeaderSize = 52;

// Version 2 pixel types (the low byte of the flags word).
std::optional<PixelFormat> pvrV2Format(uint32_t type) {
    switch (type) {
        case 0x10:  // RGBA 4444
            return PixelFormat::RGBA4444;
        case 0x11:  // RGBA 5551
            return PixelFormat::RGB5A1;
        case 0x12:  // RGBA 8888
            return PixelFormat::RGBA8888;
        case 0x13:  // RGB 565
            return PixelFormat::RGB565;
        case 0x15:  // RGB 888
            return PixelFormat::RGB888;
        case 0x16:  // I 8
            return PixelFormat::I8;
        case 0x17:  // AI 88
            return PixelFormat::AI88;
        case 0x18:  // PVRTC 2 bits, with alpha
            return PixelFormat::PVRTC2A;
        case 0x19:  // PVRTC 4 bits, with alpha
            return PixelFormat::PVRTC4A;
        case 0x1A:  // BGRA 8888
            return PixelFormat::BGRA8888;
        case 0x1B:  // A 8
            return PixelFormat::A8;
        default:
            return std::nullopt;
    }
}

// Version 3 pixel formats: compressed ones are small numbers; uncompressed ones spell their
// channel names in the low four bytes and the channels' bit counts in the high four.
constexpr uint64_t channels(char c0, char c1, char c2, char c3, int b0, int b1, int b2, int b3) {
    // The first channel lands in the lowest byte: 'r', 'g', 'b', 'a' with 8 bits each gives
    // 0x0808080861626772. The casts to unsigned char keep a negative char from spreading its sign
    // into the higher bytes. Being constexpr, the result can serve as a case label in pvrV3Format.
    return uint64_t{static_cast<unsigned char>(c0)} | (uint64_t{static_cast<unsigned char>(c1)} << 8) |
           (uint64_t{static_cast<unsigned char>(c2)} << 16) |
           (uint64_t{static_cast<unsigned char>(c3)} << 24) | (uint64_t(b0) << 32) | (uint64_t(b1) << 40) |
           (uint64_t(b2) << 48) | (uint64_t(b3) << 56);
}

std::optional<PixelFormat> pvrV3Format(uint64_t format) {
    // Numbers without a case, such as 4, 5, 8 and 10, end in nullopt, and initWithPvrV3Data then
    // rejects the file.
    switch (format) {
        case 0:
            return PixelFormat::PVRTC2;
        case 1:
            return PixelFormat::PVRTC2A;
        case 2:
            return PixelFormat::PVRTC4;
        case 3:
            return PixelFormat::PVRTC4A;
        case 6:
            return PixelFormat::ETC;
        case 7:
            return PixelFormat::S3TC_DXT1;
        case 9:
            return PixelFormat::S3TC_DXT3;
        case 11:
            return PixelFormat::S3TC_DXT5;
        case channels('r', 'g', 'b', 'a', 8, 8, 8, 8):
            return PixelFormat::RGBA8888;
        case channels('b', 'g', 'r', 'a', 8, 8, 8, 8):
            return PixelFormat::BGRA8888;
        case channels('r', 'g', 'b', 'a', 4, 4, 4, 4):
            return PixelFormat::RGBA4444;
        case channels('r', 'g', 'b', 'a', 5, 5, 5, 1):
            return PixelFormat::RGB5A1;
        case channels('r', 'g', 'b', 0, 5, 6, 5, 0):
            return PixelFormat::RGB565;
        case channels('r', 'g', 'b', 0, 8, 8, 8, 0):
            return PixelFormat::RGB888;
        case channels('a', 0, 0, 0, 8, 0, 0, 0):
            return PixelFormat::A8;
        case channels('l', 0, 0, 0, 8, 0, 0, 0):
            return PixelFormat::I8;
        case channels('l', 'a', 0, 0, 8, 8, 0, 0):
            return PixelFormat::AI88;
        default:
            return std::nullopt;
    }
}

// Clearing the lowest set bit leaves nothing for a power of two: 8 & 7 is 0, while 12 & 11 is 8.
// Zero would pass that test too, so it is excluded first.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Bytes of one level: whole blocks for compressed formats, whole pixels otherwise.
uint64_t levelBytes(PixelFormat format, int width, int height) {
    // An empty result marks a format that is not block-compressed, and the size then follows from
    // the bits per pixel.
    const std::optional<uint64_t> compressed = texturedecoders::compressedByteCount(
        format, static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    if (compressed) {
        return *compressed;
    }
    // Rows are packed without padding: 5 x 3 pixels of 16 bits take 5 * 3 * 16 / 8 = 30 bytes. The
    // product is formed in 64 bits, so it cannot wrap before the callers compare it with the data
    // left.
    return uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) *
           backend::bitsPerElement(format) / 8;
}

// Rounds down but stops at 1, so an 8 x 2 image continues as 4 x 1, 2 x 1 and 1 x 1 instead of
// reaching a side of zero.
int halved(int side) { return side > 1 ? side / 2 : 1; }

// Whether the device needs the format decoded first; false for formats it samples as stored.
bool needsSoftwareDecoding(PixelFormat format) {
    const Configuration* configuration = Configuration::instance();
    // Each compressed family depends on a device capability of its own. Uncompressed formats take
    // the default; for BGRA8888 the device check is made in checkBgra instead.
    switch (format) {
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            return !configuration->supportsPVRTC();
        case PixelFormat::ETC:
            return !configuration->supportsETC1();
        case PixelFormat::S3TC_DXT1:
        case PixelFormat::S3TC_DXT3:
        case PixelFormat::S3TC_DXT5:
            return !configuration->supportsS3TC();
        default:
            return false;
    }
}

// BGRA8888 is never sent to the software decoder, so a device without support for it has to refuse
// the file here, before any levels are collected.
bool checkBgra(PixelFormat format) {
    if (format == PixelFormat::BGRA8888 && !Configuration::instance()->supportsBGRA8888()) {
        logDecodeFailure("PVR holds BGRA8888 pixels, which the device does not support");
        return false;
    }
    return true;
}

}  // namespace

bool Image::initWithPvrData(const unsigned char* data, std::size_t length) {
    // The fourth byte tells the versions apart: version 3 data starts with "PVR" and the byte 3,
    // and everything else goes to the version 2 reader.
    return std::memcmp(data, "PVR\x03", 4) == 0 ? initWithPvrV3Data(data, length)
                                                : initWithPvrV2Data(data, length);
}

bool Image::initWithPvrV2Data(const unsigned char* data, std::size_t length) {
    // Height comes before width in both header versions.
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    const uint32_t type = readLE32(data + 16) & 0xFF;
    const uint32_t dataLength = readLE32(data + 20);
    const std::optional<PixelFormat> format = pvrV2Format(type);
    if (!format) {
        logDecodeFailure("PVR version 2 pixel type 0x%X is not supported", type);
        return false;
    }
    // Runs before the sides are cast to int, so the casts below cannot change their values and
    // neither side is zero.
    if (!imagedetail::checkImageSize("PVR", width, height) || !checkBgra(*format)) {
        return false;
    }
    if (!Configuration::instance()->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        logDecodeFailure("PVR image of %u x %u is not a power of two, which the device requires", width,
                         height);
        return false;
    }
    // Once this holds, each level that fits within dataLength also lies inside the file.
    if (dataLength > length - kPvrHeaderSize) {
        logDecodeFailure("PVR header claims %u bytes of data but the file holds %zu after the header",
                         dataLength, length - kPvrHeaderSize);
        return false;
    }
    std::vector<Level> levels;
    auto levelWidth = static_cast<int>(width);
    auto levelHeight = static_cast<int>(height);
    std::size_t consumed = 0;
    // The number of levels follows from the data length, not from a count in the header. A 4 x 4
    // RGBA8888 image with 84 bytes yields levels of 64, 16 and 4 bytes. With a length of zero the
    // list stays empty and adoptLevels rejects it; data beyond kMaxMipmapLevels levels is ignored.
    while (consumed < dataLength && levels.size() < static_cast<std::size_t>(kMaxMipmapLevels)) {
        const uint64_t size = levelBytes(*format, levelWidth, levelHeight);
        // Compares with what remains instead of adding to consumed. consumed never passes
        // dataLength, so the subtraction cannot wrap.
        if (size > dataLength - consumed) {
            logDecodeFailure("PVR level %zu of %d x %d needs %llu bytes but %zu remain", levels.size(),
                             levelWidth, levelHeight, static_cast<unsigned long long>(size),
                             dataLength - consumed);
            return false;
        }
        // Offsets count from the start of the file, header included; adoptLevels either adds them
        // to data or rebases them.
        levels.push_back(
            {kPvrHeaderSize + consumed, static_cast<std::size_t>(size), levelWidth, levelHeight});
        consumed += static_cast<std::size_t>(size);
        levelWidth = halved(levelWidth);
        levelHeight = halved(levelHeight);
    }
    // Version 3 takes this from a header flag; here pvrV2Premultiplied() decides.
    _hasPremultipliedAlpha = pvrV2Premultiplied();
    // Must be set before adoptLevels, which reads it to choose the length it reports.
    _unpacked = needsSoftwareDecoding(*format);
    return adoptLevels("PVR", data, *format, levels, _unpacked);
}

// Unlike version 2, the header states how many levels there are, so each of them must be present
// in full or the whole file is rejected.
bool Image::initWithPvrV3Data(const unsigned char* data, std::size_t length) {
    const uint32_t flags = readLE32(data + 4);
    const uint64_t pixelFormat = readLE64(data + 8);
    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    // A count of zero is read as one, the base level alone.
    const uint32_t count = std::max<uint32_t>(1, readLE32(data + 44));
    const uint32_t metadataSize = readLE32(data + 48);
    const std::optional<PixelFormat> format = pvrV3Format(pixelFormat);
    if (!format) {
        logDecodeFailure("PVR version 3 pixel format 0x%llX is not supported",
                         static_cast<unsigned long long>(pixelFormat));
        return false;
    }
    if (!imagedetail::checkImageSize("PVR", width, height) || !checkBgra(*format)) {
        return false;
    }
    if (count > static_cast<uint32_t>(kMaxMipmapLevels)) {
        logDecodeFailure("PVR header claims %u mipmap levels; at most %d are read", count, kMaxMipmapLevels);
        return false;
    }
    // Keeps the starting offset at or below length, which the subtraction in the level loop
    // depends on.
    if (metadataSize > length - kPvrHeaderSize) {
        logDecodeFailure("PVR header claims %u metadata bytes but the file holds %zu after the header",
                         metadataSize, length - kPvrHeaderSize);
        return false;
    }
    std::vector<Level> levels;
    // Metadata lies between the header and the pixels and is skipped unread: with 15 bytes of it,
    // the first level starts at 67.
    std::size_t offset = kPvrHeaderSize + metadataSize;
    auto levelWidth = static_cast<int>(width);
    auto levelHeight = static_cast<int>(height);
    for (uint32_t level = 0; level < count; ++level) {
        const uint64_t size = levelBytes(*format, levelWidth, levelHeight);
        // offset grows only by sizes that passed this test, so it never passes length.
        if (size > length - offset) {
            logDecodeFailure("PVR level %u of %d x %d needs %llu bytes but %zu remain", level, levelWidth,
                             levelHeight, static_cast<unsigned long long>(size), length - offset);
            return false;
        }
        levels.push_back({offset, static_cast<std::size_t>(size), levelWidth, levelHeight});
        offset += static_cast<std::size_t>(size);
        levelWidth = halved(levelWidth);
        levelHeight = halved(levelHeight);
    }
    // This one bit of the flags says that the colours are already multiplied by alpha; the other
    // bits are not looked at.
    _hasPremultipliedAlpha = (flags & 0x02) != 0;
    _unpacked = needsSoftwareDecoding(*format);
    return adoptLevels("PVR", data, *format, levels, _unpacked);
}

}  // namespace engine
