// Mipmap levels of the compressed containers: passed through as stored, or decoded in
// software when the device cannot sample the format.
#include <limits>

#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"
#include "engine/image/TextureDecoders.h"

namespace engine {

using imagedetail::logDecodeFailure;

// Expects the levels from largest to smallest, with offsets counted from data. Both branches fill
// bytes plus one offset and length per level, and the shared tail publishes them. Members are
// written here only after the last check has passed, so a false return changes none of them in
// this method.
bool Image::adoptLevels(const char* container, const unsigned char* data, backend::PixelFormat format,
                        const std::vector<Level>& levels, bool decodeInSoftware) {
    if (levels.empty() || levels.size() > static_cast<std::size_t>(kMaxMipmapLevels)) {
        logDecodeFailure("%s holds %zu levels; 1 to %d are read", container, levels.size(), kMaxMipmapLevels);
        return false;
    }
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> lengths;
    std::vector<unsigned char> bytes;
    if (decodeInSoftware) {
        const backend::PixelFormat decoded = texturedecoders::decodedFormat(format);
        const std::size_t bytesPerPixel = backend::bitsPerElement(decoded) / 8u;
        uint64_t total = 0;
        // Summed in 64 bits before anything is allocated. At 4 bytes per pixel, levels of 4 x 4, 2
        // x 2 and 1 x 1 give 64 + 16 + 4 = 84 bytes.
        for (const Level& level : levels) {
            total += uint64_t{static_cast<uint32_t>(level.width)} * static_cast<uint32_t>(level.height) *
                     bytesPerPixel;
        }
        // Level lengths and _dataLen are stored as int32_t, so the total must fit one.
        if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            logDecodeFailure("%s decodes to %llu bytes, more than an image holds", container,
                             static_cast<unsigned long long>(total));
            return false;
        }
        bytes.resize(static_cast<std::size_t>(total));
        std::size_t offset = 0;
        for (const Level& level : levels) {
            const std::size_t length = static_cast<std::size_t>(level.width) *
                                       static_cast<std::size_t>(level.height) * bytesPerPixel;
            if (!texturedecoders::decode(format, data + level.offset, level.width, level.height,
                                         bytes.data() + offset)) {
                logDecodeFailure("%s holds pixel format %d, which has no software decoder", container,
                                 static_cast<int>(format));
                return false;
            }
            offsets.push_back(offset);
            lengths.push_back(length);
            offset += length;
        }
        _pixelFormat = decoded;
    } else {
        // The levels are copied as one block from the first to the end of the last, which relies
        // on them being in file order. Offsets are then rebased: levels at 52 and 116 become 0 and
        // 64.
        const std::size_t first = levels.front().offset;
        const std::size_t end = levels.back().offset + levels.back().length;
        if (end - first > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
            logDecodeFailure("%s levels span %zu bytes, more than an image holds", container, end - first);
            return false;
        }
        bytes.assign(data + first, data + end);
        for (const Level& level : levels) {
            offsets.push_back(level.offset - first);
            lengths.push_back(level.length);
        }
        _pixelFormat = format;
    }
    _storage = std::move(bytes);
    // Clears entries of an earlier, longer chain before the new ones are filled in.
    _mipmaps = {};
    for (std::size_t level = 0; level < levels.size(); ++level) {
        // These addresses point into _storage, so they hold only while it is neither resized nor
        // replaced.
        _mipmaps[level].address = _storage.data() + offsets[level];
        _mipmaps[level].length = static_cast<int32_t>(lengths[level]);
    }
    _numberOfMipmaps = static_cast<int32_t>(levels.size());
    _width = levels.front().width;
    _height = levels.front().height;
    _data = _storage.data();
    // Software-decoded images report the first level alone, stored ones the whole chain: 64
    // against 84 bytes in the example above. The caller must therefore set _unpacked before
    // calling.
    _dataLen = static_cast<int32_t>(_unpacked ? lengths.front() : _storage.size());
    return true;
}

}  // namespace engine
