// The block-compressed containers: PKM (ETC1), DDS (S3TC) and KTX (ATC). Every size in a
// header is checked against the bytes present before a level is read.
#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/base/Configuration.h"
#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"
#include "engine/image/TextureDecoders.h"

namespace engine {

using backend::PixelFormat;
using imagedetail::logDecodeFailure;
using imagedetail::readBE16;
using imagedetail::readLE32;

namespace {

constexpr std::size_t kPkmHeaderSize = 16;
constexpr std::size_t kDdsHeaderSize = 128;
constexpr std::size_t kKtxHeaderSize = 64;
// ktxFormat compares these with the internal format at byte 28 of the KTX header. They are not
// consecutive, so the mapping is a switch and not arithmetic.
constexpr uint32_t kGlAtcRgb = 0x8C92;
constexpr uint32_t kGlAtcExplicitAlpha = 0x8C93;
constexpr uint32_t kGlAtcInterpolatedAlpha = 0x87EE;

// Rounds down but never below 1, so a narrow image keeps valid levels: 8 x 2 becomes 4 x 1, 2 x 1,
// then 1 x 1.
int halved(int side) { return side > 1 ? side / 2 : 1; }

// Lays out `count` levels starting at `offset`, each followed by `gap` bytes; false with a
// log line when a level does not fit in the data.
bool layOutLevels(const char* container, PixelFormat format, std::size_t length, std::size_t offset,
                  std::size_t gap, uint32_t count, int width, int height, std::vector<Image::Level>& levels) {
    for (uint32_t level = 0; level < count; ++level) {
        // The result is dereferenced unchecked, so format must be one that compressedByteCount
        // knows. The callers here pass only ETC, S3TC and ATC formats.
        const uint64_t size = *texturedecoders::compressedByteCount(format, static_cast<uint64_t>(width),
                                                                    static_cast<uint64_t>(height));
        // Testing offset first keeps length - offset from wrapping, and subtracting avoids an
        // overflow in offset + size. With 160 bytes of DXT1 data, an 8 x 8 level at offset 128
        // needs 32 and just fits; a 4 x 4 level at 160 needs 8 and fails.
        if (offset > length || size > length - offset) {
            logDecodeFailure("%s level %u of %d x %d needs %llu bytes at offset %zu but the file holds %zu",
                             container, level, width, height, static_cast<unsigned long long>(size), offset,
                             length);
            return false;
        }
        levels.push_back({offset, static_cast<std::size_t>(size), width, height});
        // No overflow: the level ended inside the data, and gaps are a few bytes.
        offset += static_cast<std::size_t>(size) + gap;
        // Sides are halved from the previous level, so levels must be laid out from the largest
        // down.
        width = halved(width);
        height = halved(height);
    }
    return true;
}

// The limit is the size of the image's level table, so 16 levels pass and 17 fail. Callers run
// this before layOutLevels, which also bounds its loop.
bool checkLevelCount(const char* container, uint32_t count) {
    if (count > static_cast<uint32_t>(kMaxMipmapLevels)) {
        logDecodeFailure("%s header claims %u mipmap levels; at most %d are read", container, count,
                         kMaxMipmapLevels);
        return false;
    }
    return true;
}

// Compares exactly four bytes because the code in the header has no terminating zero. Other codes,
// DXT2 and DXT4 among them, give nullopt.
std::optional<PixelFormat> ddsFormat(const unsigned char* fourCc) {
    if (std::memcmp(fourCc, "DXT1", 4) == 0) {
        return PixelFormat::S3TC_DXT1;
    }
    if (std::memcmp(fourCc, "DXT3", 4) == 0) {
        return PixelFormat::S3TC_DXT3;
    }
    if (std::memcmp(fourCc, "DXT5", 4) == 0) {
        return PixelFormat::S3TC_DXT5;
    }
    return std::nullopt;
}

std::optional<PixelFormat> ktxFormat(uint32_t internalFormat) {
    switch (internalFormat) {
        case kGlAtcRgb:
            return PixelFormat::ATC_RGB;
        case kGlAtcExplicitAlpha:
            return PixelFormat::ATC_EXPLICIT_ALPHA;
        case kGlAtcInterpolatedAlpha:
            return PixelFormat::ATC_INTERPOLATED_ALPHA;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Relies on isPkm having seen at least 16 bytes, since the header is read before any length is
// checked.
bool Image::initWithEtcData(const unsigned char* data, std::size_t length) {
    const uint16_t format = readBE16(data + 6);
    const uint16_t paddedWidth = readBE16(data + 8);
    const uint16_t paddedHeight = readBE16(data + 10);
    const uint16_t width = readBE16(data + 12);
    const uint16_t height = readBE16(data + 14);
    // The padded sides are the real ones rounded up to whole 4-texel blocks, so they may exceed
    // them by at most 3: a width of 13 padded to 16 passes, while 13 padded to 20 is refused.
    if (format != 0 || paddedWidth < width || paddedHeight < height || paddedWidth - width >= 4 ||
        paddedHeight - height >= 4) {
        logDecodeFailure("PKM header is not ETC1 of a consistent size (format %u, %u x %u padded to %u x %u)",
                         format, width, height, paddedWidth, paddedHeight);
        return false;
    }
    if (!imagedetail::checkImageSize("PKM", width, height)) {
        return false;
    }
    if (Configuration::instance()->supportsETC1()) {
        logDecodeFailure("PKM blocks are only decoded in software, and the device reports ETC1 support");
        return false;
    }
    std::vector<Level> levels;
    // The real size is laid out, not the padded one. Both cover the same blocks: 13 texels need
    // (13 + 3) / 4 = 4 blocks across, as 16 do.
    if (!layOutLevels("PKM", PixelFormat::ETC, length, kPkmHeaderSize, 0, 1, width, height, levels)) {
        return false;
    }
    if (!adoptLevels("PKM", data, PixelFormat::ETC, levels, true)) {
        return false;
    }
    // One level: the pixels are the image's data, not a mipmap list.
    _numberOfMipmaps = 0;
    _mipmaps = {};
    return true;
}

bool Image::initWithS3tcData(const unsigned char* data, std::size_t length) {
    // Every field below lies within the first 128 bytes, so this one test covers all the header
    // reads.
    if (length < kDdsHeaderSize) {
        logDecodeFailure("DDS data of %zu bytes is shorter than its %zu-byte header", length, kDdsHeaderSize);
        return false;
    }
    // Height comes before width in a DDS header, the reverse of the KTX order.
    const uint32_t height = readLE32(data + 12);
    const uint32_t width = readLE32(data + 16);
    // A file without mipmaps may state a count of 0; it still holds the base level, so at least
    // one is read.
    const uint32_t count = std::max<uint32_t>(1, readLE32(data + 28));
    const std::optional<PixelFormat> format = ddsFormat(data + 84);
    if (!format) {
        logDecodeFailure("DDS four-character code is neither DXT1, DXT3 nor DXT5");
        return false;
    }
    // Must come before the casts to int below: a side that passes is no larger than maxImageSide,
    // which is itself an int.
    if (!imagedetail::checkImageSize("DDS", width, height) || !checkLevelCount("DDS", count)) {
        return false;
    }
    std::vector<Level> levels;
    if (!layOutLevels("DDS", *format, length, kDdsHeaderSize, 0, count, static_cast<int>(width),
                      static_cast<int>(height), levels)) {
        return false;
    }
    // With S3TC support the compressed blocks are kept for the device; without it each level is
    // decoded in software.
    return adoptLevels("DDS", data, *format, levels, !Configuration::instance()->supportsS3TC());
}

bool Image::initWithAtitcData(const unsigned char* data, std::size_t length) {
    // The last field read, the key-value size, ends at byte 63, so a full 64-byte header is enough
    // for all of them.
    if (length < kKtxHeaderSize) {
        logDecodeFailure("KTX data of %zu bytes is shorter than its %zu-byte header", length, kKtxHeaderSize);
        return false;
    }
    const uint32_t internalFormat = readLE32(data + 28);
    const uint32_t width = readLE32(data + 36);
    const uint32_t height = readLE32(data + 40);
    const uint32_t count = std::max<uint32_t>(1, readLE32(data + 56));
    const uint32_t keyValueBytes = readLE32(data + 60);
    const std::optional<PixelFormat> format = ktxFormat(internalFormat);
    if (!format) {
        logDecodeFailure("KTX internal format 0x%X is no ATC format", internalFormat);
        return false;
    }
    if (!imagedetail::checkImageSize("KTX", width, height) || !checkLevelCount("KTX", count)) {
        return false;
    }
    // The subtraction cannot wrap, as length is at least the header size here. Comparing this way
    // also keeps the unchecked count out of any sum until it is known to fit.
    if (keyValueBytes > length - kKtxHeaderSize) {
        logDecodeFailure("KTX header claims %u key-value bytes but the file holds %zu after the header",
                         keyValueBytes, length - kKtxHeaderSize);
        return false;
    }
    // Each level is preceded by its 4-byte size.
    const std::size_t first = kKtxHeaderSize + keyValueBytes + 4;
    std::vector<Level> levels;
    // With 20 key-value bytes the first level starts at 64 + 20 + 4 = 88, and the gap of 4 skips
    // the size field before each later one. Those fields are not read; sizes follow from format
    // and dimensions. If the file ends before the first size field, the start lies past the end
    // and layOutLevels refuses it.
    if (!layOutLevels("KTX", *format, length, first, 4, count, static_cast<int>(width),
                      static_cast<int>(height), levels)) {
        return false;
    }
    return adoptLevels("KTX", data, *format, levels, !Configuration::instance()->supportsATITC());
}

}  // namespace engine
