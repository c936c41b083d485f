/*
 * Provides what the image decoders share: failure logging, the check of image sides, and inflation
 * of gzip data and zlib containers. Both inflaters log the cause and return nullopt on failure,
 * and both are held to maxInflatedBytes, so a small file cannot ask for unlimited memory. The gzip
 * path does not know the final size and grows its buffer as it goes. The container path allocates
 * the size its header states and accepts only output of exactly that size.
 */
#include "engine/image/ImageDecoding.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "engine/image/Image.h"
#include "engine/platform/Log.h"

namespace engine::imagedetail {

namespace {

constexpr std::size_t kGzipFirstBuffer = 262144;
constexpr std::size_t kContainerHeaderSize = 16;

// Reads four bytes without a check, so the caller must have tested the length first.
bool hasContainerMagic(const unsigned char* data, char last) {
    return data[0] == 'C' && data[1] == 'C' && data[2] == 'Z' && data[3] == static_cast<unsigned char>(last);
}

}  // namespace

void logDecodeFailure(const char* format, ...) {
    char cause[512];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a long message to 511 characters and terminates it. The text is then logged
    // through "%s", so a percent sign in it is not taken as a conversion.
    std::vsnprintf(cause, sizeof cause, format, arguments);
    va_end(arguments);
    writeLog("Image::initWithImageData: %s", cause);
}

// The sides are 64-bit so that unsigned header fields arrive unchanged: 0xFFFFFFFF is compared as
// 4294967295 and refused, not seen as -1.
bool checkImageSize(const char* format, uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) {
        logDecodeFailure("%s image has an empty size %llu x %llu", format,
                         static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
        return false;
    }
    const auto limit = static_cast<uint64_t>(Image::maxImageSide());
    if (width > limit || height > limit) {
        logDecodeFailure("%s image of %llu x %llu exceeds the largest side of %llu", format,
                         static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                         static_cast<unsigned long long>(limit));
        return false;
    }
    return true;
}

// Four bytes a pixel times 4/3 for a full mipmap chain gives 16/3 bytes per pixel, plus 1 MiB of
// room for headers. Multiplying before dividing keeps the fraction; a side of 16384 gives
// 1431655765 + 1048576 = 1432704341 bytes.
uint64_t maxInflatedBytes() {
    const auto side = static_cast<uint64_t>(Image::maxImageSide());
    return side * side * 16 / 3 + (uint64_t{1} << 20);
}

std::optional<std::vector<unsigned char>> inflateGzip(const unsigned char* data, std::size_t length) {
    // avail_in is a uInt, so a longer input would be cut silently by the cast below.
    if (length > std::numeric_limits<uInt>::max()) {
        logDecodeFailure("gzip data of %zu bytes is too long to inflate", length);
        return std::nullopt;
    }
    // Zero initialisation matters: null allocator fields make zlib use its own allocation
    // functions.
    z_stream stream{};
    // 32 + 15: a gzip or a zlib header, detected by zlib itself.
    if (inflateInit2(&stream, 47) != Z_OK) {
        logDecodeFailure("gzip inflation could not start");
        return std::nullopt;
    }
    const uint64_t limit = maxInflatedBytes();
    std::vector<unsigned char> out(kGzipFirstBuffer);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    // Truncated input cannot loop forever: once inflate can make no progress it returns
    // Z_BUF_ERROR, which ends the loop and is reported below.
    while (status == Z_OK) {
        if (stream.total_out == out.size()) {
            // The limit is applied to the doubled size before allocating. With the default side
            // the buffer may grow from 262144 to 1073741824 bytes, and the next doubling is
            // refused. inflateEnd has to run on this exit too, or zlib's state leaks.
            if (out.size() * 2 > limit) {
                inflateEnd(&stream);
                logDecodeFailure("gzip data inflates beyond %llu bytes",
                                 static_cast<unsigned long long>(limit));
                return std::nullopt;
            }
            out.resize(out.size() * 2);
        }
        // Recomputed on each pass because resize may have moved the buffer; total_out marks where
        // the next output belongs.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Z_STREAM_END is the only success: zlib reports it after the whole stream is read and its
    // checksum matches.
    if (status != Z_STREAM_END) {
        logDecodeFailure("gzip data is damaged or truncated (zlib status %d)", status);
        return std::nullopt;
    }
    // Drops the unused tail, so the caller sees only inflated bytes.
    out.resize(produced);
    return out;
}

std::optional<std::vector<unsigned char>> inflateZlibContainer(const unsigned char* data,
                                                               std::size_t length) {
    if (length < kContainerHeaderSize) {
        logDecodeFailure("zlib container of %zu bytes is shorter than its header", length);
        return std::nullopt;
    }
    const bool enciphered = hasContainerMagic(data, 'p');
    if (enciphered) {
        // The key stream would come from a key the application sets; this program sets none.
        logDecodeFailure("zlib container is enciphered and no key is set");
        return std::nullopt;
    }
    const uint16_t compression = readBE16(data + 4);
    const uint16_t version = readBE16(data + 6);
    if (compression != 0) {
        logDecodeFailure("zlib container uses compression type %u, not zlib", compression);
        return std::nullopt;
    }
    if (version > 2) {
        logDecodeFailure("zlib container version %u is newer than 2", version);
        return std::nullopt;
    }
    const uint32_t stated = readBE32(data + 12);
    // Checked before the allocation below, because this number comes straight from the file.
    if (stated == 0 || stated > maxInflatedBytes()) {
        logDecodeFailure("zlib container states %u inflated bytes", stated);
        return std::nullopt;
    }
    const std::size_t compressed = length - kContainerHeaderSize;
    // uLong has only 32 bits on some 64-bit platforms, Windows among them, so a std::size_t may
    // not fit.
    if (compressed > std::numeric_limits<uLong>::max()) {
        logDecodeFailure("zlib container of %zu bytes is too long to inflate", length);
        return std::nullopt;
    }
    std::vector<unsigned char> out(stated);
    uLongf produced = stated;
    uLong consumed = compressed;
    const int status = uncompress2(out.data(), &produced, data + kContainerHeaderSize, &consumed);
    // Output longer than stated fails with Z_BUF_ERROR, while shorter output returns Z_OK and is
    // caught only by comparing produced. The consumed count is not compared, so bytes after the
    // zlib stream are tolerated.
    if (status != Z_OK || produced != stated) {
        logDecodeFailure("zlib container inflates to %lu bytes instead of the stated %u (zlib status %d)",
                         static_cast<unsigned long>(produced), stated, status);
        return std::nullopt;
    }
    return out;
}

}  // namespace engine::imagedetail
